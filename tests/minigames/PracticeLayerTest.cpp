/*
 * Checks the practice menu against the account: which games are unlocked and in what order, which
 * mark a button carries, and what a tap charges. A test typically sets up the profile in memory,
 * builds the menu, taps a button and then reads the running scene, the profile or the save file.
 * The menu is built again after a change of profile or clock before its marks are read. Games on
 * the menu have ids 2 to 6, and a game's day stamp sits in smallGamesTime at its id minus one.
 */
#include "MinigameStage.h"
#include "minigames/DiceGame.h"
#include "minigames/PracticeLayer.h"
#include "minigames/SmallGames.h"
#include "platform/base/Log.h"

using namespace qoru;

namespace {

class PracticeLayerTest : public MinigameStage {
protected:
    // The menu on the stage, its buttons slid in.
    PracticeLayer* menu() {
        stage.run(PracticeLayer::createScene());
        // Covers the half second the buttons wait and the slide after it; before that they are
        // still left of the screen, where a tap would miss them.
        stage.advance(1.5f);
        return stage.find<PracticeLayer>();
    }
    // Adds to the games already unlocked, in memory only, so call it before menu() for the buttons
    // to show it.
    void unlock(std::initializer_list<int> games) {
        for (int game : games)
            profile().forever.smallGamesUnlock.push_back(Value(game));
    }
    bool tapGame(int gameId) { return stage.tapPicture("game_btn_" + std::to_string(gameId) + ".png"); }
    Sprite* button(int gameId) {
        return static_cast<Sprite*>(stage.findByName("game_btn_" + std::to_string(gameId) + ".png"));
    }
    // False also when the button itself is absent, so a missing row fails the check instead of
    // dereferencing null.
    bool marked(int gameId, const std::string& mark) {
        Sprite* shown = button(gameId);
        return shown && shown->getChildByName(mark) != nullptr;
    }
    // The midnight that began the device's current day, in seconds. It is kept in 64 bits because
    // dates after January 2038 do not fit in 32.
    int64_t today() { return VeyClass::getTodayTime(); }

