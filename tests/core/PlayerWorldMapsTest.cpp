/*
 * Checks how the game record keeps chapters, their stages and the story events already seen.
 * Opening a chapter builds its stages from a count and from the table of single-attempt stages,
 * and later writes replace one stage at a time. Events are kept in lists under a "chapter-section"
 * key, which must work the same before and after a save, although the ids change type on the way.
 */
#include "ProfileFolder.h"

using namespace qoru;

using PlayerWorldMaps = ProfileFolder;

TEST_F(PlayerWorldMaps, OpeningTheFirstChapterMakesItsStages) {
    Player& profile = start();
    profile.newGameFile();
    profile.openNewWordWithID(1, 6);
    EXPECT_EQ(profile.getWorldMapsIDs(), ValueVector{Value(1)});
    ValueMap world = profile.getBigWorldMap(1);
    ASSERT_EQ(world.size(), 6u);
    for (int section = 1; section <= 6; ++section) {
        const ValueMap& stage = world.at(std::to_string(section)).asValueMap();
        // The first stage starts with unlock 0 and the others with -1. Stage 6 gets one attempt in
        // place of five because the fixture's table lists map 1, section 6.
        EXPECT_EQ(stage, (ValueMap{{"ID", Value(section)},
                                   {"unlock", Value(section == 1 ? 0 : -1)},
                                   {"star", Value(0)},
                                   {"timeLine", Value(0)},
                                   {"challengeNum", Value(section == 6 ? 1 : 5)}}))
            << section;
    }
}

TEST_F(PlayerWorldMaps, ChaptersOutsideOneToTenAreIgnored) {
    Player& profile = start();
    profile.newGameFile();
    profile.openNewWordWithID(11, 3);
    profile.openNewWordWithID(0, 3);
    profile.setWordWithIDforDict(11, 1, ValueMap{{"ID", Value(1)}});
    EXPECT_TRUE(profile.getBigWorldMap(0).empty());
    EXPECT_TRUE(profile.getBigWorldMap(11).empty());
    // Chapter 4 is in range but was not opened, so it reads as empty as well.
    EXPECT_TRUE(profile.getBigWorldMap(4).empty());
    EXPECT_TRUE(profile.getWorldMapsIDs().empty());
    // A count of zero makes no stages even for a valid chapter.
    profile.openNewWordWithID(4, 0);
    EXPECT_TRUE(profile.getBigWorldMap(4).empty());
}

TEST_F(PlayerWorldMaps, ReopeningResetsOnlyTheFirstStages) {
    Player& profile = start();
    profile.newGameFile();
    profile.openNewWordWithID(2, 5);
    for (int section = 1; section <= 5; ++section)
        profile.setWordWithIDforDict(2, section, ValueMap{{"ID", Value(section)}, {"star", Value(3)}});
    // Opening with 3 rewrites stages 1 to 3 and leaves 4 and 5 with their three stars; the chapter
    // id is not listed twice.
    profile.openNewWordWithID(2, 3);
    ValueMap world = profile.getBigWorldMap(2);
    EXPECT_EQ(world.at("3").asValueMap().at("star"), Value(0));
    EXPECT_EQ(world.at("4").asValueMap().at("star"), Value(3));
    EXPECT_EQ(world.at("5").asValueMap().at("star"), Value(3));
    EXPECT_EQ(profile.getWorldMapsIDs(), ValueVector{Value(2)});
}

TEST_F(PlayerWorldMaps, SeenEventsAreKeptOnceAndStillFoundAfterAReload) {
    Player& first = start();
    first.newGameFile();
    first.addEventIDToChapter(1, 2, 17);
    first.addEventIDToChapter(1, 2, 17);
    first.addEventIDToChapter(1, 2, 18);
    EXPECT_EQ(first.getEventIDsByChapterID(1, 2), (ValueVector{Value(17), Value(18)}));
    // Reading is not free of effect: asking for an unknown key leaves an empty list under "3-1",
    // and that entry is saved too.
    EXPECT_TRUE(first.getEventIDsByChapterID(3, 1).empty());
    EXPECT_TRUE(first.player.EventMap.count("3-1"));
    first.saveProfile();

    Player& again = restartProfile();
    again.loadProfile();
    // The loaded ids are strings while the new one is an integer. The duplicate check must match
    // 17 with "17", or the list would grow after each reload.
    again.addEventIDToChapter(1, 2, 17);
    EXPECT_EQ(again.getEventIDsByChapterID(1, 2), (ValueVector{Value("17"), Value("18")}));
    EXPECT_TRUE(again.player.EventMap.count("3-1"));
}
