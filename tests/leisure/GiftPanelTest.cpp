/*
 * Checks the gift panel's tabs, tagged 0 for recharges, 1 for tasks, 2 for the daily login and 3
 * for the sign-in: which one opens first, how rows are ordered and placed, when red points go, and
 * what opening and closing do to the delayed table. Tests write the account's fields, open the
 * panel and then read the nodes it shows. The first-tab cases start from nothingToClaim and change
 * only what they are about.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GiftStage.h"
#include "platform/engine/SimpleAudioEngine.h"
#include "ui/MaskLayer.h"

using namespace qoru;

namespace {

class GiftPanel : public GiftStage {
protected:
    // Nothing to claim anywhere: the tasks that a new game reaches are claimed, today's login and the
    // first sign-in day are taken today.
    void nothingToClaim() {
        account().completeTask = ints({1, 2, 3});
        account().rewardDailyRepetTime = Value(today());
        account().rewardDailyRepeatNumber = Value(1);
        account().haveSevenGiftVector = ints({1});
        // With the first claim dated today no day has passed since, so day 2 still waits.
        account().rewardDailylTime = Value(today());
    }
};

struct FirstTabCase {
    const char* name;
    // Applied on top of nothingToClaim and before the panel opens, so a case names only its
    // difference.
    std::function<void(boForever&)> change;
    int opens;
    // This list and tabs both run from the highest tag down.
    std::vector<int> redPoints;
    std::vector<int> tabs;
};

class GiftFirstTab : public GiftPanel, public ::testing::WithParamInterface<FirstTabCase> {};

TEST_P(GiftFirstTab, TheHighestTabWithAClaimOpensElseTheSignIn) {
    const FirstTabCase& c = GetParam();
    nothingToClaim();
    c.change(account());
    openPanel();
    EXPECT_EQ(panel->getCurrentTab(), c.opens);
    EXPECT_EQ(redPoints(), c.redPoints);
    EXPECT_EQ(tabsBuilt(), c.tabs);
    EXPECT_TRUE(panel->getTabMenu()->getChildByTag(c.opens) == panel->getTabMenu()->getNowItem());
    EXPECT_TRUE(static_cast<MenuItem*>(panel->getTabMenu()->getNowItem())->isSelected());
    // With true the answer covers all tabs and not just the 0 passed in: in tasksOnly tab 0 has
    // nothing to claim, and the result must still be true.
    EXPECT_EQ(panel->checkDoneThing(0, true), !c.redPoints.empty());
}

// With claims in tabs 2 and 0, rechargeAndLogin opens 2, the higher one. Without claims the
// sign-in opens, or tab 2 once both series are over and tab 3 is no longer built.
INSTANTIATE_TEST_SUITE_P(
    Claims, GiftFirstTab,
    ::testing::Values(FirstTabCase{"nothing", [](boForever&) {}, 3, {}, {3, 2, 1, 0}},
                      FirstTabCase{"bothSeriesOver",
                                   [](boForever& a) {
                                       a.haveSevenGiftVector = GiftStage::ints({1, 2, 3, 4, 5, 6, 7});
                                       a.newRewardDailyTotalNumber = Value(7);
                                   },
                                   2,
                                   {},
                                   {2, 1, 0}},
                      FirstTabCase{
                          "rechargeOnly", [](boForever& a) { a.priceNumber = Value(6); }, 0, {0}, {3, 2, 1, 0}},
                      FirstTabCase{"rechargeAndLogin",
                                   [](boForever& a) {
                                       a.priceNumber = Value(6);
                                       // A login dated 0 lies on another day than today, so
                                       // today's login is open again.
                                       a.rewardDailyRepetTime = Value(0);
                                   },
                                   2,
                                   {2, 0},
                                   {3, 2, 1, 0}},
                      FirstTabCase{"tasksOnly",
                                   [](boForever& a) {
                                       // Of the three tasks a new game reaches, task 2 is left
                                       // unclaimed and gives tab 1 its red point.
                                       a.completeTask = GiftStage::ints({1, 3});
                                   },
                                   1,
                                   {1},
                                   {3, 2, 1, 0}}),
    [](const ::testing::TestParamInfo<FirstTabCase>& info) { return std::string(info.param.name); });

TEST_F(GiftPanel, EachTabListsClaimableThenPendingThenClaimedWithTheFirstRowOnTop) {
    account().priceNumber = Value(30);
    account().totalPriceVector = ints({6});
    account().rewardDailyRepeatNumber = Value(3);
    // Stored out of order, while the expected list ends in 1, 2: claimed rows are sorted by day,
    // not by when they were claimed.
    account().haveSevenGiftVector = ints({2, 1});
    account().rewardDailylTime = Value(today());
    account().completeTask = ints({2});
    openPanel();
    // In tab 0 a recharge of 30 makes row 30 claimable, 98 is not reached and 6 is already
    // claimed. In tab 2 three logins are paid, so row 4 leads and rows 1 to 3 close the list.
    std::vector<std::vector<int>> expected = {
        {30, 98, 6}, {1, 3, 4, 13, 28, 41, 49}, {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3}, {3, 4, 5, 6, 7, 1, 2}};
    for (int tab : {0, 1, 2, 3}) {
        chooseTab(tab);
        EXPECT_EQ(shownKeys(), expected[tab]) << "tab " << tab;
        Node* top = frameOf(expected[tab].front());
        ASSERT_NE(top, nullptr) << "tab " << tab;
        // World y grows upwards, so no cell in use may lie above the cell that holds the first
        // key.
        for (TableViewCell* cell : panel->getTable()->getCellsInUse())
            EXPECT_LE(cell->convertToWorldSpace(Vec2::ZERO).y, top->getParent()->convertToWorldSpace(Vec2::ZERO).y);
    }
}

TEST_F(GiftPanel, RowsFlyInOnAFreshTableAndArePlacedAtOnceAfterATabSwitch) {
    // The panel is set up by hand here, so the rows can be seen before they start to move.
    qoru::Scene* scene = qoru::Scene::create();
    panel = GiftMainLayer::createWhithIndex();
    scene->addChild(panel);
    stage.run(scene);
    panel->showUI();
    // The table as the delayed build makes it, before its first frame.
    panel->initTabelView();
    ASSERT_EQ(shownKeys(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // The row at place k from the top starts at -W (1.1 + 0.05 k).
    EXPECT_FLOAT_EQ(frameOf(1)->getPosition().x, -640 * 1.15f);
    // Row 1 has k = 1 and starts at -736, row 2 has k = 2 and starts at -768, so each further row
    // begins 32 units further out.
    EXPECT_FLOAT_EQ(frameOf(2)->getPosition().x, -640 * 1.2f);
    stage.advance(1.0f);
    EXPECT_EQ(frameOf(1)->getPosition(), Vec2(320, 68));
    // initTabelView was called by hand in addition to the build that showUI schedules, and there
    // may still be just one table.
    EXPECT_EQ(stage.collect([](Node* n) { return dynamic_cast<TableView*>(n) != nullptr; }).size(), 1u);

    chooseTab(2);
    // A single frame tells the two cases apart: rows that flew in would still be far off to the
    // left.
    stage.frames(1);
    EXPECT_TRUE(panel->getIsScrolled());
    EXPECT_EQ(frameOf(1)->getPosition(), Vec2(320, 68));
}

TEST_F(GiftPanel, TheShownTabPressedAgainOnlyClicks) {
    openPanel();
    ASSERT_EQ(panel->getCurrentTab(), GIFT_SEVEN);
    std::vector<int> before = shownKeys();
    TableViewCell* cell = panel->getTable()->getCellsInUse().front();
    // Forgets earlier sounds, so the click found below comes from this press.
    SimpleAudioEngine::getInstance()->reset();
    chooseTab(3);
    EXPECT_TRUE(played(GiftMainLayer::clickEffect));
    EXPECT_EQ(shownKeys(), before);
    // A real change of tab sets this flag, as the test before shows, and the same cell object
    // below means that the table was left alone.
    EXPECT_FALSE(panel->getIsScrolled());
    EXPECT_EQ(panel->getTable()->getCellsInUse().front(), cell);
}

TEST_F(GiftPanel, TheRedPointGoesWithTheLastClaimOfItsTab) {
    account().priceNumber = Value(30);
    openPanel();
    chooseTab(0);
    EXPECT_EQ(states({6, 30, 98}), (std::map<int, std::string>{{6, claimable}, {30, claimable}, {98, waiting}}));
    ASSERT_TRUE(claim(6));
    EXPECT_EQ(stateOf(6), claimed);
    // Row 30 can still be claimed, so the red point outlives the first of the two claims.
    EXPECT_NE(panel->getTabMenu()->getChildByTag(0)->getChildByTag(GiftMainLayer::redPointTag), nullptr);
    int gold = account().gold.asInt();
    ASSERT_TRUE(claim(30));
    EXPECT_EQ(panel->getTabMenu()->getChildByTag(0)->getChildByTag(GiftMainLayer::redPointTag), nullptr);
    // Claiming does not use up the recharged sum; what has been paid out is kept in
    // totalPriceVector instead.
    EXPECT_EQ(account().priceNumber.asInt(), 30);
    EXPECT_EQ(account().diamond.asInt(), 20 + 30 + 120);
    EXPECT_EQ(account().gold.asInt(), gold);
    EXPECT_EQ(storedList("totalPriceVector"), (std::vector<std::string>{"6", "30"}));
    // The claimed button stays claimed however often it is tapped.
    claim(30);
    EXPECT_EQ(account().diamond.asInt(), 170);
}

TEST_F(GiftPanel, ASecondOpeningBuildsOneMaskAndAClosingBeforeTheTableBuildsNone) {
    openPanel();
    panel->showUI();
    stage.advance(0.6f);
    auto masks = stage.collect([](Node* n) { return dynamic_cast<MaskLayer*>(n) != nullptr; });
    EXPECT_EQ(masks.size(), 1u);
    panel->deleteMaskLayer();
    panel->showUI();
    // Short enough that the table is not built yet. The build still pending must then find the
    // panel closed and add nothing during the 0.6 seconds that follow.
    stage.advance(0.2f);
    panel->setisShow(false);
    panel->deleteMaskLayer();
    stage.advance(0.6f);
    EXPECT_EQ(panel->getTable(), nullptr);
    EXPECT_TRUE(stage.collect([](Node* n) { return dynamic_cast<TableView*>(n) != nullptr; }).empty());
}

TEST_F(GiftPanel, AnEmptyOrBrokenListShowsAnEmptyTable) {
    // The entry that is no map is skipped, while a map with nothing but a TaskID still makes a
    // row, shown as not reached.
    manager()->rewardTaskVec = {Value("not a row"), Value(ValueMap{{"TaskID", Value(500)}})};
    openPanel();
    chooseTab(1);
    EXPECT_EQ(shownKeys(), (std::vector<int>{500}));
    EXPECT_EQ(stateOf(500), notReached);
    manager()->rewardTaskVec = {};
    openPanel();
    chooseTab(1);
    EXPECT_TRUE(panel->getShownRows().empty());
}

TEST_F(GiftPanel, TheWeekdayIsThatOfTheLocalDate) {
    // Saturday 2026-03-14 at noon; an hour after the local midnight that began Sunday, still Saturday in UTC.
    EXPECT_EQ(GiftMainLayer::todyIs(), 6);
    // Sunday counts as 0 and Saturday as 6, so a weekday taken from UTC would give 6 again here.
    onDay(1, 1);
    EXPECT_EQ(GiftMainLayer::todyIs(), 0);
}

} // namespace
