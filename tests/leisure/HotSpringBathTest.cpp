#include <gtest/gtest.h>

#include "SpringStage.h"
#include "core/GameAudio.h"
#include "core/GameEntries.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TableView.h"
#include "ui/PopUpLayer.h"

using namespace qoru;

namespace {

// Without the companions' events, which would cover the bath as it starts.
class Bath : public SpringStage {
protected:
    void SetUp() override {
        SpringStage::SetUp();
        manager()->hotSpringEventMap.clear();
    }

    // The app is closed for a while, then continued from the title: a new process loads the save.
    void restartAfter(int seconds) {
        stage.run(Scene::create());
        GameManager::purgeGameManager();
        VeyUserDefault::purgeShared();
        qoru::advanceDeviceTime(seconds);
        profile().loadProfile();
        manager()->hotSpringEventMap.clear();
        manager()->initHotSpringTime();
        manager()->initNowPower();
    }
};

TEST_F(Bath, NewProfileOffersOnlyTheFirstCompanionAndSelectsIt) {
    HotSpring* layer = openSpring();
    ASSERT_TRUE(chooserShown());
    EXPECT_EQ(layer->personId, 2);
    ASSERT_NE(layer->personTable, nullptr);
    TableViewCell* first = layer->personTable->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(layer->selectFrame->getParent(), first);
    // Four cells show at a time; the second to fourth are locked behind levels 2 to 4.
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(stage.showsText("温泉等级*" + std::to_string(i + 1) + "可解锁")) << i;
    EXPECT_FALSE(stage.showsText("温泉等级*1可解锁"));
    EXPECT_TRUE(stage.showsText("已泡温泉0小时\n再泡5小时后可升级"));
}

TEST_F(Bath, LockedCellKeepsTheSelection) {
    account().hotSpringLevel = Value(5);
    HotSpring* layer = openSpring();
    layer->personTable->setContentOffset(Vec2(-144 * 3, 0));
    stage.frames(1);
    TableViewCell* sixth = layer->personTable->cellAtIndex(5);
    ASSERT_NE(sixth, nullptr);
    ASSERT_TRUE(stage.tap(sixth));
    EXPECT_EQ(layer->personId, 2);
    TableViewCell* fifth = layer->personTable->cellAtIndex(4);
    ASSERT_TRUE(stage.tap(fifth));
    EXPECT_EQ(layer->personId, 8);
    EXPECT_EQ(layer->selectFrame->getParent(), fifth);
}

TEST_F(Bath, PickedCompanionStaysPickedWhenCellsAreRebuiltByScrolling) {
    account().hotSpringLevel = Value(3);
    HotSpring* layer = openSpring();
    ASSERT_TRUE(stage.tap(layer->personTable->cellAtIndex(1)));
    ASSERT_EQ(layer->personId, 4);
    // Companion 2's cell leaves the view and comes back, rebuilt.
    layer->personTable->setContentOffset(Vec2(-144 * 10, 0));
    stage.frames(1);
    layer->personTable->setContentOffset(Vec2(0, 0));
    stage.frames(1);
    EXPECT_EQ(layer->personId, 4);
    EXPECT_EQ(layer->selectFrame->getParent(), layer->personTable->cellAtIndex(1));
    startBath(1);
    EXPECT_EQ(account().hotSpringPersonID.asInt(), 4);
}

TEST_F(Bath, HoursStayWithinOneToTenAtTwoDiamondsAnHour) {
    HotSpring* layer = openSpring();
    stage.tapPicture("btn_mark_jian.png");
    EXPECT_EQ(layer->hoursLabel->getString(), "1");
    EXPECT_EQ(layer->costLabel->getString(), "2");
    tapPlus(4);
    EXPECT_EQ(layer->hoursLabel->getString(), "5");
    EXPECT_EQ(layer->costLabel->getString(), "10");
    tapPlus(8);
    EXPECT_EQ(layer->bathHours, 10);
    EXPECT_EQ(layer->hoursLabel->getString(), "10");
    EXPECT_EQ(layer->costLabel->getString(), "20");
}

TEST_F(Bath, HoldingPlusStepsAtOnceThenFromTheThirdTick) {
    HotSpring* layer = openSpring();
    Vec2 plus = Stage::centreOf(stage.findByPicture("btn_mark_jia.png"));
    stage.touchBegan(plus);
    EXPECT_EQ(layer->bathHours, 2);
    stage.advance(0.25f);
    EXPECT_EQ(layer->bathHours, 2);
    stage.advance(0.1f);
    EXPECT_EQ(layer->bathHours, 3);
    stage.touchEnded(plus);
    stage.advance(1.0f);
    EXPECT_EQ(layer->bathHours, 3);
}

// A touch the phone cancels (a call coming in, a system gesture) ends a hold as a lifted finger does.
struct CancelledHoldCase {
    const char* sign;
    int tapsBefore;
    int heldTo;
};

class CancelledHold : public SpringStage, public ::testing::WithParamInterface<CancelledHoldCase> {};

TEST_P(CancelledHold, StopsTheStepping) {
    const CancelledHoldCase& c = GetParam();
    HotSpring* layer = openSpring();
    tapPlus(c.tapsBefore);
    Node* sign = stage.findByPicture(c.sign);
    ASSERT_NE(sign, nullptr);
    Vec2 at = Stage::centreOf(sign);
    stage.touchBegan(at);
    stage.advance(0.35f);
    EXPECT_EQ(layer->bathHours, c.heldTo);
    stage.touchCancelled(at);
    stage.advance(1.0f);
    EXPECT_EQ(layer->bathHours, c.heldTo);
    EXPECT_EQ(layer->hoursLabel->getString(), std::to_string(c.heldTo));
    EXPECT_FLOAT_EQ(sign->getScale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Signs, CancelledHold,
                         ::testing::Values(CancelledHoldCase{"btn_mark_jia.png", 0, 3},
                                           CancelledHoldCase{"btn_mark_jian.png", 5, 4}),
                         [](const auto& info) { return std::string(info.param.tapsBefore ? "Minus" : "Plus"); });

struct PriceCase {
    int diamonds;
    bool starts;
};

class BathPrice : public SpringStage, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(BathPrice, TenHoursCostTwentyDiamonds) {
    account().diamond = Value(GetParam().diamonds);
    openSpring();
    startBath(10);
    if (!GetParam().starts) {
        EXPECT_NE(stage.findByPicture("w_lessItem1.png"), nullptr);
        EXPECT_EQ(account().diamond.asInt(), GetParam().diamonds);
        EXPECT_EQ(account().hotSpringTimeLine.asInt(), 0);
        EXPECT_TRUE(chooserShown());
        return;
    }
    EXPECT_EQ(account().diamond.asInt(), GetParam().diamonds - 20);
    EXPECT_EQ(account().hotSpringTimeLine.asInt(), now + 36000);
    EXPECT_EQ(account().hotSpringTimeHour.asInt(), 10);
    EXPECT_EQ(account().hotSpringPersonID.asInt(), 2);
    EXPECT_EQ(manager()->getHotSpringTime(), 36000);
    EXPECT_EQ(manager()->getPerPowerTime(), 290);
    EXPECT_TRUE(bathShown());
    EXPECT_TRUE(stage.showsText("10:00:00"));
}

INSTANTIATE_TEST_SUITE_P(Diamonds, BathPrice, ::testing::Values(PriceCase{19, false}, PriceCase{20, true}));

TEST_F(Bath, CountdownAndStaminaBarFollowTheClock) {
    profile().player.power = Value(40);
    openSpring();
    startBath(1);
    EXPECT_TRUE(stage.showsText("01:00:00"));
    pass(1);
    EXPECT_TRUE(stage.showsText("00:59:59"));
    auto bars = stage.collect([](Node* node) { return dynamic_cast<ProgressTimer*>(node) != nullptr; });
    ASSERT_FALSE(bars.empty());
    EXPECT_FLOAT_EQ(static_cast<ProgressTimer*>(bars.front())->getPercentage(), 40);
    profile().player.power = Value(57);
    pass(1);
    EXPECT_FLOAT_EQ(static_cast<ProgressTimer*>(bars.front())->getPercentage(), 57);
}

TEST_F(Bath, StaminaBarShowsWholePerCentsFromTheStart) {
    account().limitPower = Value(3);
    profile().player.power = Value(1);
    openSpring();
    startBath(1);
    auto bars = stage.collect([](Node* node) { return dynamic_cast<ProgressTimer*>(node) != nullptr; });
    ASSERT_FALSE(bars.empty());
    auto* bar = static_cast<ProgressTimer*>(bars.front());
    EXPECT_FLOAT_EQ(bar->getPercentage(), 33);
    pass(1);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 33) << "the first tick does not move the bar";
}

TEST_F(Bath, NaturalEndCreditsTheHoursOnceAndRecoversAtTheSpringRate) {
    openSpring();
    EXPECT_EQ(manager()->getGameAudio()->getCurrentMusic(), HotSpring::chooserMusic);
    startBath(1);
    EXPECT_EQ(manager()->getGameAudio()->getCurrentMusic(), HotSpring::bathMusic);
    pass(3600);
    EXPECT_EQ(manager()->getGameAudio()->getCurrentMusic(), HotSpring::chooserMusic);
    EXPECT_TRUE(chooserShown());
    EXPECT_FALSE(bathShown());
    EXPECT_EQ(account().hotSpringHours.asInt(), 1);
    EXPECT_EQ(account().hotSpringTimeHour.asInt(), 0);
    EXPECT_EQ(manager()->getPerPowerTime(), 300);
    EXPECT_FALSE(bathClockRunning());
    // 3600 s at 290 s a point.
    EXPECT_EQ(profile().player.power.asInt(), 50 + 3600 / 290);
    EXPECT_TRUE(stage.showsText("已泡温泉1小时\n再泡4小时后可升级"));
    // After the bath, a point every 300 s again.
    int power = profile().player.power.asInt();
    pass(600);
    EXPECT_EQ(profile().player.power.asInt(), power + 2);
}

TEST_F(Bath, EarlyEndCreditsNothingRefundsNothingAndStopsTheClock) {
    openSpring();
    startBath(3);
    pass(5);
    stage.tapPicture("btn_springend.png");
    stage.advance(0.5f);
    ASSERT_TRUE(stage.tapPicture("btn_sure_m.png"));
    stage.frames(1);
    EXPECT_TRUE(chooserShown());
    EXPECT_EQ(stage.findByPicture("w_springend.png"), nullptr);
    EXPECT_EQ(account().hotSpringHours.asInt(), 0);
    EXPECT_EQ(account().hotSpringTimeHour.asInt(), 0);
    EXPECT_EQ(account().diamond.asInt(), 94);
    EXPECT_LT(account().hotSpringTimeLine.asInt(), now + 5);
    EXPECT_EQ(manager()->getPerPowerTime(), 300);
    EXPECT_EQ(manager()->getHotSpringTime(), 0);
    EXPECT_FALSE(bathClockRunning());
    // No late tick rebuilds the chooser under the player's new choice.
    tapPlus(2);
    pass(3);
    EXPECT_EQ(spring()->bathHours, 3);
}

TEST_F(Bath, EndDialogClosesWithoutEndingTheBath) {
    openSpring();
    startBath(1);
    stage.tapPicture("btn_springend.png");
    stage.advance(0.5f);
    // The dim layer takes every touch: the end button under it does nothing.
    stage.tapPicture("btn_x.png");
    stage.advance(0.3f);
    EXPECT_EQ(stage.findByPicture("w_springend.png"), nullptr);
    EXPECT_TRUE(bathShown());
    EXPECT_TRUE(bathClockRunning());
    EXPECT_EQ(account().hotSpringTimeHour.asInt(), 1);
}

TEST_F(Bath, LeavingAndComingBackShowsTheSameBathStillCounting) {
    account().hotSpringLevel = Value(2);
    HotSpring* layer = openSpring();
    ASSERT_TRUE(stage.tap(layer->personTable->cellAtIndex(1)));
    startBath(2);
    stage.tapPicture(VeyClass::LocalLanguages("companion/btn_back_ss.png"));
    stage.frames(2);
    ASSERT_EQ(running()->getName(), "MainLayer");
    pass(60);
    openSpring();
    EXPECT_TRUE(bathShown());
    EXPECT_EQ(spring()->personId, 4);
    EXPECT_NE(stage.findByPicture("cg/spring_cg_4.jpg"), nullptr);
    // The clock counted on while the hub showed.
    EXPECT_NEAR(manager()->getHotSpringTime(), 7200 - 60, 1);
    EXPECT_TRUE(stage.showsText(spring()->formatTime()));
}

TEST_F(Bath, BathGoesOnAcrossARestartOfTheApp) {
    openSpring();
    startBath(2);
    // The app is closed for half an hour, then continued: the game manager comes back from the save.
    restartAfter(1800);
    EXPECT_EQ(manager()->getHotSpringTime(), 5400);
    EXPECT_EQ(manager()->getPerPowerTime(), 290);
    EXPECT_EQ(profile().player.power.asInt(), 50 + 1800 / 290);
    openSpring();
    EXPECT_TRUE(bathShown());
    EXPECT_NEAR(manager()->getHotSpringTime(), 5400, 1);
    EXPECT_TRUE(stage.showsText(spring()->formatTime()));

    // Closed again past the end: the hours are credited at the next start, the rest at 300 s a point.
    int power = profile().player.power.asInt();
    int timeLine = profile().player.powerTimeLine.asInt();
    restartAfter(7200);
    int end = static_cast<int>(now + 7200);
    EXPECT_EQ(account().hotSpringHours.asInt(), 2);
    EXPECT_EQ(manager()->getPerPowerTime(), 300);
    EXPECT_EQ(profile().player.power.asInt(),
              power + (end - timeLine) / 290 + static_cast<int>(qoru::deviceTime() - end) / 300);
    openSpring();
    EXPECT_TRUE(chooserShown());
}

TEST_F(Bath, ABathIn2040EndsOnTimeAcrossARestart) {
    // 2040-03-14 12:00 at UTC+8, beyond the 32-bit range of seconds.
    const int64_t in2040 = 2215310400;
    qoru::setDeviceTime(in2040);
    profile().player.powerTimeLine = Value(in2040);
    manager()->initNowPower();
    openSpring();
    startBath(1);
    EXPECT_TRUE(bathShown());
    EXPECT_EQ(account().hotSpringTimeLine.asInt64(), in2040 + 3600);
    pass(60);
    restartAfter(1800);
    EXPECT_EQ(VeyUserDefault::shared()->loadInt64("hotSpringTimeLine"), in2040 + 3600);
    EXPECT_EQ(manager()->getHotSpringTime(), 3600 - 60 - 1800);
    EXPECT_EQ(profile().player.power.asInt(), 50 + 1860 / 290);
    // The screen's own second of opening may bring the end one second on, no more.
    openSpring();
    pass(3600 - 60 - 1800 - 2);
    EXPECT_TRUE(bathShown());
    EXPECT_EQ(account().hotSpringHours.asInt(), 0);
    pass(2);
    EXPECT_TRUE(chooserShown());
    EXPECT_EQ(account().hotSpringHours.asInt(), 1);
    EXPECT_EQ(manager()->getPerPowerTime(), 300);
}

TEST_F(Bath, ScreenAndClockAgreeOnTheLastSecond) {
    // The bath ends this very second: the game manager counts it as over, so the screen does too.
    account().hotSpringTimeLine = Value(static_cast<int>(now));
    account().hotSpringPersonID = Value(2);
    openSpring();
    EXPECT_TRUE(chooserShown());
    EXPECT_FALSE(bathShown());
}

TEST_F(Bath, OpenedStraightOntoARunningBathTheCountdownRuns) {
    // A save with a bath that the game manager has not resumed (no continue from the title).
    account().hotSpringTimeLine = Value(static_cast<int>(now + 120));
    account().hotSpringTimeHour = Value(1);
    account().hotSpringPersonID = Value(2);
    openSpring();
    EXPECT_TRUE(bathShown());
    EXPECT_TRUE(stage.showsText("00:01:59"));
    pass(2);
    EXPECT_TRUE(stage.showsText("00:01:57"));
}

TEST_F(Bath, ASpringThatGoesTakesOnlyItsOwnClockListener) {
    openSpring();
    startBath(1);
    // The spring opens again over itself: the new one is made before the old one is gone.
    openSpring();
    pass(3);
    HotSpring* layer = spring();
    ASSERT_NE(layer->timeLabel, nullptr);
    EXPECT_EQ(layer->timeLabel->getString(), layer->formatTime());
    EXPECT_LT(manager()->getHotSpringTime(), 3600 - 3);
}

TEST_F(Bath, SoundLoopAndClockListenerAreAddedOnceHoweverManyBaths) {
    openSpring();
    startBath(1);
    stage.tapPicture("btn_springend.png");
    stage.advance(0.5f);
    stage.tapPicture("btn_sure_m.png");
    stage.frames(1);
    SimpleAudioEngine::getInstance()->reset();
    // Over the chooser the bath's sound is silent.
    pass(13);
    EXPECT_EQ(effectCount(HotSpring::bathSoundEffect), 0);
    startBath(1);
    pass(24);
    // At once, after 12 s and after 24 s: one loop, not two.
    EXPECT_EQ(effectCount(HotSpring::bathSoundEffect), 3);
    EXPECT_TRUE(stage.showsText("00:59:36"));
}

TEST_F(Bath, FlowersFallEverySevenSecondsAndGo) {
    openSpring();
    startBath(1);
    auto flowers = [this] {
        return stage
            .collect([](Node* node) { return dynamic_cast<ParticleSystem*>(node) && node->getLocalZOrder() == 1; })
            .size();
    };
    pass(6);
    EXPECT_EQ(flowers(), 0u);
    pass(1);
    EXPECT_EQ(flowers(), 1u);
    // Each lives a few seconds, so they never pile up.
    pass(70);
    EXPECT_LE(flowers(), 2u);
}

} // namespace

namespace {

class SpringEntry : public UiStage {};

TEST_F(SpringEntry, OpensTheSavedGamesSpringWithItsClocksRunning) {
    // A saved game with a bath of companion 4 that has half an hour to go, as the title would continue it.
    profile().newGameFile();
    profile().forever.hotSpringLevel = Value(2);
    profile().forever.hotSpringTimeLine = Value(static_cast<int>(now + 1800));
    profile().forever.hotSpringTimeHour = Value(1);
    profile().forever.hotSpringPersonID = Value(4);
    profile().saveProfile();
    GameManager::purgeGameManager();
    VeyUserDefault::purgeShared();
    registerLeisureEntries();
    EXPECT_EQ(EntryRegistry::shared().open("spring", {}), "");
    stage.advance(1.0f);
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getName(), "HotSpring");
    EXPECT_TRUE(profile().isGameRecordReady());
    EXPECT_TRUE(manager()->getInitedNowPower());
    EXPECT_EQ(manager()->getPerPowerTime(), 280);
    EXPECT_NEAR(manager()->getHotSpringTime(), 1800, 1);
    EXPECT_NE(stage.findByPicture("cg/spring_cg_4.jpg"), nullptr);
}

} // namespace
