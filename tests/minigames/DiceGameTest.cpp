/*
 * Plays the dice game on a test stage by tapping its pictures, then reads the outcome from the
 * shown nodes, the account in memory and the account as saved. A practice play runs in its own
 * scene and has no board until its opening event is over; a story play is a layer hung on a
 * section host. Random draws are queued before the tap that uses them and the clock is moved on by
 * hand, so a roll lands on a known face at a known moment.
 */
#include "MinigameStage.h"
#include "minigames/DiceGame.h"
#include "minigames/SmallGameRewardLayer.h"

using namespace qoru;

namespace {

class DiceGameTest : public MinigameStage {
protected:
    // A practice play whose opening event has been played through.
    DiceGame* practice(bool freeRoll = false) {
        stage.run(DiceGame::createScene(false, freeRoll));
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a helper
        // that hands back the game cannot do.
        EXPECT_TRUE(playEvents());
        return stage.find<DiceGame>();
    }
    // The fatal assertion leaves only this helper, so a test goes on after a failed tap; the frame
    // name in the message tells which tap it was.
    void tapFrame(const std::string& frame) { ASSERT_TRUE(stage.tap(stage.findByName(frame))) << frame; }
    // Gives an empty name when there is no die, so a comparison fails with a message instead of
    // reading through null.
    std::string dieFrame() {
        auto* die = static_cast<Sprite*>(stage.findByName("dice"));
        return die ? die->getPictureName() : "";
    }
    // Seconds that carry a play past the end of its roll. A win is already saved by then, while
    // the reward pop-up needs about another second.
    static constexpr float rollTime = 3.6f;
};

TEST_F(DiceGameTest, FirstPlayOpensWithTheFirstEventAndMarksTheGameWhenItEnds) {
    stage.run(DiceGame::createScene(false, false));
    DiceGame* dice = stage.find<DiceGame>();
    ASSERT_NE(event(), nullptr);
    EXPECT_EQ(event()->geteventId(), 301);
    EXPECT_EQ(event()->getParent(), dice);
    EXPECT_EQ(event()->getLocalZOrder(), 10);
    EXPECT_EQ(dice->getStartGameEventID(), 301);
    EXPECT_EQ(stage.findByName("dice"), nullptr) << "no board while the event plays";
    EXPECT_FALSE(VeyClass::containsValueVector(profile().forever.smallGamesEvents, Value(2)));

    ASSERT_TRUE(playEvents());
    EXPECT_NE(stage.findByName("dice"), nullptr);
    EXPECT_TRUE(VeyClass::containsValueVector(profile().forever.smallGamesEvents, Value(2)));

    // The same profile now carries the mark 2, which is what turns the opening from event 301 to
    // 302.
    stage.run(DiceGame::createScene(false, false));
    ASSERT_NE(event(), nullptr);
    EXPECT_EQ(event()->geteventId(), 302) << "later plays open with the start event";
}

TEST_F(DiceGameTest, AnOpeningEventOfZeroStartsPlayAtOnce) {
    tableRow(2)["firstEvent"] = Value(0);
    stage.run(DiceGame::createScene(false, false));
    EXPECT_EQ(event(), nullptr);
    EXPECT_NE(stage.findByName("dice"), nullptr);
    EXPECT_TRUE(VeyClass::containsValueVector(profile().forever.smallGamesEvents, Value(2)));
}

TEST_F(DiceGameTest, ABetAboveTheGoldIsChosenButCannotRoll) {
    // 300 gold covers both sides of the limit: a bet of 500 is refused, a bet of 300 takes exactly
    // what is there.
    setGold(300);
    DiceGame* dice = practice();
    tapFrame("btn_500coin.png");
    EXPECT_TRUE(stage.showsText(DiceGame::noGoldForBet));
    EXPECT_EQ(dice->getCoinNum(), 500);

    tapFrame("btn_gamestart.png");
    EXPECT_TRUE(showsPrompt(0));
    EXPECT_EQ(profile().forever.gold.asInt(), 300);
    EXPECT_TRUE(static_cast<MenuItem*>(stage.findByName("btn_gamestart.png"))->isEnabled());

    stage.advance(3);
    ASSERT_TRUE(stage.tapPicture("btn_x.png"));
    stage.advance(1);
    int announced = 0;
    auto* listener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "ResourcesToModify", [&announced](EventCustom*) { ++announced; });
    tapFrame("btn_300coin.png");
    tapFrame("btn_gamestart.png");
    // The listener writes to a local variable, so it has to go before the test returns.
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    EXPECT_EQ(announced, 1) << "the resource bar hears of the bet";
    EXPECT_FALSE(static_cast<MenuItem*>(stage.findByName("btn_gamestart.png"))->isEnabled());
    // No time has passed since the tap: the 300 are taken when the roll starts, not when it lands.
    EXPECT_EQ(profile().forever.gold.asInt(), 0);
    EXPECT_EQ(saved().gold.asInt(), 0) << "the bet is saved as soon as it is taken";
}

// The draws of the roll and the half and face they give, by mode and guess.
struct RollCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    bool story;
    bool freeRoll;
    // 1 taps the 1-3 button; the other value in use, 6, taps the 4-6 button.
    int guess;
    // A paid roll takes one draw and lands on draw + 1, so 2 gives face 3. A free roll takes two:
    // the first settles whether the guessed half comes up, the second the face inside the half, so
    // {5, 1} with guess 6 misses and gives face 2. A story roll stays in the guessed half whatever
    // its draw.
    std::vector<int> draws;
    // Named by its outer face: 1 stands for 1 to 3, 6 for 4 to 6.
    int half;
    int face;
};

