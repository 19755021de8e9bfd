/*
 * Exercises the battle's speed and skip buttons by tapping them on a simulated stage whose time
 * moves only when a test advances it. A test first sets up the profile, the speed or the line-up,
 * then opens a battle, presses a button by its node name and reads the outcome from the battle
 * scheduler, the profile, the save or the settlement layer. Where a single blow matters, the
 * layer's own actions are stopped, draws are queued in the shared Random and the attack is called
 * by hand, in that order. Draws of 99 stand for ordinary hits and 0 for a critical one.
 */
#include "BattleStage.h"

#include <algorithm>

#include "core/VeyUserDefault.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Sprite.h"
#include "ui/PopUpLayer.h"

using namespace qoru;

class SpeedAndSkip : public BattleStage {
protected:
    // The battle with its opening curtain gone, so its buttons take touches.
    attackLayer* ready(int row = 1) {
        attackLayer* layer = open(row);
        stage.advance(0.8f);
        return layer;
    }
    // Gives the picture name of the button's normal image, or an empty string when no node is
    // named "speed". The casts are unchecked, so the node must be a MenuItemSprite whose normal
    // image is a Sprite.
    std::string speedImage() {
        auto* item = static_cast<MenuItemSprite*>(stage.findByName("speed"));
        return item ? static_cast<Sprite*>(item->getNormalImage())->getPictureName() : "";
    }
    // Returns whether the tap was taken. A taken tap does not mean the button acted: a refused
    // skip is taken too, so callers check the effect separately.
    bool press(const std::string& name) { return stage.tap(stage.findByName(name)); }
    float speed() { return manager()->getBattleScheduler()->getTimeScale(); }
    // Writes into the stored record of section 1 in chapter 1. It takes a Value rather than an int
    // so that a star count held as text can be tried as well.
    void starsOfSection(const Value& stars) { profile().player.WorldMap1["1"].asValueMap()["star"] = stars; }
};

// The limit power decides how far the button cycles: 59 stays at x1, 60 switches between x1 and
// x2, and 61 runs through x1, x2 and x3.
TEST_F(SpeedAndSkip, TheSpeedButtonTakesItsFormFromTheEndingsReached) {
    struct Case {
        int limitPower;
        std::vector<float> speeds;
        std::vector<std::string> images;
    };
    // Each row lists the speed and picture after each successive press, starting from x1. The last
    // press of the rows for 60 and 61 shows where the cycle wraps: 2, 1, 2 against 2, 3, 1.
    const Case cases[] = {
        {59, {1, 1}, {"img_x1.png", "img_x1.png"}},
        {60, {2, 1, 2}, {"img_x2.png", "img_x1.png", "img_x2.png"}},
        {61, {2, 3, 1}, {"img_x2.png", "img_x3.png", "img_x1.png"}},
    };
    for (const Case& c : cases) {
        // A chosen speed outlives its battle. Without this reset the row for 61 would start at the
        // x2 left by the third press of the row for 60.
        setSpeed(1);
        profile().forever.limitPower = Value(c.limitPower);
        ASSERT_NE(ready(), nullptr);
        EXPECT_EQ(speedImage(), "img_x1.png");
        for (size_t i = 0; i < c.speeds.size(); ++i) {
            ASSERT_TRUE(press("speed"));
            EXPECT_FLOAT_EQ(speed(), c.speeds[i]) << c.limitPower << " press " << i + 1;
            EXPECT_EQ(speedImage(), c.images[i]) << c.limitPower << " press " << i + 1;
        }
    }
    // Back at 59, a press shows the text saying that the speed unlocks after one ending has been
    // reached.
    profile().forever.limitPower = Value(59);
    ASSERT_NE(ready(), nullptr);
    press("speed");
    EXPECT_TRUE(stage.showsText("获得一个结局后解锁"));
}

