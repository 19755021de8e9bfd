/*
 * Drives the gift panel through simulated days and checks which rows of the daily login and the
 * seven-day sign-in can be claimed, and what a claim stores. Each step sets the clock, opens a
 * fresh panel, reads the row states, claims, and then looks at the account and the save file.
 * Derived fixtures repeat this with dates past the 32-bit range of seconds and across Berlin's
 * clock changes. The login goes by the number of claims made, the sign-in by the calendar days
 * since the first claim.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GiftStage.h"
#include "platform/engine/EventDispatcher.h"

using namespace qoru;

namespace {

using States = std::map<int, std::string>;

class GiftDays : public GiftStage {
protected:
    // The daily login tab of a fresh panel, as a new opening shows it.
    void openLogin() {
        openPanel();
        chooseTab(GIFT_LOGIN);
    }
    // The one login row that can be claimed, or 0.
    int claimableLoginRow() {
        // Stops at the first claimable row. Rows start at 1, which leaves 0 free to mean none.
        for (int day = 1; day <= 12; ++day)
            if (stateOf(day) == claimable)
                return day;
        return 0;
    }
    void openSignIn() {
        openPanel();
        chooseTab(GIFT_SEVEN);
    }
    States signIn() { return states({1, 2, 3, 4, 5, 6, 7}); }

    // Claims are made whenever a row is claimable; days 3 to 5 are skipped; then the clock is set back.
    void claimLoginsOverAWeek() {
        struct Step {
            int day;
            int hour;
            // 0 where nothing may be claimed at that time.
            int claimableRow;
        };
        // Day 0 pays row 1, and at 23h of the same day nothing more. An hour into day 1 row 2 is
        // due. Day 6 pays row 3 and not row 7, because missed days do not move the sequence. Day 5
        // is the clock set back and day 6 at 18h is already paid, so both give 0. Day 7 goes on
        // with row 4.
        std::vector<Step> steps = {{0, 12, 1}, {0, 23, 0}, {1, 0, 2}, {6, 12, 3}, {5, 12, 0}, {6, 18, 0}, {7, 9, 4}};
        for (const Step& step : steps) {
            onDay(step.day, step.hour);
            openLogin();
            EXPECT_EQ(claimableLoginRow(), step.claimableRow) << "day " << step.day << " " << step.hour << "h";
            EXPECT_EQ(panel->checkDoneThing(GIFT_LOGIN, false), step.claimableRow != 0) << "day " << step.day;
            if (step.claimableRow) {
                ASSERT_TRUE(claim(step.claimableRow));
                EXPECT_EQ(stateOf(step.claimableRow), claimed);
                // A claim leaves two facts: the day it was made, which blocks a second one on that
                // date, and the number of the row paid, from which the next row follows.
                EXPECT_EQ(account().rewardDailyRepetTime.asInt64(), today());
                // A day has just one login to claim, so the tab loses its red point at once.
                EXPECT_EQ(panel->getTabMenu()->getChildByTag(GIFT_LOGIN)->getChildByTag(GiftMainLayer::redPointTag),
                          nullptr);
                EXPECT_EQ(VeyUserDefault::shared()->loadInt("rewardDailyRepeatNumber"), step.claimableRow);
            }
            afterEachDay();
        }
    }
    // Called after every step, whether or not something was claimed, so a derived fixture can put
    // a reload between the days.
    virtual void afterEachDay() {}
};

// 2040: every local midnight lies beyond the 32-bit range of seconds. The account is read back from the
// save file after each day, as the next start of the app reads it.
class GiftDaysIn2040 : public GiftDays {
protected:
    // Above 2147483647, the largest signed 32-bit value, so a time cut to 32 bits on its way
    // through account or save file would make the tests fail.
    int64_t firstMidnight() override { return 2215267200; }
    void afterEachDay() override {
        // The shared store is dropped before the profile loads, so that the values come from the
        // file and not from the instance still in memory.
        VeyUserDefault::purgeShared();
        profile().loadPhotoFile();
    }
};

TEST_F(GiftDays, TheDailyLoginPaysTheNextRowOncePerCalendarDay) { claimLoginsOverAWeek(); }

TEST_F(GiftDays, TheTwelfthLoginStartsTheSequenceAgainTheNextDay) {
    // Eleven logins are paid and the last is dated yesterday, which makes row 12 due on day 0.
    account().rewardDailyRepeatNumber = Value(11);
    // The clock goes back a day just so that today() yields yesterday's date for the stored claim.
    onDay(-1);
    account().rewardDailyRepetTime = Value(today());
    onDay(0);
    openLogin();
    ASSERT_EQ(claimableLoginRow(), 12);
    ASSERT_TRUE(claim(12));
    // The counter goes back to 0 after row 12 instead of staying at 12, so the next day's row is 0
    // + 1 = 1.
    EXPECT_EQ(account().rewardDailyRepeatNumber.asInt(), 0);
    onDay(1);
    openLogin();
    EXPECT_EQ(claimableLoginRow(), 1);
}

TEST_F(GiftDaysIn2040, TheDailyLoginPaysTheNextRowOncePerCalendarDay) { claimLoginsOverAWeek(); }

TEST_F(GiftDaysIn2040, TheSignInPaysOneDayADayAndKeepsItsFirstMidnightWhole) {
    onDay(0);
    openSignIn();
    ASSERT_TRUE(claim(1));
    // Loaded as 64 bits, because this date does not fit into an int.
    EXPECT_EQ(VeyUserDefault::shared()->loadInt64("rewardDailylTime"), today());
    afterEachDay();
    // Later on the same date: hours alone must not free day 2, only the next calendar day does.
    onDay(0, 20);
    openSignIn();
    EXPECT_EQ(
        signIn(),
        (States{{1, claimed}, {2, waiting}, {3, waiting}, {4, waiting}, {5, waiting}, {6, waiting}, {7, waiting}}));
    onDay(1);
    openSignIn();
    EXPECT_EQ(
        signIn(),
        (States{{1, claimed}, {2, claimable}, {3, waiting}, {4, waiting}, {5, waiting}, {6, waiting}, {7, waiting}}));
}

// Berlin moves its clocks on in the night of 2026-03-29 (a 23-hour day) and back in the night to
// 2026-10-25 (a 25-hour day).
class GiftDaylightSaving : public GiftDays {
protected:
    // The assertion matters for the whole test: after a fatal failure in SetUp gtest does not run
    // the body, so nothing is checked in a wrong time zone.
    void SetUp() override {
        GiftDays::SetUp();
        ASSERT_TRUE(setTimeZoneByName("Europe/Berlin"));
    }
    // Noon in Berlin of a day of March 2026 in winter time (UTC+1), an hour later from the 29th on.
    static int64_t marchNoon(int day) { return 1772319600 + static_cast<int64_t>(day - 1) * 86400 + 12 * 3600; }
};

// marchNoon adds days of 24 hours to a winter time start. From the 29th on its result is 13h on a
// Berlin clock, which is why 3600 is taken off here to get noon.
TEST_F(GiftDaylightSaving, TheShortDayIsANewDayForTheLoginAndCountsForTheSignIn) {
    // Noon of the 29th, in summer time.
    setDeviceTime(marchNoon(29) - 3600);
    openLogin();
    ASSERT_TRUE(claim(1));
    chooseTab(GIFT_SEVEN);
    ASSERT_TRUE(claim(1));
    int stored = account().rewardDailylTime.asInt();

    // Midnight of the 30th lies 23 hours after that of the 29th.
    setDeviceTime(marchNoon(30) - 3600);
    // Dividing by the length of a normal day would give 82800 / 86400 = 0 whole days, and neither
    // login row 2 nor sign-in day 2 would come free. The rows below hold only if calendar dates
    // are counted.
    ASSERT_EQ(VeyClass::getTodayTime() - stored, 23 * 3600);
    openLogin();
    EXPECT_EQ(claimableLoginRow(), 2);
    chooseTab(GIFT_SEVEN);
    EXPECT_EQ(
        signIn(),
        (States{{1, claimed}, {2, claimable}, {3, waiting}, {4, waiting}, {5, waiting}, {6, waiting}, {7, waiting}}));

    // The midnights of the 29th and the 31st are 23 + 24 = 47 hours apart, which is still two
    // dates. Day 3 is therefore the free one, and day 2, not taken on the 30th, has become a
    // make-up day.
    setDeviceTime(marchNoon(31) - 3600);
    openSignIn();
    EXPECT_EQ(
        signIn(),
        (States{{1, claimed}, {2, makeUp}, {3, claimable}, {4, waiting}, {5, waiting}, {6, waiting}, {7, waiting}}));
    EXPECT_EQ(GiftMainLayer::calendarDays(stored, VeyClass::getTodayTime()), 2);
}

TEST_F(GiftDaylightSaving, TheLongDayIsOneDay) {
    int64_t october24Noon = 1792836000;
    setDeviceTime(october24Noon);
    openLogin();
    ASSERT_TRUE(claim(1));
    int64_t stored = account().rewardDailyRepetTime.asInt();
    // From noon to noon takes 25 hours here, because the clock is set back once in between.
    setDeviceTime(october24Noon + 25 * 3600);
    EXPECT_EQ(GiftMainLayer::calendarDays(stored, VeyClass::getTodayTime()), 1);
    openLogin();
    EXPECT_EQ(claimableLoginRow(), 2);
    ASSERT_TRUE(claim(2));
    // The 25th began 12 hours after the first noon, so it is now 24 hours old, yet the clock shows
    // only 23h. A day of fixed length would be over and would offer row 3.
    setDeviceTime(october24Noon + 36 * 3600);
    openLogin();
    EXPECT_EQ(claimableLoginRow(), 0);
}

TEST_F(GiftDays, AFirstClaimStoredBeforeAnyCalendarLeavesEveryLaterDayToMakeUp) {
    account().haveSevenGiftVector = ints({1});
    // About 73 billion years before 1970, more than the int year of a std::tm can hold, so no
    // calendar date exists for it. Taking only a quarter of the range keeps the difference to
    // today from overflowing. The claim has to count as long past: no day is free and all the
    // later ones are make-up days.
    account().rewardDailylTime = Value(-(INT64_MAX / 4));
    openSignIn();
    EXPECT_EQ(signIn(),
              (States{{1, claimed}, {2, makeUp}, {3, makeUp}, {4, makeUp}, {5, makeUp}, {6, makeUp}, {7, makeUp}}));
}

struct SignInCase {
    // Becomes part of the gtest name, so it has to be unique and may hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<int> claimedDays;
    // Both days are offsets for onDay. This one is ignored if claimedDays is empty.
    int firstClaimDay;
    int openedOn;
    States shown;
};

class GiftSignInRows : public GiftDays, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(GiftSignInRows, FreeMakeUpAndWaitingDaysFollowTheDaysSinceTheFirstClaim) {
    const SignInCase& c = GetParam();
    for (int day : c.claimedDays)
        account().haveSevenGiftVector.push_back(Value(day));
    // A profile without claims keeps its date untouched, which is the state of a new player.
    if (!c.claimedDays.empty()) {
        onDay(c.firstClaimDay);
        account().rewardDailylTime = Value(today());
    }
    onDay(c.openedOn);
    openSignIn();
    EXPECT_EQ(signIn(), c.shown);
    // Make-up days alone are enough for the tab to report a claim, as in backAfterTenDays, where
    // no free day is left.
    bool anyClaim = false;
    for (const auto& [day, state] : c.shown)
        anyClaim = anyClaim || state == claimable || state == makeUp;
    EXPECT_EQ(panel->checkDoneThing(GIFT_SEVEN, false), anyClaim);
}

// With n days since the first claim, day n + 1 is free and unclaimed days before it are make-up
// days. Two days give day 3 free and day 2 to make up. Ten days would give day 11, past the end,
// so 4 to 7 are all make-up days. With the clock set back n is 1 - 3 = -2, and every unclaimed day
// waits.
INSTANTIATE_TEST_SUITE_P(Days, GiftSignInRows,
                         ::testing::Values(SignInCase{"newProfile",
                                                      {},
                                                      0,
                                                      0,
                                                      States{{1, GiftStage::claimable},
                                                             {2, GiftStage::waiting},
                                                             {3, GiftStage::waiting},
                                                             {4, GiftStage::waiting},
                                                             {5, GiftStage::waiting},
                                                             {6, GiftStage::waiting},
                                                             {7, GiftStage::waiting}}},
                                           SignInCase{"dayOneClaimedTwoDaysAgo",
                                                      {1},
                                                      0,
                                                      2,
                                                      States{{1, GiftStage::claimed},
                                                             {2, GiftStage::makeUp},
                                                             {3, GiftStage::claimable},
                                                             {4, GiftStage::waiting},
                                                             {5, GiftStage::waiting},
                                                             {6, GiftStage::waiting},
                                                             {7, GiftStage::waiting}}},
                                           SignInCase{"backAfterTenDays",
                                                      {1, 2, 3},
                                                      0,
                                                      10,
                                                      States{{1, GiftStage::claimed},
                                                             {2, GiftStage::claimed},
                                                             {3, GiftStage::claimed},
                                                             {4, GiftStage::makeUp},
                                                             {5, GiftStage::makeUp},
                                                             {6, GiftStage::makeUp},
                                                             {7, GiftStage::makeUp}}},
                                           SignInCase{"clockSetBack",
                                                      {1},
                                                      3,
                                                      1,
                                                      States{{1, GiftStage::claimed},
                                                             {2, GiftStage::waiting},
                                                             {3, GiftStage::waiting},
                                                             {4, GiftStage::waiting},
                                                             {5, GiftStage::waiting},
                                                             {6, GiftStage::waiting},
                                                             {7, GiftStage::waiting}}}),
                         [](const ::testing::TestParamInfo<SignInCase>& info) { return std::string(info.param.name); });

TEST_F(GiftDays, AMakeUpDayCostsFiveDiamondsAndIsRefusedWithFewer) {
    account().haveSevenGiftVector = ints({1});
    onDay(0);
    account().rewardDailylTime = Value(today());
    // Two days after the first claim: day 2 was missed and costs diamonds, day 3 is free.
    onDay(2);
    account().diamond = Value(4);
    openSignIn();
    // True although nothing is paid, so the refusal has to be read from the dialog and from the
    // unchanged diamonds, state and list.
    ASSERT_TRUE(claim(2));
    EXPECT_NE(stage.findByPicture("w_lessItem1.png"), nullptr);
    EXPECT_EQ(account().diamond.asInt(), 4);
    EXPECT_EQ(stateOf(2), makeUp);
    EXPECT_EQ(account().haveSevenGiftVector.size(), 1u);
    ASSERT_TRUE(stage.tapPicture("btn_x.png"));
    stage.advance(1.0f);
    ASSERT_EQ(stage.findByPicture("w_lessItem1.png"), nullptr);

    account().diamond = Value(5);
    int gold = account().gold.asInt();
    ASSERT_TRUE(claim(2));
    EXPECT_EQ(account().diamond.asInt(), 0);
    EXPECT_EQ(account().gold.asInt(), gold + 1000);
    EXPECT_EQ(stateOf(2), claimed);
    EXPECT_EQ(storedList("haveSevenGiftVector"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(account().rewardDailyNumber.asInt(), 2);
    // Day 3 is still today's free day.
    EXPECT_EQ(stateOf(3), claimable);
}

TEST_F(GiftDays, TheSeventhDayClosesThePanelAndTheSecondSeriesStartsTheNextDay) {
    // Six days are claimed with the first on day 0, so on day 6 the free day is 6 + 1 = 7.
    account().haveSevenGiftVector = ints({1, 2, 3, 4, 5, 6});
    onDay(0);
    account().rewardDailylTime = Value(today());
    onDay(6);
    // The counter is read through the pointer, so it also shows closings that happen later in the
    // test.
    int* closed = countClosings();
    openSignIn();
    ASSERT_EQ(stateOf(7), claimable);
    ASSERT_TRUE(claim(7));
    EXPECT_EQ(*closed, 1);
    EXPECT_EQ(account().newRewardDailyTime.asInt(), today());
    EXPECT_EQ(VeyUserDefault::shared()->loadInt("newRewardDailyTime"), today());

    // Opened again on the same date, the rows already belong to the second series. All of them
    // wait, because newRewardDailyTime holds today and its first day comes free only on the next
    // date.
    openSignIn();
    EXPECT_EQ(
        signIn(),
        (States{{1, waiting}, {2, waiting}, {3, waiting}, {4, waiting}, {5, waiting}, {6, waiting}, {7, waiting}}));
    EXPECT_FALSE(panel->checkDoneThing(GIFT_SEVEN, false));
    onDay(7);
    openSignIn();
    EXPECT_EQ(stateOf(1), claimable);
    ASSERT_TRUE(claim(1));
    // Still 1: a claim in the second series leaves the panel open, unlike the seventh day of the
    // first.
    EXPECT_EQ(*closed, 1);
    EXPECT_EQ(stateOf(1), claimed);
    EXPECT_EQ(account().newRewardDailyNumber.asInt(), 1);
    EXPECT_EQ(account().newRewardDailyTotalNumber.asInt(), 1);
}

TEST_F(GiftDays, AfterTheLastClaimOfTheSecondSeriesTheTabStaysUntilTheNextOpening) {
    account().haveSevenGiftVector = ints({1, 2, 3, 4, 5, 6, 7});
    // Six days of the second series are taken and the last is dated to day 0, which makes the
    // seventh due on day 1.
    account().newRewardDailyNumber = Value(6);
    account().newRewardDailyTotalNumber = Value(6);
    onDay(0);
    account().newRewardDailyTime = Value(today());
    onDay(1);
    openSignIn();
    ASSERT_EQ(stateOf(7), claimable);
    ASSERT_TRUE(claim(7));
    // The position starts over at 0, so it cannot tell a finished series from one not yet begun.
    EXPECT_EQ(account().newRewardDailyNumber.asInt(), 0);
    EXPECT_TRUE(panel->isSevenOver());
    EXPECT_FALSE(panel->checkDoneThing(GIFT_SEVEN, false));
    // The open panel keeps the button even though the series is over; the tab is left out when the
    // next panel is built.
    EXPECT_NE(panel->getTabMenu()->getChildByTag(GIFT_SEVEN), nullptr);
    openPanel();
    EXPECT_EQ(panel->getTabMenu()->getChildByTag(GIFT_SEVEN), nullptr);
}

} // namespace
