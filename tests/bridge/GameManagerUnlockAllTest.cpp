/*
 * Checks GuangDianBomb, which opens the listed story sections and grants packs, companions,
 * clothes, pictures and small games in one go. Short section lists are written as extra assets, so
 * that the number of sections shows which list was read. Most tests start from a player with some
 * progress who has been saved and loaded again, and compare both the live profile and a copy read
 * from the save. Account goods are granted at once, while the story part needs a loaded story and
 * otherwise waits for loadProfile.
 */
#include "BridgeGame.h"

using namespace qoru;

namespace {

// A section list whose stages are the given numbers, each a story step and the end.
std::string sectionList(const std::vector<int>& stages) {
    // Stage 3, for example, becomes the key 3 with the steps "story|1003" and "end|0".
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (int stage : stages)
        text += "<key>" + std::to_string(stage) + "</key><array><string>story|" + std::to_string(1000 + stage) +
                "</string><string>end|0</string></array>\n";
    return text + "</dict>\n</plist>\n";
}

class UnlockAll : public BridgeGame {
protected:
    void SetUp() override {
        BridgeGame::SetUp();
        // Chapter 1 gets two lists of different length, four sections here and three in the plain
        // one, so a result of four shows that this one was used.
        extraAssets.write("zh-cn/data/sectionList_1_iap3.plist", sectionList({1, 2, 3, 4}));
        extraAssets.write("zh-cn/data/sectionList_1.plist", sectionList({1, 2, 3}));
        extraAssets.write("zh-cn/data/sectionList_2.plist", sectionList({1, 2}));
        // Chapter 10 is put together from a common list and one per route. Sections 1 and 2 with
        // route 2's 2 and 3 laid over them make three; route 5's list would make six.
        extraAssets.write("zh-cn/data/sectionList_10_0.plist", sectionList({1, 2}));
        extraAssets.write("zh-cn/data/sectionList_10_2.plist", sectionList({2, 3}));
        extraAssets.write("zh-cn/data/sectionList_10_5.plist", sectionList({1, 2, 3, 4, 5, 6}));
    }

    // A player in the middle of chapter 1 on ending route 5, saved and read back as a later start reads it.
    Player& playerWithProgress() {
        Player& player = newGame();
        // Opens the chapter's records before the progress is written into them. Section 3 is left
        // alone and reads -1, still locked, after loading.
        player.openNewWordWithID(1, 3);
        record(player, 1, 1) = ValueMap{{"ID", Value(1)},
                                        {"unlock", Value(1)},
                                        {"star", Value(3)},
                                        {"challengeNum", Value(2)},
                                        {"timeLine", Value(1773400000)}};
        record(player, 1, 2)["unlock"] = Value(1);
        record(player, 1, 2)["star"] = Value(1);
        // Starts on route 5, so that the change to route 2 made by the unlocking can be seen.
        player.player.endWordNum = Value(5);
        // Stored as a number here, but read back from the save as the text "15".
        player.forever.IAPValueVector = {Value(15)};
        player.saveProfile();
        // Both singletons must go, so that profile() belongs to a new manager and reads the file.
        // The reference held above is not used after this point; the new profile is returned.
        GameManager::purgeGameManager();
        VeyUserDefault::purgeShared();
        profile().loadProfile();
        return profile();
    }

    // Gives a reference into the live profile, so callers write straight into it. Any chapter
    // other than 1 and 2 leads to chapter 10's map.
    static ValueMap& record(Player& player, int chapter, int section) {
        ValueMap* map = chapter == 1   ? &player.player.WorldMap1
                        : chapter == 2 ? &player.player.WorldMap2
                                       : &player.player.WorldMap10;
        return (*map)[std::to_string(section)].asValueMap();
    }

