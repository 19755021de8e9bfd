/*
 * Drives a hot spring screen with simulated taps and a controlled clock. It covers the companion
 * events that play on entering, on starting a bath and on two quick taps, then the level-up frame
 * with its hint and payment, and last the rising steam puffs. Account fields are written before
 * the step that reads them, and random numbers are queued before the step that draws them, so the
 * outcome is known in advance. Results are read back from the texts shown, the account and the
 * layer's children.
 */
#include <gtest/gtest.h>

#include "SpringStage.h"
#include "leisure/SpringCloudLayer.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TableView.h"

using namespace qoru;

namespace {

class SpringEvents : public SpringStage {
protected:
    // A bath of the companion that runs another hour, stored as a continued game would find it.
    void bathing(int companion) {
        // The time line is an absolute second, so now + 3600 ends the bath one hour ahead. All
        // three fields are written before initHotSpringTime, so that the manager starts from the
        // stored bath.
        account().hotSpringTimeLine = Value(static_cast<int>(now + 3600));
        account().hotSpringTimeHour = Value(1);
        account().hotSpringPersonID = Value(companion);
        manager()->initHotSpringTime();
    }
    // Taps the bath picture, away from every button, without a frame passing between taps.
    void tapBath() { stage.tap(Vec2(320, 400)); }
};

TEST_F(SpringEvents, EnteringDuringABathPlaysOneOfTheCompanionsEvents) {
    bathing(2);
    // The sample table gives companion 2 the events 221 and 222.
    Random::shared().queue({0, 1});
    // With {0, 1} queued the companion's second event plays, while {0, 0} in the next but one test
    // gives the first, 221. The last number queued is the index into the event list.
    openSpring();
    EXPECT_EQ(eventsShown(), std::vector<int>{222});
    EventLayer* event = static_cast<EventLayer*>(
        stage.collect([](Node* node) { return dynamic_cast<EventLayer*>(node) != nullptr; }).front());
    EXPECT_EQ(event->getLocalZOrder(), HotSpring::modalZ);
    EXPECT_EQ(event->getParent(), spring());
}

TEST_F(SpringEvents, CompanionWithoutEventsPlaysNone) {
    bathing(6);
    openSpring();
    EXPECT_TRUE(bathShown());
    EXPECT_TRUE(eventsShown().empty());
}

TEST_F(SpringEvents, StartingABathPlaysAnEventAtOnce) {
    openSpring();
    // Nothing may be up before the bath, or the 221 found below could not be credited to
    // startBath.
    ASSERT_TRUE(eventsShown().empty());
    Random::shared().queue({0, 0});
    startBath(1);
    EXPECT_EQ(eventsShown(), std::vector<int>{221});
}

struct TapCase {
    const char* name;
    // Device seconds that pass before the second tap.
    int secondsBetween;
    int eventsAfter;
};

class DoubleTap : public SpringEvents, public ::testing::WithParamInterface<TapCase> {};

TEST_P(DoubleTap, TwoTapsInOneClockSecondPlayAnEvent) {
    bathing(6);
    // The spring opens while companion 6 still has no events, so the opening adds nothing to the
    // count and whatever shows later comes from the taps.
    openSpring();
    // Companion 6 has no events of its own; give it one to count.
    manager()->hotSpringEventMap["6"] = Value(ValueVector{Value(221)});
    tapBath();
    // Moves the clock without running a frame. With 0 both taps fall in one second and an event
    // plays; with 1 they fall in different seconds and none does.
    advanceDeviceTime(GetParam().secondsBetween);
    tapBath();
    EXPECT_EQ(eventsShown().size(), static_cast<size_t>(GetParam().eventsAfter));
}

INSTANTIATE_TEST_SUITE_P(Taps, DoubleTap, ::testing::Values(TapCase{"SameSecond", 0, 1}, TapCase{"NextSecond", 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpringEvents, TapsOutsideABathPlayNothing) {
    openSpring();
    tapBath();
    tapBath();
    EXPECT_TRUE(eventsShown().empty());
    // Without a bath a tap is not even recorded, so it cannot pair with one made after a bath
    // starts in the same second.
    EXPECT_EQ(spring()->lastTapTime, 0);
}

class SpringLevels : public SpringStage {
protected:
    // The asserts need a void function and leave only this helper when they fail; the calling test
    // goes on. The half second lets the frame finish opening before its buttons are tapped.
    void openFrame() {
        openSpring();
        ASSERT_TRUE(stage.tapPicture("btn_springup.png"));
        stage.advance(0.5f);
    }
};

struct FrameCase {
    const char* name;
    int level;
    int hours;
    const char* text;
    bool buttons;
};

class LevelUpFrame : public SpringLevels, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(LevelUpFrame, TellsWhatTheNextLevelNeeds) {
    const FrameCase& c = GetParam();
    account().hotSpringLevel = Value(c.level);
    // The hours count from the first bath, not from the last level-up: at level 3 the need is 15,
    // so 12 hours leave 3, and at level 1 the need is 5, so 3 hours leave 2.
    account().hotSpringHours = Value(c.hours);
    openFrame();
    EXPECT_TRUE(stage.showsText(c.text)) << c.text;
    // The pay and back buttons come and go together: the frame has both when a level-up can be
    // paid for and neither when it only informs.
    EXPECT_EQ(stage.findByPicture("btn_leveup_2.png") != nullptr, c.buttons);
    EXPECT_EQ(stage.findByPicture("btn_back_s.png") != nullptr, c.buttons);
}

// Level 1 needs 5 hours and 20 diamonds; level 3 needs 15 hours.
INSTANTIATE_TEST_SUITE_P(Frames, LevelUpFrame,
                         ::testing::Values(FrameCase{"Highest", 14, 500, "温泉已达最高级", false},
                                           FrameCase{"TooFewHours", 1, 3, "再泡2小时温泉即可升级", false},
                                           FrameCase{"EnoughHours", 1, 5, "是否花费20花晶石升级温泉", true},
                                           FrameCase{"HoursAreATotal", 3, 12, "再泡3小时温泉即可升级", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The chooser's hint and the level-up frame read the spring level the same way.
struct HintCase {
    const char* name;
    int level;
    int hours;
    bool rowMissing;
    const char* hint;
    const char* frame;
};

class LevelHint : public SpringLevels, public ::testing::WithParamInterface<HintCase> {};

TEST_P(LevelHint, AgreesWithTheFrame) {
    const HintCase& c = GetParam();
    account().hotSpringLevel = Value(c.level);
    account().hotSpringHours = Value(c.hours);
    // The row has to go before the spring opens, since the hint is already on screen afterwards. A
    // level without a row then reads as the highest one, even with 500 hours.
    if (c.rowMissing)
        manager()->hotSpringsLevelMap.erase(std::to_string(c.level));
    openSpring();
    EXPECT_TRUE(stage.showsText(c.hint)) << c.hint;
    if (std::string(c.hint) != "温泉可升级") {
        EXPECT_FALSE(stage.showsText("温泉可升级"));
    }
    ASSERT_TRUE(stage.tapPicture("btn_springup.png"));
    stage.advance(0.5f);
    EXPECT_TRUE(stage.showsText(c.frame)) << c.frame;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelHint,
    ::testing::Values(HintCase{"Highest", 14, 500, false, "温泉已达最高级", "温泉已达最高级"},
                      HintCase{"LevelWithoutARow", 5, 500, true, "温泉已达最高级", "温泉已达最高级"},
                      HintCase{"TooFewHours", 1, 3, false, "已泡温泉3小时\n再泡2小时后可升级", "再泡2小时温泉即可升级"},
                      HintCase{"EnoughHours", 1, 5, false, "温泉可升级", "是否花费20花晶石升级温泉"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpringLevels, FrameWithoutButtonsClosesByATouchOutsideThePanel) {
    account().hotSpringLevel = Value(14);
    openFrame();
    // The first tap lands on the panel and must leave the frame open; the one at (20, 20) lands
    // outside and closes it.
    stage.tap(Vec2(320, 480));
    stage.advance(0.3f);
    EXPECT_NE(spring()->getChildByTag(HotSpring::levelUpFrameTag), nullptr);
    stage.tap(Vec2(20, 20));
    stage.advance(0.3f);
    EXPECT_EQ(spring()->getChildByTag(HotSpring::levelUpFrameTag), nullptr);
}

TEST_F(SpringLevels, TooFewDiamondsShowThePromptAndKeepTheLevel) {
    // Five hours are just enough at level 1 while 19 diamonds are one short of the price of 20, so
    // only the diamonds can stop the level-up.
    account().hotSpringHours = Value(5);
    account().diamond = Value(19);
    openFrame();
    ASSERT_TRUE(stage.tapPicture("btn_leveup_2.png"));
    stage.advance(0.5f);
    EXPECT_NE(stage.findByPicture("w_lessItem1.png"), nullptr);
    EXPECT_EQ(account().hotSpringLevel.asInt(), 1);
    EXPECT_EQ(account().diamond.asInt(), 19);
    EXPECT_NE(spring()->getChildByTag(HotSpring::levelUpFrameTag), nullptr);
}

TEST_F(SpringLevels, ASecondTapWhileTheFrameClosesPaysNothing) {
    account().hotSpringHours = Value(5);
    account().diamond = Value(100);
    openFrame();
    ASSERT_TRUE(stage.tapPicture("btn_leveup_2.png"));
    // Three frames are too short for the closing to finish, so both buttons still exist and can be
    // hit a second time.
    stage.frames(3);
    ASSERT_NE(stage.findByPicture("btn_leveup_2.png"), nullptr) << "the frame is still shrinking";
    // The results of these taps are left unchecked, because whether they hit a button does not
    // matter; only the single payment, 100 − 20 = 80, does.
    stage.tapPicture("btn_leveup_2.png");
    stage.tapPicture("btn_back_s.png");
    stage.advance(0.5f);
    EXPECT_EQ(account().hotSpringLevel.asInt(), 2);
    EXPECT_EQ(account().diamond.asInt(), 80);
    EXPECT_EQ(spring()->getChildByTag(HotSpring::levelUpFrameTag), nullptr);
}

TEST_F(SpringLevels, TheLevelUpJudgesTheHoursAgainWhenItPays) {
    account().hotSpringHours = Value(5);
    account().diamond = Value(100);
    openFrame();
    // The level rose elsewhere while the frame was up; level 2 needs 10 hours.
    account().hotSpringLevel = Value(2);
    ASSERT_TRUE(stage.tapPicture("btn_leveup_2.png"));
    stage.advance(0.5f);
    // Five hours are below the 10 that level 2 needs, so the frame opened at level 1 may neither
    // raise the level nor take diamonds.
    EXPECT_EQ(account().hotSpringLevel.asInt(), 2);
    EXPECT_EQ(account().diamond.asInt(), 100);
}

TEST_F(SpringLevels, LevelUpOpensTheNextCompanionAndKeepsTheHours) {
    // The price of 20 leaves 25 − 20 = 5 diamonds. The hours are not spent, so at level 2 the 6
    // already bathed leave 10 − 6 = 4 to go.
    account().hotSpringHours = Value(6);
    account().diamond = Value(25);
    openFrame();
    ASSERT_TRUE(stage.tapPicture("btn_leveup_2.png"));
    stage.advance(0.3f);
    EXPECT_EQ(account().hotSpringLevel.asInt(), 2);
    EXPECT_EQ(account().diamond.asInt(), 5);
    EXPECT_EQ(account().hotSpringHours.asInt(), 6);
    EXPECT_EQ(spring()->getChildByTag(HotSpring::levelUpFrameTag), nullptr);
    // The rebuilt chooser: companion 4's cell is open, level 2 needs 10 hours in all.
    EXPECT_FALSE(stage.showsText("温泉等级*2可解锁"));
    EXPECT_TRUE(stage.showsText("温泉等级*3可解锁"));
    EXPECT_TRUE(stage.showsText("已泡温泉6小时\n再泡4小时后可升级"));
    HotSpring* layer = spring();
    ASSERT_TRUE(stage.tap(layer->personTable->cellAtIndex(1)));
    EXPECT_EQ(layer->personId, 4);
    // A bath at level 2 recovers a point every 280 s.
    startBath(1);
    EXPECT_EQ(manager()->getPerPowerTime(), 280);
}

class Steam : public SpringStage {
protected:
    // Owned by the scene once added to it; this is only a borrowed pointer.
    SpringCloudLayer* steam = nullptr;
    void SetUp() override {
        SpringStage::SetUp();
        Scene* scene = Scene::create();
        // The first slot, then the pictures of the puffs.
        Random::shared().queue({1, 0, 1, 2, 0});
        // Creation already draws the starting slot, so the queue has to be filled before this
        // call.
        steam = SpringCloudLayer::createSpringCloudLayer();
        scene->addChild(steam);
        stage.run(scene);
    }
    // Returns the puffs in child order, so front() is the oldest and back() the newest as long as
    // all have the same z-order.
    std::vector<Sprite*> puffs() const {
        std::vector<Sprite*> found;
        for (Node* child : steam->getChildren())
            if (auto* sprite = dynamic_cast<Sprite*>(child))
                found.push_back(sprite);
        return found;
    }
};

TEST_F(Steam, PuffsRiseEveryEightSecondsLeftCentreRightFromARandomStart) {
    EXPECT_EQ(steam->getCloudPos(), 1);
    // The checks sit just beside the 8 s beat: none at 7.9 s, one at 8.1 s, then one more at 16.1
    // s and at 24.1 s.
    stage.advance(7.9f);
    EXPECT_TRUE(puffs().empty());
    stage.advance(0.2f);
    ASSERT_EQ(puffs().size(), 1u);
    Sprite* first = puffs().front();
    EXPECT_EQ(first->getAnchorPoint(), Vec2(0.5f, 1));
    EXPECT_NEAR(first->getPositionX(), 320, 0.5f);
    // The slot moves on with each puff and wraps after the right: 1 (centre), 2 (right), 0 (left),
    // then 1 again. The anchor's x of 0.5, 1 or 0 shows which slot was used.
    EXPECT_EQ(steam->getCloudPos(), 2);
    stage.advance(8.0f);
    ASSERT_EQ(puffs().size(), 2u);
    EXPECT_EQ(puffs().back()->getAnchorPoint(), Vec2(1, 1));
    stage.advance(8.0f);
    ASSERT_EQ(puffs().size(), 3u);
    EXPECT_EQ(puffs().back()->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(steam->getCloudPos(), 1);
}

TEST_F(Steam, RisenPuffsAreTakenAway) {
    stage.advance(8.1f);
    ASSERT_EQ(puffs().size(), 1u);
    Sprite* puff = puffs().front();
    float rise = 960 + puff->getContentSize().height;
    // The rise takes 0.03 s a point, some 35 s; then the transparent puff goes.
    stage.advance(0.03f * rise - 1);
    // About one second of the rise is left, so the puff must still exist near the top of the
    // 960-point screen.
    EXPECT_GT(puff->getPositionY(), 900);
    stage.advance(1.5f);
    // Only the pointers are compared, because the puff may have been freed by now and must not be
    // read.
    for (Sprite* left : puffs())
        EXPECT_NE(left, puff);
    // However long the bath, at most five puffs are ever in flight.
    stage.advance(600);
    // A flight of some 35 s with a new puff every 8 s gives 35 / 8 ≈ 4.4, hence five at the most.
    EXPECT_LE(puffs().size(), 5u);
}

} // namespace
