/*
 * Checks how clearing section 9 of chapter 10 settles the route kept in player.endWordNum, and
 * which section records exist afterwards. A test sets its companions and the earlier route, plays
 * section 9, whose single end step does the deciding, and then reads the profile.
 */
#include <gtest/gtest.h>

#include "SectionStage.h"

using namespace qoru;

namespace {

// Chapter 10: a common list of ten sections and the list of route 5 with two more.
class EndingRoute : public SectionStage {
protected:
    // The companion map is emptied so that just the likes a test adds can sway the route. open
    // leaves section 9 closed at unlock -1; 0 makes it playable as a first run, not a replay.
    void SetUp() override {
        SectionStage::SetUp();
        std::vector<ValueVector> common(10, ValueVector{step("end|0")});
        sections("sectionList_10_0.plist", common);
        // The keys start at 11, which the sections helper cannot write because it numbers from 1.
        ValueMap route{{"11", Value(ValueVector{step("end|0")})}, {"12", Value(ValueVector{step("end|0")})}};
        fixtures.write("zh-cn/data/sectionList_10_5.plist", propertyListText(Value(route)));
        profile().player.teammatesMap.clear();
        open(10, 10);
        setMember(10, 9, "unlock", 0);
    }
    // Clears section 9, which opens section 10 and decides the route.
    void clearNinth() {
        play(10, 9);
        stage.frames(2);
    }
};

struct RouteCase {
    const char* name;
    std::vector<std::pair<int, int>> likes;
    int routeBefore;
    int route;
};

class RouteRule : public EndingRoute, public testing::WithParamInterface<RouteCase> {};

} // namespace

TEST_P(RouteRule, TheMostLikedCompanionAboveEightyChoosesTheRoute) {
    const RouteCase& c = GetParam();
    for (auto [id, like] : c.likes)
        ownCompanion(id, like);
    profile().player.endWordNum = Value(c.routeBefore);
    clearNinth();
    EXPECT_EQ(profile().player.endWordNum.asInt(), c.route);
    EXPECT_EQ(member(10, 10, "unlock"), 0);
    // Companion 10 is gone unless the route is his own: with like 20 and route 7 he leaves, with
    // like 95 and route 10 he stays.
    EXPECT_EQ(profile().player.teammatesMap.count("teammate10") > 0, c.route == 10 && c.likes.size() > 0);
}

// Ids 2 to 14 at exactly 80: one such like chooses nothing, but thirteen together give route 15.
std::vector<std::pair<int, int>> thirteenFond() {
    std::vector<std::pair<int, int>> likes;
    for (int id = 2; id <= 14; ++id)
        likes.emplace_back(id, 80);
    return likes;
}

// In the tie at 90, companion 9 is listed first, yet 7 wins by the lower id.
INSTANTIATE_TEST_SUITE_P(Likes, RouteRule,
                         testing::Values(RouteCase{"FirstOfTheTiedById", {{9, 90}, {4, 85}, {7, 90}, {10, 20}}, 1, 7},
                                         RouteCase{"EightyIsNotEnough", {{4, 80}, {10, 60}}, 1, 1},
                                         RouteCase{"ThirteenFondOnes", thirteenFond(), 1, 15},
                                         RouteCase{"KeeperRouteStays", {{4, 99}, {10, 50}}, 5, 5},
                                         RouteCase{"CompanionTenKeepsHisRoute", {{10, 95}, {4, 90}}, 1, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndingRoute, SectionsOfTheNewRouteGetRecordsAsOpeningTheChapterMakesThem) {
    ownCompanion(4, 60);
    profile().player.endWordNum = Value(5);
    clearNinth();
    EXPECT_EQ(member(10, 10, "unlock"), 0);
    // SetUp opened ten records, so 11 and 12 can come only from the settlement of section 9.
    for (int section : {11, 12}) {
        EXPECT_EQ(member(10, section, "unlock"), -1) << section;
        EXPECT_EQ(member(10, section, "challengeNum"), 5) << section;
        EXPECT_EQ(member(10, section, "star"), 0) << section;
        EXPECT_EQ(member(10, section, "ID"), section) << section;
    }
    Player* saved = reloaded();
    EXPECT_EQ(valueAt(valueAt(saved->getBigWorldMap(10), "12").asValueMap(), "unlock").asInt(), -1);
}

TEST_F(EndingRoute, AMissingRecordOfThePlayedOrNextSectionIsMadeNotLeftPartial) {
    // Copied before the erasing, to compare the field count of the remade record with a complete
    // one.
    ValueMap world = profile().getBigWorldMap(10);
    profile().player.WorldMap10.erase("10");
    profile().player.WorldMap10.erase("9");
    profile().player.endWordNum = Value(5);
    clearNinth();
    EXPECT_EQ(member(10, 9, "unlock"), 1);
    EXPECT_EQ(member(10, 9, "challengeNum"), 4);
    EXPECT_EQ(member(10, 10, "unlock"), 0);
    EXPECT_EQ(member(10, 10, "challengeNum"), 5);
    EXPECT_EQ(record(10, 10).size(), world.at("10").asValueMap().size());
}