    // Collects one field over a chapter's sections in numeric order. It counts from 1 to the map's
    // size, so it relies on sections being numbered without gaps.
    static std::vector<int> field(Player& player, int chapter, const char* name) {
        std::vector<int> values;
        ValueMap map = player.getBigWorldMap(chapter);
        for (size_t section = 1; section <= map.size(); ++section)
            values.push_back(valueAt(valueAt(map, std::to_string(section)).asValueMap(), name).asInt());
        return values;
    }
};

TEST_F(UnlockAll, OpensEveryListedSectionAndKeepsTheProgressMade) {
    Player& player = playerWithProgress();
    manager()->GuangDianBomb();

    // The same checks run on the live profile and on one read from the save, which shows that the
    // unlocking also saves.
    for (Player* seen : {&player, &reopen()}) {
        // Chapter 1 reads its "_iap3" list: four sections.
        EXPECT_EQ(field(*seen, 1, "unlock"), (std::vector<int>{1, 1, 0, 0}));
        EXPECT_EQ(field(*seen, 1, "star"), (std::vector<int>{3, 1, 0, 0}));
        // The used-up attempts of section 1 stay at 2; the sections without such a count get 5.
        EXPECT_EQ(field(*seen, 1, "challengeNum"), (std::vector<int>{2, 5, 5, 5}));
        EXPECT_EQ(field(*seen, 1, "timeLine"), (std::vector<int>{1773400000, 0, 0, 0}));
        EXPECT_EQ(field(*seen, 2, "unlock"), (std::vector<int>{0, 0}));
        EXPECT_EQ(field(*seen, 3, "unlock"), (std::vector<int>{0}));
        // Chapter 10 is its common list with route 2's laid over it.
        EXPECT_EQ(field(*seen, 10, "unlock"), (std::vector<int>{0, 0, 0}));
        // The route has moved from 5 to 2, which is also why route 2's list applies above.
        EXPECT_EQ(seen->player.endWordNum.asInt(), 2);
        // Chapters without a list in the assets stay empty and do not receive made-up sections.
        for (int chapter = 4; chapter <= 9; ++chapter)
            EXPECT_TRUE(seen->getBigWorldMap(chapter).empty()) << chapter;
        for (int id = 6; id <= 14; ++id)
            EXPECT_FALSE(seen->getteammateWithId(std::to_string(id)).empty()) << id;
        // A companion owned before the unlocking is still there.
        EXPECT_FALSE(seen->getteammateWithId("2").empty());
    }
}

TEST_F(UnlockAll, RunTwiceGivesTheGoodsAgainAndRecordsEachPackAndGameOnce) {
    Player& player = playerWithProgress();
    manager()->GuangDianBomb();
    // Bag counts after the first run, to tell a second grant from a single one.
    std::map<std::string, int> once = counts(player.forever.bagMap);
    manager()->GuangDianBomb();

    // Pack 15 is held as text since the reload, yet it is recognised as owned and not added again
    // as a number.
    EXPECT_EQ(player.forever.IAPValueVector, (ValueVector{Value("15"), Value(11), Value(16), Value(19), Value(20)}));
    for (int game = 2; game <= 6; ++game)
        EXPECT_EQ(occurrences(player.forever.smallGamesUnlock, game), 1) << game;
    // Goods in the bag are counted, so the second run takes each of these from 1 to 2, whereas the
    // lists checked below hold an id once.
    for (const char* id : {"33", "42", "56", "58", "72", "73", "74", "76", "78"}) {
        EXPECT_EQ(once[id], 1) << id;
        EXPECT_EQ(counts(player.forever.bagMap)[id], 2) << id;
    }
    for (int cloth : {27, 28, 29, 30, 31, 32, 65, 66, 68})
        EXPECT_EQ(occurrences(player.forever.clothesArray, cloth), 1) << cloth;
    for (int picture : {361, 362, 363, 364, 365, 366, 367, 368})
        EXPECT_EQ(occurrences(player.forever.photoEventArray, picture), 1) << picture;
    EXPECT_EQ(field(player, 1, "star"), (std::vector<int>{3, 1, 0, 0}));
}

TEST_F(UnlockAll, ThroughItsGiftCodeItSavesAndPostsNothing) {
    Player& player = playerWithProgress();
    // Type 18 is the code for the unlocking. The call only queues it; the next frame carries it
    // out.
    JavaNatives::egg(18, 0);
    stage.frames(1);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(field(player, 2, "unlock"), (std::vector<int>{0, 0}));
    EXPECT_EQ(field(reopen(), 2, "unlock"), (std::vector<int>{0, 0}));
}

TEST_F(UnlockAll, BeforeTheStoryIsLoadedItGrantsTheAccountAndOpensTheStoryWhenItLoads) {
    playerWithProgress();
    // Purged again without loading the profile, so the manager has the account but no story yet.
    GameManager::purgeGameManager();
    VeyUserDefault::purgeShared();
    LogCapture log;
    manager()->GuangDianBomb();

    EXPECT_TRUE(log.contains("the story is not loaded"));
    Player& saved = reopen();
    EXPECT_EQ(occurrences(saved.forever.IAPValueVector, 19), 1);
    // The unlocking has not touched the story: section 3 is still locked at -1, and no fourth
    // section has been added.
    EXPECT_EQ(field(saved, 1, "unlock"), (std::vector<int>{1, 1, -1}));
    // The copy was loaded from the save, and chapter 2 is missing there too, so the waiting
    // unlocking is not part of what was saved.
    EXPECT_TRUE(saved.getBigWorldMap(2).empty());
    EXPECT_EQ(saved.player.endWordNum.asInt(), 5);
    EXPECT_TRUE(saved.getteammateWithId("8").empty());

    // Loading the story into the live profile carries out the waiting unlocking and saves it, as
    // the copy opened next shows.
    profile().loadProfile();
    Player& opened = reopen();
    EXPECT_EQ(field(opened, 1, "unlock"), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(field(opened, 1, "star"), (std::vector<int>{3, 1, 0, 0}));
    EXPECT_EQ(field(opened, 2, "unlock"), (std::vector<int>{0, 0}));
    EXPECT_EQ(opened.player.endWordNum.asInt(), 2);
    for (const char* id : {"2", "4", "8", "14"})
        EXPECT_FALSE(opened.getteammateWithId(id).empty()) << id;
}

} // namespace
