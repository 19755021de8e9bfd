/*
 * Presses the level-up button of the companion details under different levels, purses and
 * injuries, and checks the price, the record, the saved account and the prompts. In the cases here
 * a level costs 200 gold times the current level. A press is answered in a fixed order: the
 * player's level as the cap, then treatment for a hurt companion, then the gold. After a
 * successful press the button rests for 2.5 seconds, so tests that press twice must advance the
 * time between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "CompanionStage.h"
#include "platform/engine/Label.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/SpriteFrameCache.h"

using namespace qoru;

namespace {

class CompanionLevelUp : public CompanionStage {
protected:
    // Companion 2 at the level, the player at hers, the gold, on the details past the greeting.
    CompanionDetailsLayer* openAt(int level, int playerLevel, int gold) {
        // The records have to be set before the details open, since the price and its colour are
        // worked out for the board as it is built.
        own({2, 4});
        set(2, "level", level);
        profile().player.level = Value(playerLevel);
        profile().forever.gold = Value(gold);
        return openDetailsPastGreeting(2);
    }
    // Null when the button or its digits are missing. The name of the digits is the path of their
    // picture, which lets the tests read the colour.
    LabelAtlas* price(CompanionDetailsLayer* details) {
        Node* button = stage.findByName("levelUp");
        return button ? dynamic_cast<LabelAtlas*>(button->getChildByTag(CompanionDetailsLayer::priceTag)) : nullptr;
    }
    MenuItem* button() { return dynamic_cast<MenuItem*>(stage.findByName("levelUp")); }
    // The result tells whether the tap landed, not whether the level rose: a press that only opens
    // a prompt also gives true.
    bool pressLevelUp() {
        bool tapped = stage.tap(button());
        stage.frames(1);
        return tapped;
    }
};

TEST_F(CompanionLevelUp, ThePriceTellsInItsColourWhetherTheCompanionCanRise) {
    struct Case {
        int level;
        int playerLevel;
        int gold;
        std::string atlas;
        bool enabled;
    };
    // Level 3 costs 600. At the player's own level the button is off; with 599 gold it stays on,
    // so that the press can lead to the gold prompt; exactly 600 is enough.
    for (const Case& c : {Case{3, 3, 5000, "companion/num_g26.png", false},
                          Case{3, 5, 599, "companion/num_r26.png", true}, Case{3, 5, 600, "num_w26.png", true}}) {
        CompanionDetailsLayer* details = openAt(c.level, c.playerLevel, c.gold);
        ASSERT_NE(price(details), nullptr);
        EXPECT_EQ(price(details)->getString(), "600");
        EXPECT_EQ(price(details)->getName(), c.atlas) << c.gold;
        EXPECT_EQ(button()->isEnabled(), c.enabled) << c.playerLevel;
    }
}

TEST_F(CompanionLevelUp, ALevelForItsPriceRaisesTheStatsCountsThemUpAndSaves) {
    CompanionDetailsLayer* details = openAt(3, 5, 600);
    int maxHp = field(2, "maxHp");
    int attack = field(2, "attack");
    int defense = field(2, "defense");
    int crit = field(2, "crit");
    int heard = 0;
    auto* listener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "ResourcesToModify", [&heard](EventCustom*) { ++heard; });
    SimpleAudioEngine::getInstance()->clearCalls();

    ASSERT_TRUE(pressLevelUp());
    // The listener holds a reference to the local counter, so it must be removed before this test
    // returns.
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    EXPECT_EQ(profile().forever.gold.asInt(), 0);
    EXPECT_GE(heard, 1);
    EXPECT_EQ(field(2, "level"), 4);
    EXPECT_EQ(field(2, "maxHp"), maxHp + 48);
    // The hit points are filled up to the new maximum, not just raised by the 48 points gained.
    EXPECT_EQ(field(2, "hp"), maxHp + 48);
    EXPECT_EQ(field(2, "attack"), attack + 20);
    EXPECT_EQ(field(2, "defense"), defense + 12);
    EXPECT_EQ(field(2, "crit"), crit + 1);
    std::vector<int> played = effects();
    EXPECT_NE(std::find(played.begin(), played.end(), 21), played.end());
    // The price already belongs to the next level, 4 * 200, and with no gold left its digits
    // change to the r picture.
    EXPECT_EQ(price(details)->getString(), "800");
    EXPECT_EQ(price(details)->getName(), "companion/num_r26.png");
    EXPECT_FALSE(button()->isEnabled()) << "a second press right away does nothing";

    Player* file = reloaded();
    EXPECT_EQ(file->forever.gold.asInt(), 0);
    EXPECT_EQ(valueAt(file->getteammateWithId("2"), "level").asInt(), 4);

    // Three seconds cover both the count-up of the labels and the button's wait.
    stage.advance(3);
    auto* level = dynamic_cast<Label*>(details->getDetailsBoard()->getChildByTag(CompanionDetailsLayer::levelTag));
    EXPECT_EQ(level->getString(), "4");
    EXPECT_EQ(
        dynamic_cast<Label*>(details->getDetailsBoard()->getChildByTag(CompanionDetailsLayer::attackTag))->getString(),
        std::to_string(attack + 20));
    EXPECT_EQ(
        dynamic_cast<Label*>(details->getDetailsBoard()->getChildByTag(CompanionDetailsLayer::hpTag))->getString(),
        std::to_string(maxHp + 48) + "/" + std::to_string(maxHp + 48));
    EXPECT_TRUE(button()->isEnabled()) << "the button comes back after 2.5 s";
}

TEST_F(CompanionLevelUp, APriceBeyondTheIntegerRangeStopsAtItsLimit) {
    // 200 times this level does not fit an int, so the price stops at INT_MAX, just what the purse
    // holds: the press leaves 0. The player's level is one higher, so the cap does not interfere.
    CompanionDetailsLayer* details = openAt(INT_MAX - 1, INT_MAX, INT_MAX);
    EXPECT_EQ(price(details)->getString(), "2147483647");
    ASSERT_TRUE(pressLevelUp());
    EXPECT_EQ(profile().forever.gold.asInt(), 0);
    EXPECT_EQ(field(2, "level"), INT_MAX);

    // A damaged level far below 1 costs less than nothing; the gold stops at its limit.
    details = openAt(INT_MIN, 5, INT_MAX);
    ASSERT_TRUE(pressLevelUp());
    EXPECT_EQ(profile().forever.gold.asInt(), INT_MAX);
    EXPECT_EQ(field(2, "level"), INT_MIN + 1);
}

TEST_F(CompanionLevelUp, TheSecondPressWithinTheWaitDoesNothing) {
    // 5000 gold pays for both levels, 200 and 400, so only the wait can stop the press after one
    // second; three seconds after the first, it works again.
    openAt(1, 5, 5000);
    ASSERT_TRUE(pressLevelUp());
    stage.advance(1);
    pressLevelUp();
    EXPECT_EQ(field(2, "level"), 2);
    stage.advance(2);
    pressLevelUp();
    EXPECT_EQ(field(2, "level"), 3);
}

TEST_F(CompanionLevelUp, ShortGoldOpensTheGoldPromptAndChangesNothing) {
    openAt(3, 5, 599);
    ASSERT_TRUE(pressLevelUp());
    stage.advance(0.5f);
    EXPECT_NE(stage.findByPicture("w_lessItem0.png"), nullptr);
    EXPECT_EQ(profile().forever.gold.asInt(), 599);
    EXPECT_EQ(field(2, "level"), 3);
}

TEST_F(CompanionLevelUp, AHurtCompanionIsSentToTreatmentBeforeGoldIsAsked) {
    own({2});
    set(2, "death", 1);
    set(2, "level", 3);
    // 10 gold is short of the 600 as well, so both prompts would fit; only the treatment may show.
    profile().forever.gold = Value(10);
    openDetailsPastGreeting(2);
    ASSERT_TRUE(pressLevelUp());
    stage.advance(0.5f);
    EXPECT_NE(stage.findByName("treatPrompt"), nullptr);
    EXPECT_NE(stage.findByPicture("w_data_treat.png"), nullptr);
    EXPECT_EQ(stage.findByPicture("w_lessItem0.png"), nullptr);
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    stage.advance(3);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "WhackAMole");
    EXPECT_EQ(field(2, "level"), 3);
}

TEST_F(CompanionLevelUp, AtThePlayersLevelTheToastComesBeforeTheTreatment) {
    own({2});
    set(2, "death", 1);
    set(2, "level", 5);
    openDetailsPastGreeting(2);
    ASSERT_NE(button(), nullptr);
    EXPECT_FALSE(button()->isEnabled());
    // The disabled button ignores a finger; the handler itself answers with the toast.
    stage.find<CompanionDetailsLayer>()->btnLevelUpClicked(button());
    stage.advance(0.4f);
    EXPECT_TRUE(stage.showsText(CompanionDetailsLayer::levelToast));
    EXPECT_EQ(stage.findByName("treatPrompt"), nullptr);
}

TEST_F(CompanionLevelUp, TheAnimationPlaysOnceAndItsSheetLeavesWithTheScreen) {
    // A sheet of two 10 by 10 frames side by side, written before the press so that the animation
    // has something to play.
    files.write("textures/tSkill_33.png", pngBytes(20, 10));
    files.write(
        "textures/tSkill_33.plist",
        propertyListText(Value(ValueMap{
            {"frames", Value(ValueMap{{"skill_33_1.png", Value(ValueMap{{"frame", Value("{{0,0},{10,10}}")}})},
                                      {"skill_33_2.png", Value(ValueMap{{"frame", Value("{{10,0},{10,10}}")}})}})},
            {"metadata", Value(ValueMap{{"textureFileName", Value("tSkill_33.png")}, {"format", Value(2)}})}})));
    openAt(1, 5, 5000);
    ASSERT_TRUE(pressLevelUp());
    Node* movie = stage.findByName("levelUpMovie");
    ASSERT_NE(movie, nullptr);
    EXPECT_FLOAT_EQ(movie->getScale(), 2.0f);
    stage.advance(0.5f);
    EXPECT_EQ(stage.findByName("levelUpMovie"), nullptr);
    // The movie node is gone, but its frames stay cached for the next press; they are dropped only
    // when the screen closes.
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("skill_33_1.png"), nullptr);
    ASSERT_TRUE(stage.tap(stage.findByName("back")));
    stage.frames(2);
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("skill_33_1.png"), nullptr);
}

} // namespace

namespace {

TEST_F(CompanionLevelUp, ThePriceFollowsThePageTheViewArrivesOn) {
    CompanionDetailsLayer* details = openAt(3, 5, 5000);
    EXPECT_EQ(price(details)->getString(), "600");
    ASSERT_TRUE(stage.tap(stage.findByName("nextPage")));
    stage.advance(1);
    EXPECT_EQ(details->currentCompanionId(), 4);
    // Companion 4 is at level 1, hence 200. The press must charge and raise the companion on the
    // page in view, leaving 4800 gold and companion 2 unchanged.
    EXPECT_EQ(price(details)->getString(), "200");
    ASSERT_TRUE(pressLevelUp());
    EXPECT_EQ(field(4, "level"), 2);
    EXPECT_EQ(field(2, "level"), 3);
    EXPECT_EQ(profile().forever.gold.asInt(), 4800);
}

} // namespace