class DiceRolls : public DiceGameTest, public testing::WithParamInterface<RollCase> {};

TEST_P(DiceRolls, LandAsTheModeDecides) {
    const RollCase& roll = GetParam();
    setGold(1000);
    if (roll.story) {
        SectionHost* host = sectionOnStage();
        host->addChild(DiceGame::createDiceGameLayer(true, true), 100);
        stage.frames(1);
        ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
        stage.advance(0.5f);
    } else {
        practice(roll.freeRoll);
    }
    tapFrame(roll.guess == 1 ? "guess_btn_1-3_1.png" : "guess_btn_4-6_1.png");
    // Queued right before the start tap, so that nothing earlier in the play can use up the draws.
    Random::shared().queue(roll.draws);
    tapFrame("btn_gamestart.png");
    stage.advance(rollTime);
    // Holds the half that was rolled, not the player's guess: PaidSmall guesses 6 and reads 1
    // here.
    EXPECT_EQ(stage.find<DiceGame>()->getGuessNum1(), roll.half);
    EXPECT_EQ(dieFrame(), "dice_" + std::to_string(roll.face + 10) + ".png");
}

INSTANTIATE_TEST_SUITE_P(Modes, DiceRolls,
                         testing::Values(RollCase{"PaidSmall", false, false, 6, {2}, 1, 3},
                                         RollCase{"PaidBig", false, false, 1, {5}, 6, 6},
                                         RollCase{"FreeInTheGuessedHalf", false, true, 6, {1, 2}, 6, 6},
                                         RollCase{"FreeInTheOtherHalf", false, true, 6, {5, 1}, 1, 2},
                                         RollCase{"FreeSmallGuess", false, true, 1, {3, 0}, 1, 1},
                                         RollCase{"StoryAlwaysTheGuess", true, false, 1, {4}, 1, 2}),
                         [](const testing::TestParamInfo<RollCase>& info) { return info.param.name; });

TEST_F(DiceGameTest, AWonBetIsSavedBeforeThePopUpShowsItsGoldAndBonus) {
    setGold(1000);
    practice();
    // No bet or guess is tapped, so the play's own choice stands. Draw 4 lands on 5 and wins: 1000
    // - 100 + 300 = 1200. Draw 3 picks the bonus, counted from goods 12, hence 15.
    Random::shared().queue({4, 3});
    tapFrame("btn_gamestart.png");
    stage.advance(rollTime);
    EXPECT_EQ(stage.find<SmallGameRewardLayer>(), nullptr) << "the pop-up follows a second after the roll";
    boForever account = saved();
    EXPECT_EQ(account.gold.asInt(), 1200);
    EXPECT_EQ(valueAt(account.bagMap, "15").asInt(), 1);

    stage.advance(1.1f);
    SmallGameRewardLayer* popUp = stage.find<SmallGameRewardLayer>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getLocalZOrder(), 10);
    EXPECT_TRUE(stage.showsText(":300"));
    EXPECT_TRUE(stage.showsText(":1"));
    EXPECT_NE(stage.findByPicture("goods/icon_15.jpg"), nullptr);
}

TEST_F(DiceGameTest, ALostBetShowsTheLossAndStaysTaken) {
    setGold(1000);
    practice();
    tapFrame("btn_500coin.png");
    // Draw 0 lands on face 1, outside the half that is chosen when no guess is tapped.
    Random::shared().queue({0});
    tapFrame("btn_gamestart.png");
    stage.advance(rollTime + 1.1f);
    EXPECT_TRUE(stage.showsText("损失了500金币"));
    EXPECT_EQ(profile().forever.gold.asInt(), 500);
    EXPECT_EQ(saved().gold.asInt(), 500);
}

TEST_F(DiceGameTest, StoryStepChangesNoGoldAndHandsTheSectionOnAfterTheWinMessage) {
    setGold(1000);
    // Saved up front so that the last check can read 1000 back even if the story step itself saves
    // nothing.
    profile().saveProfile();
    SectionHost* host = sectionOnStage();
    DiceGame* dice = DiceGame::createDiceGameLayer(true, true);
    host->addChild(dice, 100);
    stage.frames(1);
    EXPECT_EQ(event(), nullptr) << "a story step has no opening event";
    EXPECT_TRUE(stage.showsText("请点击你要下注的范围"));
    EXPECT_EQ(stage.findByName("btn_100coin.png"), nullptr) << "no bets in story mode";
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    stage.advance(0.5f);
    EXPECT_FALSE(stage.showsText("请点击你要下注的范围"));

    tapFrame("guess_btn_1-3_1.png");
    tapFrame("btn_gamestart.png");
    // No draws are queued: in story mode the guess wins whatever the random numbers are.
    stage.advance(rollTime + 1.1f);
    EXPECT_TRUE(stage.showsText(DiceGame::storyWinSmall));
    EXPECT_EQ(stage.find<SmallGameRewardLayer>(), nullptr);
    EXPECT_EQ(host->heard, 0) << "the section waits for the confirmation";

    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    stage.frames(2);
    EXPECT_EQ(host->heard, 1);
    // Searched for on the stage again, since the pointer from the start may no longer be valid
    // once the layer has gone.
    EXPECT_EQ(stage.find<DiceGame>(), nullptr);
    EXPECT_EQ(profile().forever.gold.asInt(), 1000);
    EXPECT_EQ(saved().gold.asInt(), 1000);
}

} // namespace
