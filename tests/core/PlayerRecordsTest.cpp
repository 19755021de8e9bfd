/*
 * Exercises the two halves of a profile: the account in `forever`, which is there from the start,
 * and the game record in `player`, which exists after `newGameFile()` or `loadProfile()`. The
 * tests write through one Player, then drop the shared store with `restartProfile()` and read the
 * files again through a second Player. The order matters: a save made before the game record is
 * ready must leave a stored story untouched.
 */
#include "ProfileFolder.h"

#include "platform/base/Log.h"

using namespace qoru;

using PlayerRecords = ProfileFolder;

TEST_F(PlayerRecords, FirstStartMakesANewAccountAndWritesOnlyTheSoundSwitches) {
    Player& profile = start();
    const boForever& f = profile.forever;
    EXPECT_EQ(profile.version, Value("1.1"));
    EXPECT_EQ(f.gold, Value(20000));
    EXPECT_EQ(f.diamond, Value(20));
    EXPECT_EQ(f.limitPower, Value(50));
    EXPECT_EQ(f.hotSpringLevel, Value(1));
    EXPECT_EQ(f.clothesArray, ValueVector{Value(27)});
    EXPECT_EQ(f.smallGamesTime, ValueVector(6, Value(0)));
    EXPECT_TRUE(f.bagMap.empty());
    EXPECT_FALSE(profile.isGameRecordReady());
    // The backup is plain JSON text. Its time is the fixed device time set by the fixture, and no
    // account value is in it yet although `forever` already holds its defaults.
    EXPECT_EQ(read(backupFile()), R"({"time":1700000000,"ismusic":true,"iseffect":true})");
    // Null marks a record that is not loaded; a new game sets the name to one space instead.
    EXPECT_TRUE(profile.player.name.isNull());
}

TEST_F(PlayerRecords, NewGameResetsTheGameRecordAndKeepsTheAccount) {
    Player& profile = start();
    profile.forever.gold = Value(5);
    profile.forever.bagMap["41"] = Value(3);
    profile.forever.clothesArray.push_back(Value(28));
    profile.player.name = Value("old");
    profile.player.level = Value(9);
    profile.player.lastEndID = Value(7);
    profile.openNewWordWithID(3, 2);
    // This companion must vanish: after the reset the map holds two entries, teammate2 and
    // teammate4.
    profile.newTeammateWithId("6");
    profile.newGameFile();
    // The second call shows that a reset replaces the record and does not add to it.
    profile.newGameFile();

    const boPlayer& p = profile.player;
    EXPECT_EQ(p.name, Value(" "));
    EXPECT_EQ(p.age, Value(12));
    EXPECT_EQ(p.level, Value(1));
    EXPECT_EQ(p.power, Value(50));
    EXPECT_EQ(p.clothId, Value(27));
    EXPECT_EQ(p.endWordNum, Value(1));
    EXPECT_EQ(p.lastEndID, Value(0));
    EXPECT_TRUE(profile.getWorldMapsIDs().empty());
    ASSERT_EQ(p.teammatesMap.size(), 2u);
    const ValueMap& two = valueAt(p.teammatesMap, "teammate2").asValueMap();
    // `like` and `death` are strings while the other numbers are integers, so a change of type in
    // the table reader would show here.
    EXPECT_EQ(two, (ValueMap{{"ID", Value(2)},
                             {"hp", Value(100)},
                             {"maxHp", Value(100)},
                             {"attack", Value(20)},
                             {"defense", Value(10)},
                             {"crit", Value(5)},
                             {"level", Value(1)},
                             {"like", Value("0")},
                             {"death", Value("0")}}));
    EXPECT_TRUE(p.teammatesMap.count("teammate4"));
    EXPECT_EQ(profile.forever.gold, Value(5));
    EXPECT_EQ(profile.forever.bagMap.at("41"), Value(3));
    // Cloth 27 from the first start plus the 28 added above: the account survives both resets.
    EXPECT_EQ(profile.forever.clothesArray.size(), 2u);
    EXPECT_TRUE(profile.isGameRecordReady());
}

TEST_F(PlayerRecords, AStartWithASavedGameLoadsTheAccountOnly) {
    Player& first = start();
    first.newGameFile();
    first.player.name = Value("殿下");
    first.openNewWordWithID(1, 6);
    first.forever.gold = Value(777);
    ASSERT_TRUE(first.saveProfile());

    Player& again = restartProfile();
    EXPECT_EQ(again.forever.gold, Value(777));
    // Null and not a space: the start has neither loaded the story nor begun a new one.
    EXPECT_TRUE(again.player.name.isNull());
    EXPECT_TRUE(again.getWorldMapsIDs().empty());
    again.loadProfile();
    EXPECT_EQ(again.player.name, Value("殿下"));
    EXPECT_EQ(again.getWorldMapsIDs(), ValueVector{Value(1)});
}

TEST_F(PlayerRecords, ASaveWhileTheTitleShowsKeepsTheSavedStory) {
    Player& first = start();
    first.newGameFile();
    first.player.name = Value("殿下");
    first.player.level = Value(30);
    first.openNewWordWithID(1, 6);
    first.saveProfile();

    // A payment arrives before the player continues.
    Player& title = restartProfile();
    // Goods 38 adds diamonds: 20 from the first start plus 100 gives the 120 expected below.
    title.addGoods(38, 100);
    LogCapture log;
    // The game record is still empty here. Writing it out would replace level 30 and chapter 1
    // with nothing, so the save covers the account alone and logs that.
    ASSERT_TRUE(title.saveProfile());
    EXPECT_TRUE(log.contains("account only"));

    Player& later = restartProfile();
    later.loadProfile();
    EXPECT_EQ(later.forever.diamond, Value(120));
    EXPECT_EQ(later.player.name, Value("殿下"));
    EXPECT_EQ(later.player.level, Value(30));
    EXPECT_EQ(later.getWorldMapsIDs(), ValueVector{Value(1)});
}

TEST_F(PlayerRecords, APaymentBeforeTheFirstGameIsKeptAtTheNextStart) {
    Player& first = start();
    first.addGoods(38, 60);
    first.saveProfile();
    // Without a game there must be no sign of a saved one, even though the account has been
    // written.
    EXPECT_FALSE(VeyUserDefault::shared()->loadBool("playerInfo"));

    Player& again = restartProfile();
    EXPECT_EQ(again.forever.diamond, Value(80));
}
