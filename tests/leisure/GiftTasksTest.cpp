/*
 * Checks when a gift task counts as reached and what becomes of its row once it is claimed. The
 * table of cases changes at most one part of a new game, then makes a panel and asks it about a
 * single task id. A further test changes likes and stars under an existing panel, and the last one
 * works the opened panel by taps, following a claim through gold, save, red point and row list.
 * Order matters throughout: a panel answers from the likes and stars of its last load, so game
 * state has to be set before the panel is made.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GiftStage.h"

using namespace qoru;

namespace {

class GiftTasks : public GiftStage {
public:
    // With photos 901 and 902 the two ending lists give three matches, since 902 is found in both;
    // with 901 alone they give one. The two ending cases of task 50 rest on this difference.
    void SetUp() override {
        GiftStage::SetUp();
        // Two endings whose lists share the event 902.
        manager()->endEventMap = ValueMap{{"1", Value(ints({901, 902}))}, {"2", Value(ints({902}))}};
    }
    // Writes into the companion's existing record, so the id should be one the new game owns, 2 or
    // 4. A panel made earlier does not see the change until its next initData.
    void like(const std::string& id, int value) {
        profile().player.teammatesMap["teammate" + id].asValueMap()["like"] = Value(value);
    }
    // Puts the whole count into one record, so a panel loaded afterwards has exactly this total.
    void stars(int count) {
        ValueMap record{{"ID", Value(1)}, {"star", Value(count)}, {"unlock", Value(1)}};
        profile().setWordWithIDforDict(1, 1, record);
    }
};

struct TaskCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    int id;
    // Runs before the panel exists. It is written outside the fixture, so it is handed the fixture
    // for like and stars, along with the manager and the player it may change.
    std::function<void(GiftTasks&, GameManager*, Player&)> change;
    bool reached;
};

class GiftTaskGoals : public GiftTasks, public ::testing::WithParamInterface<TaskCase> {};

TEST_P(GiftTaskGoals, EachTaskIdHasItsOneGoal) {
    const TaskCase& c = GetParam();
    // Must come before the panel is made; otherwise the like and star cases would be judged on the
    // untouched new game.
    c.change(*this, manager(), profile());
    GiftMainLayer* gifts = GiftMainLayer::createWhithIndex();
    ASSERT_NE(gifts, nullptr);
    EXPECT_EQ(gifts->isTaskCanComplete(c.id), c.reached);
}

auto nothing = [](GiftTasks&, GameManager*, Player&) {};

// Number goals are mostly tried on both sides of their limit: 14 affiliates leave task -5 open and
// 15 reach it, likes of 59 and 60 do the same for task 13. The unlocked games are stored once as
// the number 5 and once as the text "3", so both forms have to be recognised. Ids 97 and -6 lie
// outside the table and must simply answer false.
INSTANTIATE_TEST_SUITE_P(
    Goals, GiftTaskGoals,
    ::testing::Values(
        TaskCase{"affiliates14", -5, [](GiftTasks&, GameManager* m, Player&) { m->affiliate_num = 14; }, false},
        TaskCase{"affiliates15", -5, [](GiftTasks&, GameManager* m, Player&) { m->affiliate_num = 15; }, true},
        TaskCase{"affiliatesNone", -3, nothing, false},
        TaskCase{"affiliatesOne", -3, [](GiftTasks&, GameManager* m, Player&) { m->affiliate_num = 1; }, true},
        TaskCase{"affiliatesNine", 0, [](GiftTasks&, GameManager* m, Player&) { m->affiliate_num = 9; }, false},
        TaskCase{"refererOneLetter", -4, [](GiftTasks&, GameManager* m, Player&) { m->referer = "a"; }, false},
        TaskCase{"refererTwoLetters", -4, [](GiftTasks&, GameManager* m, Player&) { m->referer = "ab"; }, true},
        // One character of two bytes in UTF-8.
        TaskCase{"refererOneWideLetter", -4, [](GiftTasks&, GameManager* m, Player&) { m->referer = "é"; }, true},
        TaskCase{"always", 1, nothing, true}, TaskCase{"companionSixMissing", 4, nothing, false},
        TaskCase{"companionSixOwned", 4, [](GiftTasks&, GameManager*, Player& p) { p.newTeammateWithId("6"); }, true},
        TaskCase{"like59", 13, [](GiftTasks& t, GameManager*, Player&) { t.like("2", 59); }, false},
        TaskCase{"like60", 13, [](GiftTasks& t, GameManager*, Player&) { t.like("2", 60); }, true},
        TaskCase{"likeNotOwned", 15, nothing, false},
        TaskCase{"like80", 54, [](GiftTasks& t, GameManager*, Player&) { t.like("2", 80); }, true},
        TaskCase{"like119", 87, [](GiftTasks& t, GameManager*, Player&) { t.like("4", 119); }, false},
        TaskCase{"like120", 87, [](GiftTasks& t, GameManager*, Player&) { t.like("4", 120); }, true},
        TaskCase{"tileTappingLocked", 24, nothing, false},
        TaskCase{"tileTappingOpen", 24,
                 [](GiftTasks&, GameManager*, Player& p) { p.forever.smallGamesUnlock.push_back(Value(5)); }, true},
        TaskCase{"tileLinkingOpen", 75,
                 [](GiftTasks&, GameManager*, Player& p) { p.forever.smallGamesUnlock.push_back(Value("3")); }, true},
        TaskCase{"level9", 28, [](GiftTasks&, GameManager*, Player& p) { p.player.level = Value(9); }, false},
        TaskCase{"level10", 28, [](GiftTasks&, GameManager*, Player& p) { p.player.level = Value(10); }, true},
        TaskCase{"stars9", 34, [](GiftTasks& t, GameManager*, Player&) { t.stars(9); }, false},
        TaskCase{"stars10", 34, [](GiftTasks& t, GameManager*, Player&) { t.stars(10); }, true},
        TaskCase{"twoClothes", 41,
                 [](GiftTasks&, GameManager*, Player& p) { p.forever.clothesArray = GiftStage::ints({27, 28}); },
                 false},
        TaskCase{"threeClothes", 41,
                 [](GiftTasks&, GameManager*, Player& p) { p.forever.clothesArray = GiftStage::ints({27, 28, 29}); },
                 true},
        TaskCase{"gifts3", 44, [](GiftTasks&, GameManager*, Player& p) { p.player.giveGiftNum = Value(3); }, true},
        TaskCase{"endingSharedCountsTwice", 50,
                 [](GiftTasks&, GameManager*, Player& p) { p.forever.photoEventArray = GiftStage::ints({901, 902}); },
                 true},
        TaskCase{"endingOnce", 50,
                 [](GiftTasks&, GameManager*, Player& p) { p.forever.photoEventArray = GiftStage::ints({901}); },
                 false},
        TaskCase{"cures1", 65, [](GiftTasks&, GameManager*, Player& p) { p.player.cureNum = Value(1); }, true},
        TaskCase{"bathHours4", 70, [](GiftTasks&, GameManager*, Player& p) { p.forever.hotSpringHours = Value(4); },
                 false},
        TaskCase{"bathHours5", 70, [](GiftTasks&, GameManager*, Player& p) { p.forever.hotSpringHours = Value(5); },
                 true},
        TaskCase{"springLevel1", 76, nothing, false},
        TaskCase{"springLevel11", 85, [](GiftTasks&, GameManager*, Player& p) { p.forever.hotSpringLevel = Value(11); },
                 true},
        TaskCase{"beyondTheTable", 97, nothing, false}, TaskCase{"belowTheTable", -6, nothing, false}),
    [](const ::testing::TestParamInfo<TaskCase>& info) { return std::string(info.param.name); });

// The panel is made first here, so its answers stay false after the changes and turn true only
// when initData reads the player again.
TEST_F(GiftTasks, LikesAndStarsAreThoseOfTheLastLoad) {
    GiftMainLayer* gifts = GiftMainLayer::createWhithIndex();
    like("2", 60);
    stars(10);
    EXPECT_FALSE(gifts->isTaskCanComplete(13));
    EXPECT_FALSE(gifts->isTaskCanComplete(34));
    gifts->initData();
    EXPECT_TRUE(gifts->isTaskCanComplete(13));
    EXPECT_TRUE(gifts->isTaskCanComplete(34));
    EXPECT_EQ(gifts->getTotalStars(), 10);
}

TEST_F(GiftTasks, AClaimedTaskKeepsItsRowUntilTheListIsBuiltAgain) {
    openPanel();
    chooseTab(GIFT_TASK);
    EXPECT_EQ(shownKeys(), (std::vector<int>{1, 2, 3, 4, 13, 28, 41, 49}));
    EXPECT_EQ(states({1, 4}), (std::map<int, std::string>{{1, claimable}, {4, notReached}}));
    int gold = account().gold.asInt();
    ASSERT_TRUE(claim(1));
    EXPECT_EQ(account().gold.asInt(), gold + 1000);
    EXPECT_EQ(stateOf(1), claimed);
    // The result is ignored on purpose: whether or not the row still has something to tap, the
    // gold must stay at one reward of 1000.
    claim(1);
    EXPECT_EQ(account().gold.asInt(), gold + 1000);
    // Read from the store, so the claim has already been saved, and just once despite the second
    // tap.
    EXPECT_EQ(storedList("completeTask"), (std::vector<std::string>{"1"}));
    // Tasks 2 and 3 can still be claimed, so the red point has to outlast the first claim.
    EXPECT_NE(panel->getTabMenu()->getChildByTag(GIFT_TASK)->getChildByTag(GiftMainLayer::redPointTag), nullptr);
    ASSERT_TRUE(claim(2));
    ASSERT_TRUE(claim(3));
    // The remaining rows are not reached in a new game, so the third claim clears the point at
    // once, without a change of tab.
    EXPECT_EQ(panel->getTabMenu()->getChildByTag(GIFT_TASK)->getChildByTag(GiftMainLayer::redPointTag), nullptr);

    // Leaving the tab and returning builds the list again, which drops the three claimed rows and
    // leaves five of the eight.
    chooseTab(GIFT_LOGIN);
    chooseTab(GIFT_TASK);
    EXPECT_EQ(shownKeys(), (std::vector<int>{4, 13, 28, 41, 49}));
}

} // namespace