    // Plays the dice game on today's free play, then pays for the next play until the next midnight.
    void playFreeOnceThenPayUntilMidnight() {
        unlock({2, 3});
        // Even a free play of the dice needs 100 gold, so the purse has to cover both plays.
        setGold(1000);
        setDiamonds(5);
        menu();
        ASSERT_TRUE(tapGame(2));
        stage.frames(1);
        ASSERT_NE(stage.find<DiceGame>(), nullptr);
        EXPECT_TRUE(stage.find<DiceGame>()->isFreeRoll());
        // saved() reads the store again from its file, so a stamp set only in memory would fail
        // here. Index 1 belongs to game 2.
        EXPECT_EQ(saved().smallGamesTime[1].asInt64(), today()) << "the day's stamp is saved";

        menu();
        EXPECT_TRUE(marked(2, "mark_jingshi_s.png"));
        EXPECT_TRUE(stage.showsText("5"));
        // Stamps are kept per game: playing game 2 leaves the free play of game 3 untouched.
        EXPECT_TRUE(marked(3, "mark_free.png"));
        ASSERT_TRUE(tapGame(2));
        stage.frames(1);
        ASSERT_NE(stage.find<DiceGame>(), nullptr);
        EXPECT_FALSE(stage.find<DiceGame>()->isFreeRoll());
        // The price is 5 and the balance was 5, so exactly enough is accepted and leaves 0.
        EXPECT_EQ(saved().diamond.asInt(), 0) << "the price may take the last diamond";

        int64_t midnight = today();
        // The last second of the day still asks for the price, and the next one brings the free
        // play back. What counts is the calendar day, not 24 hours since the play: in the 2040
        // test the play is at noon and the free one returns 12 hours later.
        setDeviceTime(midnight + 86400 - 1);
        menu();
        EXPECT_TRUE(marked(2, "mark_jingshi_s.png")) << "still the same day";
        setDeviceTime(midnight + 86400);
        menu();
        EXPECT_TRUE(marked(2, "mark_free.png")) << "the next calendar day";
    }
};

// Events seen, in the game record or the album, and the list they give from the top.
struct UnlockCase {
    const char* name;
    std::vector<int> events;
    std::vector<int> pictures;
    // The ids from the top of the menu down, unlocked and locked together, so it has five entries
    // in each case.
    std::vector<int> order;
};

class MenuOrders : public PracticeLayerTest, public testing::WithParamInterface<UnlockCase> {};

TEST_P(MenuOrders, ListUnlockedGamesAscendingAboveLockedOnesDescending) {
    for (int id : GetParam().events)
        profile().player.EventArray.push_back(Value(id));
    // The album keeps its ids as strings, while the game record above keeps them as numbers.
    for (int id : GetParam().pictures)
        profile().forever.photoEventArray.push_back(Value(std::to_string(id)));
    PracticeLayer* practice = menu();
    EXPECT_EQ(practice->getGameList(), GetParam().order);
    // No case sets a day stamp, so an unlocked game must show the free mark, and a locked one must
    // be gray without it.
    for (int id = 2; id <= 6; ++id) {
        bool unlocked = practice->isUnlocked(id);
        EXPECT_EQ(button(id)->isGray(), !unlocked) << id;
        EXPECT_EQ(marked(id, "mark_free.png"), unlocked) << id;
    }
}

// In the last case games 3 and 4 are unlocked and lead in rising order; the locked rest follows as
// 6, 5, 2. The case name becomes part of the test name, so it must be unique and contain no
// spaces.
INSTANTIATE_TEST_SUITE_P(Progress, MenuOrders,
                         testing::Values(UnlockCase{"NewAccount", {}, {}, {6, 5, 4, 3, 2}},
                                         UnlockCase{"DiceBySeeingEvent210", {210}, {}, {2, 6, 5, 4, 3}},
                                         UnlockCase{"SecondEventsAndTheAlbum", {10420, 10713}, {506}, {3, 4, 6, 5, 2}}),
                         [](const testing::TestParamInfo<UnlockCase>& info) { return info.param.name; });

TEST_F(PracticeLayerTest, ALockedGameShowsItsLockMessage) {
    menu();
    // A gray button still takes the tap; it answers with a message and leaves the menu running.
    ASSERT_TRUE(tapGame(2));
    EXPECT_TRUE(stage.showsText("完成第一章第一节后开启"));
    EXPECT_EQ(runningName(), "PracticeLayer");
}

TEST_F(PracticeLayerTest, TheFirstPlayOfADayIsFreeAndLaterOnesCostTheirPriceUntilMidnight) {
    playFreeOnceThenPayUntilMidnight();
}

TEST_F(PracticeLayerTest, In2040TheFreePlayStillComesOnceADay) {
    // 2040-03-14 12:00 at UTC+8: its midnight lies beyond the 32-bit range of seconds.
    setDeviceTime(2215310400);
    // The stamp is above 2147483647, the largest signed 32-bit value, so it must come through
    // saving and loading as a 64-bit number.
    playFreeOnceThenPayUntilMidnight();
}

TEST_F(PracticeLayerTest, AStampTakenAtMidnightIsFreeAgainFromTheNextDay) {
    unlock({3});
    int64_t midnight = today();
    // The stamp is stored as text here and as an int in other tests; the menu has to understand
    // both.
    profile().forever.smallGamesTime[2] = Value(std::to_string(midnight));
    menu();
    EXPECT_TRUE(marked(3, "mark_jingshi_s.png"));
    setDeviceTime(now + 86400);
    menu();
    EXPECT_TRUE(marked(3, "mark_free.png"));
}

TEST_F(PracticeLayerTest, TheDayAfterASpringForwardNightIsANewDayToo) {
    ASSERT_TRUE(setTimeZoneByName("Europe/Berlin"));
    // Noon of 29 March 2026, the day the clocks went forward: its midnight is only 23 hours before the next.
    setDeviceTime(1774778400);
    unlock({3});
    profile().forever.smallGamesTime[2] = Value(static_cast<int>(today()));
    menu();
    EXPECT_TRUE(marked(3, "mark_jingshi_s.png"));
    // The two midnights are 82800 seconds apart, so a rule that waited for day stamps to differ by
    // 86400 would still ask for the price.
    setDeviceTime(1774778400 + 86400);
    menu();
    EXPECT_TRUE(marked(3, "mark_free.png"));
}

TEST_F(PracticeLayerTest, TooFewDiamondsOrTooLittleGoldForTheDiceChargeNothing) {
    unlock({2, 3});
    // One gold short of the 100 the dice needs, with plenty of diamonds, so that gold alone can be
    // the reason for a refusal.
    setGold(99);
    setDiamonds(20);
    profile().saveProfile();
    menu();
    ASSERT_TRUE(tapGame(2));
    EXPECT_TRUE(showsPrompt(0)) << "the free play needs 100 gold too";
    // A refused play must not use up the day's free one, so the stamp stays 0.
    EXPECT_EQ(saved().smallGamesTime[1].asInt(), 0);

    // Today's stamps turn the next taps on both games into paid plays.
    profile().forever.smallGamesTime[1] = Value(static_cast<int>(today()));
    profile().forever.smallGamesTime[2] = Value(static_cast<int>(today()));
    menu();
    ASSERT_TRUE(tapGame(2));
    EXPECT_TRUE(showsPrompt(0));
    EXPECT_EQ(profile().forever.diamond.asInt(), 20);

    // Now the diamonds fall short, which brings up prompt kind 1, where missing gold gave kind 0.
    setDiamonds(4);
    menu();
    ASSERT_TRUE(tapGame(3));
    EXPECT_TRUE(showsPrompt(1));
    EXPECT_EQ(profile().forever.diamond.asInt(), 4);
    EXPECT_EQ(runningName(), "PracticeLayer");
}

// A play is charged only once its scene is made: a game that has none (the treatment plays from the hub,
// not as a practice play) takes neither the day's free play nor a diamond, and nothing is saved.
struct UnmadePlayCase {
    const char* name;
    bool freePlay;
};

class UnmadePlay : public PracticeLayerTest, public testing::WithParamInterface<UnmadePlayCase> {};

TEST_P(UnmadePlay, ChargesNothing) {
    setGold(1000);
    setDiamonds(10);
    profile().saveProfile();
    PracticeLayer* practice = menu();
    ASSERT_NE(practice, nullptr);
    // Ten diamonds are in the file and nine only in memory. Any save during the play would write
    // the nine, so finding ten in the file afterwards proves that there was none.
    setDiamonds(9);
    LogCapture logs;
    if (GetParam().freePlay)
        SmallGames::startFreePlay(practice, SmallGames::treatId);
    else
        SmallGames::startPaidPlay(practice, SmallGames::treatId, 3);
    // Gives the director time to change scenes, so that a game wrongly started would show up in
    // the next check.
    stage.frames(2);
    EXPECT_EQ(runningName(), "PracticeLayer");
    EXPECT_EQ(profile().forever.diamond.asInt(), 9);
    EXPECT_EQ(SmallGames::freePlayStamp(&profile(), SmallGames::treatId), 0);
    EXPECT_TRUE(logs.contains("no game 1"));
    boForever file = saved();
    EXPECT_EQ(file.diamond.asInt(), 10) << "nothing was saved";
    // Both forms mean no stamp: a list never filled, or a first slot still at 0.
    EXPECT_TRUE(file.smallGamesTime.empty() || file.smallGamesTime[0].asInt() == 0);
}

INSTANTIATE_TEST_SUITE_P(Plays, UnmadePlay,
                         testing::Values(UnmadePlayCase{"Free", true}, UnmadePlayCase{"Paid", false}),
                         [](const testing::TestParamInfo<UnmadePlayCase>& info) { return info.param.name; });

TEST_F(PracticeLayerTest, AShortStampListAndAMissingPriceAreReadWithDefaults) {
    unlock({3, 6});
    profile().forever.smallGamesTime.clear();
    // tableRow() returns a reference into the table the manager holds, so this removes the price
    // for the game as well.
    tableRow(6).erase("diamond");
    setDiamonds(10);
    menu();
    EXPECT_TRUE(marked(3, "mark_free.png"));
    ASSERT_TRUE(tapGame(3));
    EXPECT_EQ(runningName(), "LinkLayer");
    // The list was empty, so the play had to lengthen it to six slots before stamping slot 2. The
    // size is asserted first because the next line indexes into it.
    ASSERT_EQ(saved().smallGamesTime.size(), 6u);
    EXPECT_EQ(saved().smallGamesTime[2].asInt(), today());

    // Slot 5 exists because the play of game 3 lengthened the list. Stamping it makes the tap on
    // game 6 a paid play, which takes all 10 diamonds.
    profile().forever.smallGamesTime[5] = Value(static_cast<int>(today()));
    menu();
    ASSERT_TRUE(tapGame(6));
    EXPECT_EQ(runningName(), "FlopGameLayer");
    EXPECT_EQ(saved().diamond.asInt(), 0) << "the again price stands in for the missing one";
}

TEST_F(PracticeLayerTest, ButtonsSlideInUntilThePlayerScrolls) {
    unlock({2});
    // Does not go through menu(), which would run past the slide this test watches.
    stage.run(PracticeLayer::createScene());
    PracticeLayer* practice = stage.find<PracticeLayer>();
    EXPECT_FALSE(practice->getIsScrolled()) << "building the table is no scroll";
    EXPECT_LT(button(2)->getPositionX(), 0);
    stage.advance(0.4f);
    EXPECT_LT(button(2)->getPositionX(), 0) << "the buttons wait half a second";
    stage.advance(1.0f);
    EXPECT_FLOAT_EQ(button(2)->getPositionX(), 320);
    Vec2 shown = Stage::centreOf(button(2));
    EXPECT_FLOAT_EQ(shown.x, 320);
    EXPECT_FLOAT_EQ(shown.y, 960 - 104 - 144 + 68) << "the top row hangs under the top edge";

    Vec2 middle = Stage::centreOf(practice->getTable());
    stage.drag(middle, middle + Vec2(0, 80));
    EXPECT_TRUE(practice->getIsScrolled());
    // No time passes between the reload and the check, so a row that started its slide again would
    // still be off to the left.
    practice->getTable()->reloadData();
    EXPECT_FLOAT_EQ(button(2)->getPositionX(), 320) << "rows built later appear in place";
}

TEST_F(PracticeLayerTest, BackReturnsToTheHub) {
    menu();
    ASSERT_TRUE(stage.tapPicture("btn_back_m.png"));
    EXPECT_EQ(runningName(), "MainLayer");
}

} // namespace
