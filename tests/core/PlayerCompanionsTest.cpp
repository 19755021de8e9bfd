/*
 * Checks how companions join, level up, change their attributes and come back from a save. The
 * Player methods take ids as text and answer with a display record, while the stored record sits
 * in teammatesMap under "teammate" and the id; the tests compare the two. Tests of a reload save
 * first, then restart the profile and load it, after which stored integers have become texts. An
 * id without a table row or a record gives an empty map and leaves the stored companions as they
 * were.
 */
#include "ProfileFolder.h"

#include "platform/base/Log.h"

using namespace qoru;

using PlayerCompanions = ProfileFolder;

// The numbers match row 6 of teammateTableFixture: hp 90 + 6 * 5 = 120 and specialGift 40 + 6 =
// 46. maxHp starts equal to hp, and like starts as the text "0", not as an integer.
TEST_F(PlayerCompanions, JoiningAddsARecordAndADisplayRecordFromTheTable) {
    Player& profile = start();
    profile.newGameFile();
    ValueMap shown = profile.newTeammateWithId("6");
    EXPECT_EQ(shown.at("name"), Value("裴子墨"));
    EXPECT_EQ(shown.at("specialGift"), Value(46));
    EXPECT_EQ(shown.at("hp"), Value(120));
    EXPECT_EQ(shown.at("maxHp"), Value(120));
    EXPECT_EQ(shown.at("like"), Value("0"));
    const ValueMap& stored = profile.player.teammatesMap.at("teammate6").asValueMap();
    // The name is left out of the stored record and is added from the table when the record is
    // shown, so a save does not carry it.
    EXPECT_EQ(stored.size(), 9u);
    EXPECT_FALSE(stored.count("name"));
    // The change reaches the store's memory at once, the file only with the next save.
    EXPECT_TRUE(VeyUserDefault::shared()->hasKey("teammatesMap|teammate6"));
}

TEST_F(PlayerCompanions, JoiningAgainKeepsTheRecordAndUnknownIdsChangeNothing) {
    Player& profile = start();
    profile.newGameFile();
    profile.levelUpTeammate("2");
    ValueMap before = profile.player.teammatesMap.at("teammate2").asValueMap();
    // Level 2 shows that the existing record is returned; a record made again from the table would
    // be back at level 1.
    EXPECT_EQ(profile.newTeammateWithId("2").at("level"), Value(2));
    EXPECT_EQ(profile.player.teammatesMap.at("teammate2").asValueMap(), before);

    // A copy of the whole map, so that a stray record made by one of the calls below would show.
    // Id 99 has no table row; 6 has a row but has not joined.
    ValueMap everything = profile.player.teammatesMap;
    LogCapture log;
    EXPECT_TRUE(profile.newTeammateWithId("99").empty());
    EXPECT_TRUE(profile.levelUpTeammate("6").empty());
    profile.teammateAttributeWithId("6", "hp", 5);
    EXPECT_TRUE(profile.getteammateWithId("6").empty());
    EXPECT_EQ(profile.player.teammatesMap, everything);
    EXPECT_TRUE(log.contains("companion 99 is not in the companion table"));
    EXPECT_TRUE(log.contains("cannot level up companion 6"));
    EXPECT_TRUE(log.contains("cannot change hp of companion 6"));
}

// The loss of 60 leaves companion 2 at 40 of 100 hp. The level-up sets hp to the new maximum of
// 124 and does not just add the gain of 24, which would give 64.
TEST_F(PlayerCompanions, LevelUpHealsFullyAndRaisesEveryStat) {
    Player& profile = start();
    profile.newGameFile();
    profile.teammateAttributeWithId("2", "hp", -60);
    ValueMap raised = profile.levelUpTeammate("2");
    EXPECT_EQ(raised.at("level"), Value(2));
    EXPECT_EQ(raised.at("hp"), Value(124));
    EXPECT_EQ(raised.at("maxHp"), Value(124));
    EXPECT_EQ(raised.at("attack"), Value(30));
    EXPECT_EQ(raised.at("defense"), Value(16));
    EXPECT_EQ(raised.at("crit"), Value(6));
    EXPECT_EQ(profile.player.teammatesMap.at("teammate2").asValueMap(), raised);
}

// The changes are applied in order to companion 2; the four numbers are what its record must hold
// after the last one. The name becomes part of the test's name, so it may hold just letters,
// digits and underscores.
struct AttributeCase {
    const char* name;
    std::vector<std::pair<std::string, int>> changes;
    int hp, like, attack, death;
};

// A fresh fixture is made for each case, so no case sees the changes of another.
class PlayerCompanionAttributes : public ProfileFolder, public testing::WithParamInterface<AttributeCase> {};

TEST_P(PlayerCompanionAttributes, StayWithinTheirLimits) {
    Player& profile = start();
    profile.newGameFile();
    // Set directly in the stored record, so that small changes reach the limits: attack starts at
    // 3 and like at 50, while hp keeps its 100.
    profile.player.teammatesMap["teammate2"].asValueMap()["attack"] = Value(3);
    profile.player.teammatesMap["teammate2"].asValueMap()["like"] = Value(50);
    for (const auto& [attribute, delta] : GetParam().changes)
        profile.teammateAttributeWithId("2", attribute, delta);
    const ValueMap& record = profile.player.teammatesMap.at("teammate2").asValueMap();
    EXPECT_EQ(record.at("hp").asInt(), GetParam().hp);
    EXPECT_EQ(record.at("like").asInt(), GetParam().like);
    EXPECT_EQ(record.at("attack").asInt(), GetParam().attack);
    EXPECT_EQ(record.at("death").asInt(), GetParam().death);
}

