/*
 * Checks how GameManager refills stamina over time and counts down a hot-spring bath, which
 * shortens the refill period from 300 s to that of the bath's level. Tests put stamina, its time
 * line and the bath's end into the profile, then call initNowPower or initHotSpringTime, which
 * settle the time away and start a clock where one is due. Advancing the stage or ticking directly
 * drives the clocks, and custom events report the changes.
 */
#include <climits>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameStart.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Scheduler.h"

using namespace qoru;

namespace {

// Counts the custom events of a name, and lets a test look at the game when each arrives.
struct EventCounter {
    EventCounter(const std::string& name, std::function<void()> onEvent = nullptr) {
        Director::getInstance()->getEventDispatcher()->addCustomEventListener(name, [this, onEvent](EventCustom*) {
            ++count;
            if (onEvent)
                onEvent();
        });
    }
    int count = 0;
};

class StaminaClock : public GameStart {
protected:
    // A spring level with a bath period of 150 s, and one whose row gives no period.
    void SetUp() override {
        GameStart::SetUp();
        manager()->hotSpringsLevelMap["7"] = Value(ValueMap{{"time", Value(150)}});
        manager()->hotSpringsLevelMap["8"] = Value(ValueMap{{"time", Value(0)}});
    }

    // The time line is the moment up to which stamina has been credited; initNowPower counts the
    // time away from there.
    void setStamina(int power, int limit, int64_t timeLine) {
        profile().player.power = Value(power);
        profile().forever.limitPower = Value(limit);
        profile().player.powerTimeLine = Value(timeLine);
    }
    void setBath(int level, int64_t end) {
        profile().forever.hotSpringLevel = Value(level);
        profile().forever.hotSpringTimeLine = Value(end);
    }
    int power() { return profile().player.power.asInt(); }
    int64_t timeLine() { return profile().player.powerTimeLine.asInt64(); }
};

struct ClockCase {
    const char* name;
    int power, limit;
    int64_t timeLine;  // relative to now
    int level;         // 0: no bath recorded
    int64_t springEnd; // relative to now
    int expectedPower;
    int expectedSecond;
    int64_t expectedTimeLine; // relative to now
    int expectedPeriod;
    bool inited;
};

class StaminaCases : public StaminaClock, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(StaminaCases, InitialisingCreditsTheTimeAway) {
    const ClockCase& c = GetParam();
    setStamina(c.power, c.limit, now + c.timeLine);
    if (c.level)
        setBath(c.level, now + c.springEnd);
    // Created after the profile is filled, to count what initNowPower sends: one event, even when
    // stamina does not rise.
    EventCounter changes("ResourcesToModify");
    manager()->initNowPower();
    EXPECT_EQ(power(), c.expectedPower);
    EXPECT_EQ(manager()->getPowerSecond(), c.expectedSecond);
    EXPECT_EQ(timeLine(), now + c.expectedTimeLine);
    EXPECT_EQ(manager()->getPerPowerTime(), c.expectedPeriod);
    EXPECT_EQ(manager()->getInitedNowPower(), c.inited);
    EXPECT_EQ(changes.count, 1);
    auto clock = QORU_SCHEDULE_SELECTOR(GameManager::updatePowerRestore);
    EXPECT_EQ(Director::getInstance()->getScheduler()->isScheduled(clock, manager()), c.inited);
}

// noBath: 1000 s at 300 s a point give 3 points, and the 100 s left over put the time line at now
// - 100. bathRunning: 1000 / 150 gives 6. bathEndedWhileAway: 2000 s of bath give 13 and the 1000
// s after it 3; the expected second is 0, as 3000 % 300 is, not the sum of the two remainders.
// reachesTheCap: 5 points are due but the limit lets in one. aboveTheCap: 120 earns nothing and is
// not cut down to 100. In both, the time line moves up to now.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaminaCases,
    ::testing::Values(ClockCase{"noBath", 10, 100, -1000, 0, 0, 13, 100, -100, 300, true},
                      ClockCase{"bathRunning", 10, 100, -1000, 7, 500, 16, 100, -100, 150, true},
                      ClockCase{"bathEndedWhileAway", 10, 100, -3000, 7, -1000, 26, 0, 0, 300, true},
                      ClockCase{"reachesTheCap", 99, 100, -1500, 0, 0, 100, 0, 0, 300, true},
                      ClockCase{"aboveTheCap", 120, 100, -1000, 0, 0, 120, 0, 0, 300, true},
                      // A level without a positive period keeps the period there is.
                      ClockCase{"springWithoutPeriod", 10, 100, -1000, 8, 500, 13, 100, -100, 300, true},
                      ClockCase{"springLevelWithoutRow", 10, 100, -1000, 99, 500, 13, 100, -100, 300, true},
                      // The device clock went back: stamina is forfeit and no clock starts.
                      ClockCase{"clockWentBack", 10, 100, 100, 0, 0, 0, 0, 100, 300, false}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

TEST_F(StaminaClock, TheNextPointComesWhenThePeriodIsFull) {
    setStamina(10, 100, now - 1000);
    manager()->initNowPower();
    EventCounter changes("ResourcesToModify");
    // 100 s are already counted, so 199 more make 299, one short of the point; the next second
    // grants it and returns the count to 0.
    stage.advance(199);
    EXPECT_EQ(power(), 13);
    EXPECT_EQ(manager()->getPowerSecond(), 299);
    stage.advance(1);
    EXPECT_EQ(power(), 14);
    EXPECT_EQ(manager()->getPowerSecond(), 0);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(StaminaClock, InitialisingTwiceRunsOneClock) {
    setStamina(10, 100, now - 1000);
    manager()->initNowPower();
    manager()->initNowPower();
    stage.advance(100);
    // 100 s left over plus 100 ticks. Two clocks would reach 300 and grant a point.
    EXPECT_EQ(manager()->getPowerSecond(), 200);
    EXPECT_EQ(power(), 13);
}

TEST_F(StaminaClock, AtTheCapTheClockHoldsItsCount) {
    setStamina(120, 100, now - 10);
    manager()->initNowPower();
    // Longer than a whole period, yet nothing builds up that a later spend could turn into a point
    // at once.
    stage.advance(400);
    EXPECT_EQ(power(), 120);
    EXPECT_EQ(manager()->getPowerSecond(), 0);
}

// Full for an hour, then a spend and a minute away: the minute is what counts, not the hour.
TEST_F(StaminaClock, SpendingFromFullCountsFromTheSpend) {
    setStamina(50, 50, now - 10);
    manager()->initNowPower();
    // Device time and ticks move together. At the cap the ticks have to bring the time line along:
    // left behind, it would credit 3660 s, 12 points, and fill 40 up to 50 again. The seconds
    // could not tell, as 3660 % 300 is 60 too.
    for (int second = 0; second < 3600; ++second) {
        advanceDeviceTime(1);
        manager()->updatePowerRestore(1);
    }
    profile().player.power = Value(40);
    advanceDeviceTime(60);
    manager()->initNowPower();
    EXPECT_EQ(power(), 40);
    EXPECT_EQ(manager()->getPowerSecond(), 60);
}

TEST_F(StaminaClock, TheBathCountdownEndsWithItsHoursCredited) {
    setBath(7, now + 3);
    profile().forever.hotSpringTimeHour = Value(1);
    profile().forever.hotSpringHours = Value(5);
    std::vector<int> left;
    std::vector<int> hours;
    // Samples are taken inside the event, so 5, 5, 6 shows that the booked hour is credited before
    // the last event goes out.
    EventCounter ticks("HotSpringTimeChanged", [&] {
        left.push_back(manager()->getHotSpringTime());
        hours.push_back(profile().forever.hotSpringHours.asInt());
    });
    manager()->initHotSpringTime();
    // The hot-spring screen starts the countdown again after storing a bath: still one countdown.
    manager()->startpUpdateHotSpringTime();
    EXPECT_EQ(manager()->getHotSpringTime(), 3);
    EXPECT_EQ(manager()->getPerPowerTime(), 150);
    stage.advance(5);
    EXPECT_EQ(left, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(hours, (std::vector<int>{5, 5, 6}));
    EXPECT_EQ(profile().forever.hotSpringTimeHour.asInt(), 0);
    EXPECT_EQ(manager()->getPerPowerTime(), 300);
}

TEST_F(StaminaClock, ABathThatEndedWhileAwayIsClosed) {
    setBath(7, now - 5);
    profile().forever.hotSpringTimeHour = Value(2);
    profile().forever.hotSpringHours = Value(5);
    // Set as if the bath were still running, so that closing it has a period to put back.
    manager()->setPerPowerTime(150);
    manager()->initHotSpringTime();
    EXPECT_EQ(manager()->getHotSpringTime(), 0);
    EXPECT_EQ(manager()->getPerPowerTime(), 300);
    EXPECT_EQ(profile().forever.hotSpringHours.asInt(), 7);
    EXPECT_EQ(profile().forever.hotSpringTimeHour.asInt(), 0);
    EXPECT_EQ(VeyUserDefault::shared()->loadInt("hotSpringHours"), 7);
}

TEST_F(StaminaClock, CreditedBathHoursSaturateAtTheLargestInteger) {
    // A bath can be closed at initialisation or by the countdown. On both ways INT_MAX - 1 plus
    // INT_MAX would overflow an int, so the sum has to stop at INT_MAX.
    for (bool whileAway : {true, false}) {
        setBath(7, whileAway ? now - 5 : now + 1);
        profile().forever.hotSpringTimeHour = Value(INT_MAX);
        profile().forever.hotSpringHours = Value(INT_MAX - 1);
        manager()->initHotSpringTime();
        stage.advance(2);
        EXPECT_EQ(profile().forever.hotSpringHours.asInt(), INT_MAX) << whileAway;
        EXPECT_EQ(VeyUserDefault::shared()->loadInt("hotSpringHours"), INT_MAX) << whileAway;
    }
}

TEST_F(StaminaClock, In2040TheTimeLineIsKeptWholeAcrossARestart) {
    // 2040-03-14 12:00 at UTC+8, beyond the 32-bit range of seconds.
    const int64_t in2040 = 2215310400;
    setDeviceTime(in2040);
    profile().newGameFile();
    setStamina(10, 100, in2040 - 1000);
    setBath(7, in2040 + 500);
    manager()->initNowPower();
    EXPECT_EQ(power(), 16);
    EXPECT_EQ(timeLine(), in2040 - 100);

    // Ten minutes later the app starts again from its save: 500 s at 150 s a point, the rest at 300 s.
    GameManager::purgeGameManager();
    // With the manager and the store both dropped, the time line has to come back from what was
    // saved.
    VeyUserDefault::purgeShared();
    setDeviceTime(in2040 + 600);
    profile().loadProfile();
    EXPECT_EQ(timeLine(), in2040 - 100);
    // The new manager does not have the row that SetUp put into the old one.
    manager()->hotSpringsLevelMap["7"] = Value(ValueMap{{"time", Value(150)}});
    manager()->initNowPower();
    // 700 s have passed since the time line: 600 in the bath give 4 points, the last 100 none, so
    // 20 in all.
    EXPECT_EQ(power(), 16 + 600 / 150 + 100 / 300);
    EXPECT_EQ(manager()->getPowerSecond(), 100);
}

TEST_F(StaminaClock, SecondsToFullCountTheBathFirst) {
    setStamina(40, 50, now);
    EXPECT_EQ(manager()->powerFull(), 3000);
    manager()->setHotSpringTime(600);
    manager()->setPerPowerTime(150);
    // Of the 10 missing points, 600 s of bath bring 4; the other 6 take the usual 300 s each, 2400
    // s in all.
    EXPECT_EQ(manager()->powerFull(), 4 * 150 + 6 * 300);
}

} // namespace