TEST_F(SpeedAndSkip, AChosenSpeedStaysForTheNextBattle) {
    profile().forever.limitPower = Value(70);
    ASSERT_NE(ready(), nullptr);
    press("speed");
    press("speed");
    ASSERT_FLOAT_EQ(speed(), 3);
    // Uses open() and not ready(), because the 0.8 s spent on the curtain would already carry the
    // battle past the first turn timed below.
    attackLayer* next = open(1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(speedImage(), "img_x3.png");
    teammatesCard* first = next->getTeammateCards()[0];
    const float restY = first->getPositionY();
    // The two checks fall at 0.45 s and 0.55 s of real time. At x3 that is 1.35 s and 1.65 s on
    // the battle clock, so the first turn starts between them only if the new battle really runs
    // at the kept speed.
    stage.advance(0.45f);
    EXPECT_FLOAT_EQ(first->getPositionY(), restY);
    stage.advance(0.1f);
    EXPECT_GT(first->getPositionY(), restY) << "the first turn 0.5 s after set-up";
}

TEST_F(SpeedAndSkip, TheSpeedScalesTheBattleClockOnly) {
    setSpeed(2);
    attackLayer* layer = open(1);
    ASSERT_NE(layer, nullptr);
    // Stops the layer's own actions so that the attack called below is the only thing moving the
    // card.
    layer->stopAllActions();
    Random::shared().queue({99, 99});
    teammatesCard* card = layer->getTeammateCards()[0];
    const float restY = card->getPositionY();
    layer->playerAttack();
    // The lunge takes its 0.2 s of real time at x2 as at x1.
    stage.advance(0.1f);
    // After 0.1 s the lunge is halfway through its 0.2 s. Run on the battle clock at x2 it would
    // have used up its whole time by now and the card would not be near +20.
    EXPECT_NEAR(card->getPositionY(), restY + 20, 1.5f);
    // The flyer's 0.4 s wait on the battle clock is over after 0.2 s.
    stage.advance(0.35f);
    // By now 0.45 s have passed: 0.2 s of lunge plus 0.4 / 2 = 0.2 s of waiting make 0.4 s. At x1
    // the same steps would need 0.6 s and the flyer would not be out yet.
    EXPECT_NE(stage.findByPicture("blank.png"), nullptr);
}

TEST_F(SpeedAndSkip, TheSkipNeedsThreeStarsAndADiamondAndCostsOne) {
    struct Case {
        Value stars;
        int diamonds;
        bool settles;
        int diamondsAfter;
    };
    // The first two rows each miss one condition, stars or diamonds, and must leave the diamonds
    // untouched. The last two meet both and pay exactly one.
    const Case cases[] = {
        {Value(2), 10, false, 10},
        {Value(3), 0, false, 0},
        {Value("3"), 1, true, 0}, // a star count stored as text after a load
        {Value(3), 5, true, 4},
    };
    for (const Case& c : cases) {
        starsOfSection(c.stars);
        profile().forever.diamond = Value(c.diamonds);
        attackLayer* layer = ready();
        ASSERT_NE(layer, nullptr);
        // The tap itself succeeds even in the refused rows; only the diamonds and the settlement
        // tell the two outcomes apart.
        ASSERT_TRUE(press("skip"));
        EXPECT_EQ(profile().forever.diamond.asInt(), c.diamondsAfter) << c.stars.asString() << "/" << c.diamonds;
        // No time is advanced after the press, so the settlement must appear within the tap
        // itself. The assertion also guards the pointer used just below.
        ASSERT_EQ(settlement(layer) != nullptr, c.settles) << c.stars.asString() << "/" << c.diamonds;
        if (c.settles) {
            EXPECT_EQ(settlement(layer)->getstarNum(), 3);
            // Reads the stored value and not the profile in memory, so a payment that was only
            // applied in memory would fail here.
            EXPECT_EQ(VeyUserDefault::shared()->loadInt("diamond"), c.diamondsAfter) << "saved at once";
        }
    }
    // With two stars the press shows the text saying that the skip opens once the section is
    // cleared with three stars.
    starsOfSection(Value(2));
    ASSERT_NE(ready(), nullptr);
    press("skip");
    EXPECT_TRUE(stage.showsText("关卡通关且达到三星后开启"));
}

TEST_F(SpeedAndSkip, ASkippedBattleStandsStillAndTheNextOneRuns) {
    starsOfSection(Value(3));
    profile().forever.diamond = Value(3);
    attackLayer* layer = ready();
    ASSERT_NE(layer, nullptr);
    // Midway through the first turn: a lunge under way, a flyer in the air, a monster about to strike.
    stage.advance(1.2f);
    ASSERT_TRUE(press("skip"));
    ASSERT_NE(settlement(layer), nullptr);
    // Snapshot of the fighters' recorded health and of the first card's beans straight after the
    // skip. A blow still under way that landed later would change one of them.
    const int hp2 = storedHp("2");
    const int hp4 = storedHp("4");
    const int beans = layer->getTeammateCards()[0]->getteammatesBean();
    // Far longer than the lunge, flyer and strike in progress would need to finish, so they are
    // really stopped and not just slow.
    stage.advance(20);
    EXPECT_EQ(storedHp("2"), hp2);
    EXPECT_EQ(storedHp("4"), hp4);
    EXPECT_EQ(layer->getTeammateCards()[0]->getteammatesBean(), beans);
    EXPECT_EQ(settlement(layer)->getstarNum(), 3);

    // The battle scheduler belongs to the manager and is shared between battles. If the standstill
    // of the skipped battle stayed on it, this battle's first fighter would never leave its place.
    attackLayer* next = open(1);
    ASSERT_NE(next, nullptr);
    teammatesCard* first = next->getTeammateCards()[0];
    const float restY = first->getPositionY();
    stage.advance(1.6f);
    EXPECT_GT(first->getPositionY(), restY) << "the battle clock is not paused for the next battle";
}

// Covers the moment when the battle is already over but its settlement has not shown yet. The
// press is taken, yet it neither costs a diamond nor turns the loss into a three-star win.
TEST_F(SpeedAndSkip, ASkipAfterTheBattleIsDecidedCostsNothing) {
    starsOfSection(Value(3));
    profile().forever.diamond = Value(3);
    // One fighter in the line-up, with the other places left at 0, so that a single hit decides
    // the battle.
    lineupOf({4, 0, 0, 0});
    attackLayer* layer = ready();
    ASSERT_NE(layer, nullptr);
    layer->stopAllActions();
    // With 1 health left, the one monster attack called below is enough to lose.
    layer->getTeammateCards()[0]->setteammatesHp(1);
    Random::shared().queue({99});
    layer->monsterAttack();
    stage.advance(0.6f);
    ASSERT_TRUE(layer->isBattleOver());
    ASSERT_TRUE(press("skip"));
    EXPECT_EQ(profile().forever.diamond.asInt(), 3);
    // Gives the settlement of the lost battle the time to come up by itself.
    stage.advance(2);
    ASSERT_NE(settlement(layer), nullptr);
    EXPECT_EQ(settlement(layer)->getstarNum(), 0) << "the loss stays a loss";
}

// The skip's cost and the settlement's rewards must reach the save together. Were the diamond
// saved on its own first, the gold and experience read back here would still be the old ones.
TEST_F(SpeedAndSkip, ASkipSavesItsDiamondWithTheSettlementsRewards) {
    starsOfSection(Value(3));
    profile().forever.diamond = Value(5);
    profile().forever.gold = Value(1000);
    const int experience = profile().player.exp.asInt();
    attackLayer* layer = ready();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(press("skip"));
    SettleMentLayer* paid = settlement(layer);
    ASSERT_NE(paid, nullptr);
    // A reward of zero would make the gold comparison below hold even if nothing had been saved.
    ASSERT_GT(paid->getGold(), 0);
    Player* saved = reloaded();
    EXPECT_EQ(saved->forever.diamond.asInt(), 4);
    EXPECT_EQ(saved->forever.gold.asInt(), 1000 + paid->getGold()) << "the 3-star gold is in the same save";
    EXPECT_GT(saved->player.exp.asInt(), experience);
}

// The decisive blow of each side: the last fall is decided as the blow is dealt, and the end test runs only
// once it has landed.
struct DecidedCase {
    // Becomes the suffix of the test's name, so it may hold only characters that are valid there.
    const char* name;
    // Picks the side whose fighters are cut down to 1 health: the monsters when true, the
    // teammates when false.
    bool won;
    // The stars the battle earns by itself, which the pressed skip must not alter.
    int stars;
};

class DecidedBattle : public SpeedAndSkip, public ::testing::WithParamInterface<DecidedCase> {};

TEST_P(DecidedBattle, ASkipJustAfterTheDecisiveBlowCostsNothingAndKeepsTheBattlesStars) {
    const DecidedCase& c = GetParam();
    starsOfSection(Value(3));
    profile().forever.diamond = Value(3);
    // The losing run fields a single fighter, so the first hit on it is also the decisive one.
    if (!c.won)
        lineupOf({4, 0, 0, 0});
    attackLayer* layer = ready();
    ASSERT_NE(layer, nullptr);
    // The losing side's fighters fall to their first hit; no draw is critical, so no cut-in holds the buttons.
    if (c.won) {
        for (monsterCard* card : layer->getMonsterCards())
            card->setMonsterHp(1);
    } else {
        for (teammatesCard* card : layer->getTeammateCards())
            card->setteammatesHp(1);
    }
    // Several draws are queued because the layer's actions are not stopped here: the battle plays
    // its own turns until one side is gone.
    Random::shared().queue(std::vector<int>(12, 99));
    float passed = 0;
    // Steps one frame at a time in order to stop right at the frame in which the losing side's
    // list becomes empty. The 30 s bound keeps a battle that is never decided from looping
    // forever.
    while (!(c.won ? layer->getMonsterCards().empty() : layer->getTeammateCards().empty()) && passed < 30) {
        stage.frames(1);
        passed += Stage::FRAME;
    }
    ASSERT_LT(passed, 30) << "the battle is decided";
    stage.advance(0.2f);
    // Confirms that the press falls into the gap under test: the list is empty, but the battle
    // does not count as over yet.
    ASSERT_FALSE(layer->isBattleOver()) << "the end test has not run yet";
    ASSERT_TRUE(press("skip"));
    EXPECT_EQ(profile().forever.diamond.asInt(), 3);
    EXPECT_EQ(settlement(layer), nullptr);
    // The ignored press must not disturb the battle, which still has to reach its own settlement.
    runToEnd(layer, 10);
    ASSERT_NE(settlement(layer), nullptr);
    EXPECT_EQ(settlement(layer)->getstarNum(), c.stars);
    EXPECT_EQ(profile().forever.diamond.asInt(), 3);
    // The 3 diamonds were only set in memory, so a stored value of 3, or of 2, would reveal a save
    // caused by the press.
    EXPECT_EQ(VeyUserDefault::shared()->loadInt("diamond"), 0) << "nothing was saved for it";
}

INSTANTIATE_TEST_SUITE_P(Blows, DecidedBattle,
                         ::testing::Values(DecidedCase{"Losing", false, 0}, DecidedCase{"Winning", true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpeedAndSkip, TheCriticalCutInHoldsTheButtonsUntilItHasGone) {
    starsOfSection(Value(3));
    profile().forever.diamond = Value(3);
    attackLayer* layer = ready();
    ASSERT_NE(layer, nullptr);
    layer->stopAllActions();
    // Queued before the attack, which takes its draws from here.
    Random::shared().queue({0}); // a critical attack
    layer->playerAttack();
    stage.advance(1.0f);
    // The result of the tap is left unchecked, since the buttons are held at this point; the
    // unchanged diamonds and the missing settlement are what count.
    press("skip");
    EXPECT_EQ(profile().forever.diamond.asInt(), 3);
    EXPECT_EQ(settlement(layer), nullptr);
    // Brings the time since the attack to 4 s, past the end of the cut-in, after which the same
    // press settles the battle for one diamond.
    stage.advance(3.0f);
    press("skip");
    EXPECT_EQ(profile().forever.diamond.asInt(), 2);
    EXPECT_NE(settlement(layer), nullptr);
}

TEST_F(SpeedAndSkip, TheCriticalSkillNameShowsAtEverySpeed) {
    for (float chosen : {1.0f, 2.0f, 3.0f}) {
        setSpeed(chosen);
        attackLayer* layer = open(1);
        ASSERT_NE(layer, nullptr);
        // Stopped before the curtain is waited out, so that no turn of the battle's own can start
        // in the meantime and use up the queued draw.
        layer->stopAllActions();
        stage.advance(0.8f);
        // Clears the sounds played so far, so that the effects read below come from this attack.
        SimpleAudioEngine::getInstance()->reset();
        Random::shared().queue({0});
        layer->playerAttack();
        // The name's sound at 1.6 s of the cut-in, before the cut-in goes at 3.7 s, both on the battle clock.
        stage.advance(0.2f + 1.75f / chosen);
        // Counts the progress bars that carry the skill name's picture and have begun to reveal
        // it; a bar still at 0 percent shows nothing and is left out.
        auto names = stage.collect([](Node* node) {
            auto* bar = dynamic_cast<ProgressTimer*>(node);
            return bar && bar->getSprite()->getPictureName() == "fight_grjn_2.png" && bar->getPercentage() > 0;
        });
        EXPECT_EQ(names.size(), 1u) << "x" << chosen;
        std::vector<int> played = effects();
        EXPECT_NE(std::find(played.begin(), played.end(), 6), played.end()) << "x" << chosen;
    }
}