// Like goes 50, 100, then 130 cut to 120. Hp goes 100, 0, then 500 cut to the maximum of 100, and
// death returns to 0 with it. Attack 3 - 5 stops at 0 without setting death, which follows hp.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerCompanionAttributes,
    testing::Values(AttributeCase{"hpToZeroIsDown", {{"hp", -1000}}, 0, 50, 3, 1},
                    AttributeCase{"healedIsUpAgain", {{"hp", -1000}, {"hp", 50}}, 50, 50, 3, 0},
                    AttributeCase{"hpStopsAtMax", {{"hp", -1000}, {"hp", 500}}, 100, 50, 3, 0},
                    AttributeCase{"likeStopsAt120", {{"like", 50}, {"like", 30}}, 100, 120, 3, 0},
                    AttributeCase{"likeStopsAtZero", {{"like", -200}}, 100, 0, 3, 0},
                    AttributeCase{"attackStopsAtZeroLeavingDeathAlone", {{"attack", -5}}, 100, 50, 0, 0}),
    [](const testing::TestParamInfo<AttributeCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerCompanions, AfterAReloadRecordsAreTextsAndTheNextChangeWritesIntegers) {
    Player& first = start();
    first.newGameFile();
    first.teammateAttributeWithId("4", "like", 30);
    first.saveProfile();

    Player& again = restartProfile();
    again.loadProfile();
    // The integer comes back as text, so code that reads a loaded record has to convert. The next
    // change does so: "30" plus 1 is stored as the integer 31.
    EXPECT_EQ(again.getteammateWithId("4").at("like"), Value("30"));
    EXPECT_EQ(again.getteammateWithId("4").at("name"), Value("谢长风"));
    again.teammateAttributeWithId("4", "like", 1);
    EXPECT_EQ(again.player.teammatesMap.at("teammate4").asValueMap().at("like"), Value(31));
    ValueVector ids = again.getTeammatesIds();
    // The ids come in no promised order. They are compared as numbers, since as texts "10" would
    // sort before "2".
    std::sort(ids.begin(), ids.end(), [](const Value& a, const Value& b) { return a.asInt() < b.asInt(); });
    EXPECT_EQ(ids, (ValueVector{Value("2"), Value("4")}));
}

TEST_F(PlayerCompanions, EverySampleCompanionHasTheMembersTheProfileReads) {
    // Set before start(), so that the profile finds the sample assets of the source tree from its
    // first read on.
    FileUtils::getInstance()->setAssetRoot(std::string(QORU_SOURCE_DIR) + "/assets");
    Player& profile = start();
    profile.newGameFile();
    ValueMap table = FileUtils::getInstance()->getValueMapFromFile("zh-tw/data/teammate.plist");
    EXPECT_GE(table.size(), 12u);
    for (const auto& [id, row] : table) {
        ValueMap shown = profile.newTeammateWithId(id);
        for (const char* member :
             {"ID", "hp", "attack", "defense", "crit", "level", "name", "normalAttackAni", "critAttackAni", "normalFly",
              "critFly", "normalAttackmusic", "critAttackmusic", "normalFlymusic", "critFlymusic", "specialGift"})
            EXPECT_FALSE(valueAt(shown, member).isNull()) << id << " " << member;
        // The key of a row and its ID member have to agree, because companions are looked up by
        // the key but carry the ID in their record.
        EXPECT_EQ(valueAt(shown, "ID").asString(), id);
    }
}

// A profile that has not loaded its story holds the newcomer back, so that saving does not replace
// the stored companions 2 and 4 with a map of just one.
TEST_F(PlayerCompanions, OneJoiningAtTheTitleWaitsForTheStoryAndKeepsTheSavedOnes) {
    Player& first = start();
    first.newGameFile();
    ASSERT_TRUE(first.saveProfile());

    Player& atTitle = restartProfile();
    LogCapture log;
    EXPECT_EQ(atTitle.newTeammateWithId("6").at("name"), Value("裴子墨"));
    EXPECT_TRUE(log.contains("when the story is loaded"));
    EXPECT_TRUE(atTitle.newTeammateWithId("99").empty());
    ASSERT_TRUE(atTitle.saveProfile());

    Player& beforeLoad = restartProfile();
    beforeLoad.loadProfile();
    // The save made at the title still has 2 and 4 but not yet 6.
    EXPECT_FALSE(beforeLoad.getteammateWithId("2").empty());
    EXPECT_FALSE(beforeLoad.getteammateWithId("4").empty());
    EXPECT_TRUE(beforeLoad.getteammateWithId("6").empty());

    // The older profile is used again here, so the fixture has to keep it alive across a restart.
    // Loading joins the waiting companion to the two saved ones, and the profile after it finds
    // all three, with no saveProfile call in between.
    atTitle.loadProfile();
    EXPECT_EQ(atTitle.getTeammatesIds().size(), 3u);
    Player& afterLoad = restartProfile();
    afterLoad.loadProfile();
    for (const char* id : {"2", "4", "6"})
        EXPECT_FALSE(afterLoad.getteammateWithId(id).empty()) << id;
}
