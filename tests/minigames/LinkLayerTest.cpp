/*
 * Tests the tile-linking game by writing small layout files, dealing from them and tapping pairs
 * of tiles. A layout has to be written before the play is created, because the deal reads it;
 * cells are then addressed by column and row, counted from 1 at the top left. The tests cover
 * which paths join a pair, the combo count, the clock, and the two endings: practice pays into the
 * account and shows a pop-up, while a story step pays nothing and goes on until its board is
 * cleared. The rest is about poor input: a missing picture, broken files and layouts that cannot
 * be cleared.
 */
#include <filesystem>

#include "MinigameStage.h"
#include "minigames/LinkItem.h"
#include "minigames/LinkLayer.h"
#include "minigames/SmallGameRewardLayer.h"
#include "platform/base/Log.h"

using namespace qoru;

namespace {

// One layout of a layout file: rows of the 4 by 6 block from the top, "." for an empty cell.
std::string layoutEntry(const std::vector<std::string>& rows, int combo, int time) {
    // Each cell becomes one string element, row after row. An empty cell still writes an empty
    // element, since a cell's place on the board follows from its position in the list.
    std::string letters;
    for (const std::string& row : rows)
        for (char letter : row)
            letters += std::string("\t\t\t<string>") + (letter == '.' ? "" : std::string(1, letter)) + "</string>\n";
    return "\t<dict>\n\t\t<key>chessArray</key>\n\t\t<array>\n" + letters +
           "\t\t</array>\n\t\t<key>combo</key><integer>" + std::to_string(combo) +
           "</integer>\n\t\t<key>time</key><integer>" + std::to_string(time) + "</integer>\n\t</dict>\n";
}

// A layout file of the test's own, of the layouts in order.
std::string layoutsFile(const std::vector<std::string>& entries) {
    // The layouts sit in one outer array, and their order counts: the log names a layout by its
    // number in it.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
    for (const std::string& entry : entries)
        text += entry;
    return text + "</array>\n</plist>\n";
}

std::string layoutFile(const std::vector<std::string>& rows, int combo, int time) {
    return layoutsFile({layoutEntry(rows, combo, time)});
}

// The packed assets without one file, as links to everything else in a folder of the test's own.
void linkAssetsWithout(const std::filesystem::path& from, const std::filesystem::path& into,
                       const std::filesystem::path& left) {
    // Makes missing parent folders as well, so the target need not exist beforehand.
    std::filesystem::create_directories(into);
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from)) {
        std::filesystem::path name = entry.path().filename();
        // Only a path of one part names the file to leave out. For link/llk_bg.png the folder link
        // matches the first part but has more behind it, so the walk goes into it with llk_bg.png
        // left to find; there the picture is skipped and its neighbours are linked.
        if (name == *left.begin() && std::next(left.begin()) == left.end())
            continue;
        if (name == *left.begin())
            linkAssetsWithout(entry.path(), into / name, left.lexically_relative(*left.begin()));
        else
            std::filesystem::create_symlink(entry.path(), into / name);
    }
}

class LinkLayerTest : public MinigameStage {
protected:
    void SetUp() override {
        // Comes first, so that the base fixture is set up before its table is changed.
        MinigameStage::SetUp();
        // Plays deal at once, without an opening event.
        tableRow(3)["firstEvent"] = Value(0);
        // Cleared along with the first event, since a game that is already marked opens with its
        // start event instead.
        tableRow(3)["startEvent"] = Value(0);
    }
    // Writes a file with this one layout, so the deal has no choice. It takes effect only for
    // plays created afterwards. The combo window and the time are in seconds.
    void layout(const std::vector<std::string>& rows, int combo = 3, int time = 60) {
        files.write("link/LinkLook.plist", layoutFile(rows, combo, time));
    }
    LinkLayer* practice() {
        stage.run(LinkLayer::createScene(false));
        // Passes the short pause between the deal and the first tap. The clock runs meanwhile, so
        // this time counts against the layout's seconds.
        stage.advance(0.6f);
        return stage.find<LinkLayer>();
    }
    // Tiles are found by their name, "{column,row}". A cell that is empty gives null.
    LinkItem* tile(int column, int row) {
        return dynamic_cast<LinkItem*>(
            stage.findByName("{" + std::to_string(column) + "," + std::to_string(row) + "}"));
    }
    // False for a missing or disabled tile as well as for a failed tap. Joined with &&, the second
    // tap of a pair is tried only if the first one worked.
    bool tapTile(int column, int row) {
        LinkItem* item = tile(column, row);
        return item && item->isEnabled() && stage.tap(item);
    }
    // A cell holds the kind of its tile, and 0 means that it is empty.
    bool live(LinkLayer* game, int column, int row) { return game->transWithVec2(Vec2(column, row)) != 0; }
};

// Two taps and whether the pair went, on boards made for each rule.
struct PairCase {
    const char* name;
    std::vector<std::string> rows;
    // Columns run from 1 to 4 and rows from 1 to 6. Row 0 and column 0 belong to the empty ring
    // around the block, where paths may run but no tile lies.
    int firstColumn, firstRow, secondColumn, secondRow;
    bool removed;
};

class LinkPaths : public LinkLayerTest, public testing::WithParamInterface<PairCase> {};

TEST_P(LinkPaths, RemoveAPairOnlyAlongAPathOfAtMostTwoTurns) {
    const PairCase& pair = GetParam();
    layout(pair.rows);
    LinkLayer* game = practice();
    // The first tap selects the tile; the second looks for a path between the two.
    ASSERT_TRUE(tapTile(pair.firstColumn, pair.firstRow));
    ASSERT_TRUE(tapTile(pair.secondColumn, pair.secondRow));
    // Both cells are checked, because a pair goes together or not at all.
    EXPECT_EQ(!live(game, pair.firstColumn, pair.firstRow), pair.removed);
    EXPECT_EQ(!live(game, pair.secondColumn, pair.secondRow), pair.removed);
    if (pair.removed)
        EXPECT_EQ(game->getSelectedOrder(), -1);
    else
        EXPECT_EQ(game->getSelectedOrder(), tile(pair.secondColumn, pair.secondRow)->getMapOrder())
            << "the second tile becomes the selected one";
}

// The b tiles are the pair in five of the boards. In the ring cases the path leaves the block, for
// instance up from (1,1) to row 0, along it and down to (4,1), which is two turns. With one turn
// it runs right along the empty first row and down to (4,2). The walled-in tiles at (2,2) and
// (3,5) have neighbours on each side, so no path even starts. The last case taps b and then c,
// which are different kinds.
INSTANTIATE_TEST_SUITE_P(
    Boards, LinkPaths,
    testing::Values(
        PairCase{"Adjacent", {"bbcd", "efgh", "ijkc", "defg", "hijk", "cdef"}, 1, 1, 2, 1, true},
        PairCase{"ThroughTheRingAboveTheTopRow", {"bcdb", "efgh", "ijkc", "defg", "hijk", "cdef"}, 1, 1, 4, 1, true},
        PairCase{"OneTurnThroughAnEmptyCorner", {"b...", "cdeb", "fghi", "jkcd", "efgh", "ijkc"}, 1, 1, 4, 2, true},
        PairCase{"TwoTurnsThroughTheLeftRing", {"bcde", "fghi", "jkcd", "efgh", "ijkc", "bdef"}, 1, 1, 1, 6, true},
        PairCase{"WalledInNeedsMoreTurns", {"cdef", "gbhi", "jkcd", "efgh", "ijbk", "cdef"}, 2, 2, 3, 5, false},
        PairCase{"OtherKindMovesTheSelection", {"bcde", "fghi", "jkcd", "efgh", "ijkc", "bdef"}, 1, 1, 2, 1, false}),
    [](const testing::TestParamInfo<PairCase>& info) { return info.param.name; });

TEST_F(LinkLayerTest, TappingTheSelectedTileAgainChangesNothing) {
    layout({"bbcd", "efgh", "ijkc", "defg", "hijk", "cdef"});
    LinkLayer* game = practice();
    ASSERT_TRUE(tapTile(1, 1));
    int selected = game->getSelectedOrder();
    // The same tile would match itself in kind, so a second tap must neither remove it nor drop
    // the selection.
    ASSERT_TRUE(tapTile(1, 1));
    EXPECT_EQ(game->getSelectedOrder(), selected);
    EXPECT_TRUE(live(game, 1, 1));
}

TEST_F(LinkLayerTest, LettersMapToKindsAndOthersToEmptyCells) {
    EXPECT_EQ(LinkLayer::whichNum("a"), 0);
    EXPECT_EQ(LinkLayer::whichNum("b"), 1);
    EXPECT_EQ(LinkLayer::whichNum("j"), 9);
    EXPECT_EQ(LinkLayer::whichNum("k"), 10);
    // Letters outside b to k give 0, the value of an empty cell, and so does text longer than one
    // letter. The letter a ends up there as well, so it never makes a tile.
    EXPECT_EQ(LinkLayer::whichNum("z"), 0);
    EXPECT_EQ(LinkLayer::whichNum("bb"), 0);
    // j is kind 9 and makes the only tile; z turns into an empty cell, just like a dot.
    layout({"jz..", "....", "....", "....", "....", "...."});
    LinkLayer* game = practice();
    EXPECT_EQ(game->transWithVec2(Vec2(1, 1)), 9);
    EXPECT_EQ(game->getLiveItems().size(), 1u);
    EXPECT_TRUE(game->checkNull(Vec2(2, 1)));
}

TEST_F(LinkLayerTest, AChainWithinTheComboWindowCountsAndShowsItsBadge) {
    layout({"bbcc", "ddee", "ff..", "....", "....", "...."}, 3);
    LinkLayer* game = practice();
    // The first removal only arms the combo. The count starts with the next removal inside the
    // window, which is why it is still 0.
    ASSERT_TRUE(tapTile(1, 1) && tapTile(2, 1));
    EXPECT_TRUE(game->isComboArmed());
    EXPECT_EQ(game->getComboNum(), 0);
    // Two seconds are inside the window of three, so the next pair makes the count 1.
    stage.advance(2);
    ASSERT_TRUE(tapTile(3, 1) && tapTile(4, 1));
    EXPECT_EQ(game->getComboNum(), 1);
    EXPECT_NE(stage.findByName("combo"), nullptr);
    EXPECT_TRUE(played(38));

    stage.advance(3);
    ASSERT_TRUE(tapTile(1, 2) && tapTile(2, 2));
    EXPECT_EQ(game->getComboNum(), 0) << "three ticks later the chain had run out";
    EXPECT_TRUE(game->isComboArmed()) << "the removal only arms it again";
}

// The badge stands on the removed tile, the count at its right edge: on the last column the sample's badge
// and a one-digit count still lie on the board.
TEST_F(LinkLayerTest, AComboBadgeOnTheLastColumnStaysOnTheBoardWithItsCount) {
    // The pairs below the first row are never touched here; they keep the board from being cleared
    // while the badge is checked.
    layout({"bbcc", "ddee", "ff..", "....", "....", "...."}, 3);
    LinkLayer* game = practice();
    ASSERT_TRUE(tapTile(1, 1) && tapTile(2, 1));
    stage.advance(1);
    ASSERT_TRUE(tapTile(3, 1) && tapTile(4, 1));
    stage.advance(0.35f);
    Node* badge = stage.findByName("combo");
    ASSERT_NE(badge, nullptr);
    // Badge and count are measured separately against the board, because the count sits at the
    // badge's edge and could stick out by itself.
    Rect board = Stage::boxOf(game->getBoard());
    EXPECT_TRUE(Stage::holds(board, Stage::boxOf(badge)));
    ASSERT_EQ(badge->getChildrenCount(), 1u);
    EXPECT_TRUE(Stage::holds(board, Stage::boxOf(badge->getChildren().front())));
}

TEST_F(LinkLayerTest, AClearedPracticeBoardPaysTimeAndComboAndIsSavedBeforeThePopUp) {
    setGold(0);
    layout({"bbcc", "....", "....", "....", "....", "...."}, 3, 30);
    practice();
    ASSERT_TRUE(tapTile(1, 1) && tapTile(2, 1));
    // With the 0.6 s of practice() this makes 2.6 s, two full ticks of the clock, so 28 of the 30
    // seconds are left.
    stage.advance(2);
    // Draws the bonus, counted from goods 12: 6 gives 18. It is queued before the tap that clears
    // the board, since that tap ends the play and pays.
    Random::shared().queue({6});
    ASSERT_TRUE(tapTile(3, 1) && tapTile(4, 1));
    // 28 seconds left and one combo: 1000 + 2800 + 100.
    boForever account = saved();
    EXPECT_EQ(account.gold.asInt(), 3900);
    EXPECT_EQ(valueAt(account.bagMap, "18").asInt(), 1);
    SmallGameRewardLayer* popUp = stage.find<SmallGameRewardLayer>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getLocalZOrder(), 5);
    EXPECT_TRUE(stage.showsText(":3900"));
    EXPECT_TRUE(played(19));
}

TEST_F(LinkLayerTest, APracticeTimeOutLosesNothing) {
    setGold(100);
    // One b and one c can never be paired, so this board can only run out of time, here after 3
    // seconds.
    layout({"bc..", "....", "....", "....", "....", "...."}, 3, 3);
    LinkLayer* game = practice();
    stage.advance(3);
    EXPECT_EQ(game->getTimeLeft(), 0);
    ASSERT_NE(stage.find<SmallGameRewardLayer>(), nullptr);
    EXPECT_NE(stage.findByPicture("w_lose.png"), nullptr);
    // The lose picture appears, but without the line about lost gold that a lost bet in the dice
    // game shows.
    EXPECT_FALSE(stage.showsText("损失了"));
    EXPECT_EQ(profile().forever.gold.asInt(), 100);
}

TEST_F(LinkLayerTest, StoryTimeOutPlaysEvent500AndDealsAgainUntilTheBoardIsCleared) {
    // Gives the time-out event a short script of its own, written before the clock runs out, so
    // that playEvents can take it to its end.
    script(LinkLayer::timeOutEvent,
           {"1,in,0,0,,1,left|0.5,left,0", "2,say,0,0,1,时间到了。,,", "3,out,0,0,left,left|0.5", "4,fin,0,0"});
    // Puts back an opening event, which SetUp had cleared for the other tests.
    tableRow(3)["firstEvent"] = Value(303);
    layout({"bb..", "....", "....", "....", "....", "...."}, 3, 2);
    setGold(100);
    // Gives the save file the 100 gold that the last check expects to find unchanged.
    profile().saveProfile();
    SectionHost* host = sectionOnStage();
    host->addChild(LinkLayer::create(true), 100);
    stage.frames(1);
    ASSERT_NE(event(), nullptr) << "a story step plays its opening event";
    EXPECT_EQ(event()->geteventId(), 303);
    EXPECT_TRUE(VeyClass::containsValueVector(profile().forever.smallGamesEvents, Value(3)))
        << "tile linking is marked as soon as its first event is queued";
    EXPECT_EQ(stage.find<LinkLayer>()->getBoard(), nullptr) << "no board while the event plays";
    ASSERT_TRUE(playEvents());
    LinkLayer* game = stage.find<LinkLayer>();
    Sprite* firstBoard = game->getBoard();
    ASSERT_NE(firstBoard, nullptr);

    SimpleAudioEngine::getInstance()->reset();
    // Just past the layout's 2 seconds. The section has heard nothing yet, since running out of
    // time does not end a story step.
    stage.advance(2.05f);
    EXPECT_EQ(host->heard, 0);
    ASSERT_NE(event(), nullptr);
    EXPECT_EQ(event()->geteventId(), LinkLayer::timeOutEvent);
    EXPECT_EQ(event()->getLocalZOrder(), 10);
    // Longer than the board's own time, to show that the deal waits for the end of the event and
    // not for the clock.
    stage.advance(3);
    EXPECT_EQ(game->getBoard(), firstBoard) << "the old board stays while event 500 plays";
    ASSERT_TRUE(playEvents());
    EXPECT_NE(game->getBoard(), firstBoard) << "the end of event 500 deals a new board";
    EXPECT_EQ(game->getTimeLeft(), game->getTotalTime());
    EXPECT_EQ(manager()->getGameAudio()->getCurrentMusic(), LinkLayer::music);

    // The new board needs the same pause before its first tap as the one in practice().
    stage.advance(0.6f);
    ASSERT_TRUE(tapTile(1, 1) && tapTile(2, 1));
    // Clearing the board tells the section at once, without a pop-up to confirm, and the layer
    // takes itself off the stage.
    stage.frames(2);
    EXPECT_EQ(host->heard, 1);
    EXPECT_EQ(stage.find<LinkLayer>(), nullptr);
    EXPECT_EQ(stage.find<SmallGameRewardLayer>(), nullptr);
    EXPECT_EQ(saved().gold.asInt(), 100);
}

// Without the board picture the board takes the screen's size: every tile of a full layout lies on the
// screen and a pair can be tapped away, and the missing picture is logged.
TEST_F(LinkLayerTest, WithoutItsPictureTheBoardTakesTheScreenAndKeepsEveryTileOnIt) {
    TestFolder assets;
    linkAssetsWithout(packedAssets(), assets.path() + "/assets", "link/llk_bg.png");
    // Has to be set before the play is created, because the board looks for its picture when it is
    // dealt.
    FileUtils::getInstance()->setAssetRoot(assets.path() + "/assets");
    // A full block of 24 tiles, so that the corners and edges are tested too. The two b in the
    // bottom row are the pair tapped below.
    layout({"bbcc", "ddee", "ffgg", "hhii", "jjkk", "bbcc"});
    // Created before the play, so that it catches what the deal logs.
    LogCapture logs;
    LinkLayer* game = practice();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(logs.contains("link/llk_bg.png"));
    Size screen = Director::getInstance()->getVisibleSize();
    EXPECT_EQ(game->getBoard()->getContentSize(), screen);
    Rect onScreen(Vec2::ZERO, screen);
    ASSERT_EQ(game->getLiveItems().size(), 24u);
    for (LinkItem* item : game->getLiveItems())
        EXPECT_TRUE(Stage::holds(onScreen, Stage::boxOf(item))) << item->getName();
    // Taps the screen at the tile's centre instead of the tile itself, so the pair goes only if a
    // finger can really reach it.
    stage.tap(Stage::centreOf(tile(1, 6)));
    stage.tap(Stage::centreOf(tile(2, 6)));
    EXPECT_FALSE(live(game, 1, 6));
    EXPECT_FALSE(live(game, 2, 6));
    EXPECT_EQ(game->getLiveItems().size(), 22u);
}

// Broken layout files still deal a board.
struct BrokenLayout {
    const char* name;
    std::string file;
    // Tiles on the dealt board. 24 is a full block, the fallback when the file gives no layout at
    // all.
    size_t tiles;
    int time;
};

class LinkLayouts : public LinkLayerTest, public testing::WithParamInterface<BrokenLayout> {};

TEST_P(LinkLayouts, ReadWithDefaults) {
    // Written as raw text, because the layout helpers could only make well-formed files.
    files.write("link/LinkLook.plist", GetParam().file);
    LinkLayer* game = practice();
    ASSERT_NE(game->getBoard(), nullptr);
    EXPECT_EQ(game->getLiveItems().size(), GetParam().tiles);
    EXPECT_EQ(game->getTotalTime(), GetParam().time);
}

// Without any usable layout the game deals a full board with the default time. A layout that is
// merely short keeps its three cells and leaves the rest empty; only its missing time is filled
// in.
INSTANTIATE_TEST_SUITE_P(
    Files, LinkLayouts,
    testing::Values(BrokenLayout{"NotAPropertyList", "garbage", 24, LinkLayer::defaultTime},
                    BrokenLayout{"NoLayout", "<plist version=\"1.0\"><array/></plist>", 24, LinkLayer::defaultTime},
                    BrokenLayout{
                        "ShortWithoutTime",
                        "<plist version=\"1.0\"><array><dict><key>chessArray</key><array>"
                        "<string>b</string><string>b</string><string>c</string></array></dict></array></plist>",
                        3, LinkLayer::defaultTime}),
    [](const testing::TestParamInfo<BrokenLayout>& info) { return info.param.name; });

// A deal never draws a layout that cannot be cleared while the file holds one that can.
struct DealCase {
    const char* name;
    // Rows of each layout: "bb" alone clears (2 tiles), "bbc" cannot (3 tiles), "bbcc" clears (4 tiles).
    std::vector<std::vector<std::string>> layouts;
    // Counts among the layouts that can be cleared, not among those in the file. In the second
    // case 1 means clearsWithFour, although the file has cannotClear at that index.
    int draw;
    // The layouts differ in their number of tiles, so this tells which one was dealt.
    size_t tiles;
    // Part of the expected log line. Layouts are numbered from 1 there, so the one at index 0 is
    // "layout 1".
    const char* logged;
};

class LinkDeals : public LinkLayerTest, public testing::WithParamInterface<DealCase> {};

TEST_P(LinkDeals, SkipLayoutsWithAnOddKind) {
    const DealCase& c = GetParam();
    std::vector<std::string> entries;
    for (const std::vector<std::string>& rows : c.layouts)
        entries.push_back(layoutEntry(rows, 3, 60));
    files.write("link/LinkLook.plist", layoutsFile(entries));
    LogCapture logs;
    // Queued before practice(), since the draw is made during the deal.
    Random::shared().queue({c.draw});
    LinkLayer* game = practice();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->getBoard(), nullptr);
    EXPECT_EQ(game->getLiveItems().size(), c.tiles);
    EXPECT_TRUE(logs.contains(c.logged)) << c.logged;
}

const std::vector<std::string> clearsWithTwo{"bb..", "....", "....", "....", "....", "...."};
// The single c has no partner. When this is the only layout it is dealt all the same, with a line
// in the log.
const std::vector<std::string> cannotClear{"bbc.", "....", "....", "....", "....", "...."};
const std::vector<std::string> clearsWithFour{"bbcc", "....", "....", "....", "....", "...."};

// An odd layout is logged even when another one is dealt in its place, so the first two cases
// check both the log and the board.
INSTANTIATE_TEST_SUITE_P(
    Files, LinkDeals,
    testing::Values(DealCase{"OddOneFirst", {cannotClear, clearsWithTwo}, 0, 2, "layout 1"},
                    DealCase{
                        "DrawAmongTheClearableOnly", {clearsWithTwo, cannotClear, clearsWithFour}, 1, 4, "layout 2"},
                    DealCase{"OnlyOddOnesStillDeal", {cannotClear}, 0, 3, "the board cannot be cleared"}),
    [](const testing::TestParamInfo<DealCase>& info) { return info.param.name; });

TEST_F(LinkLayerTest, OddKindsNamesTheKindsLeftWithoutAPartner) {
    // Builds the map a layout would have after reading, so the check needs neither a file nor a
    // play.
    auto layoutOf = [](const std::string& letters) {
        ValueVector cells;
        for (char letter : letters)
            cells.push_back(Value(std::string(1, letter)));
        return ValueMap{{"chessArray", Value(cells)}};
    };
    EXPECT_TRUE(LinkLayer::oddKinds(layoutOf("bbccddeeffgghhiijjkkbbcc")).empty());
    // Turning the last c into a d leaves three of each, so both kinds, 2 and 3, are odd.
    EXPECT_EQ(LinkLayer::oddKinds(layoutOf("bbccddeeffgghhiijjkkbbcd")), (std::vector<int>{2, 3}));
    // With the last cell empty only c is odd, at three tiles. If the dot counted as a kind there
    // would be two.
    EXPECT_TRUE(LinkLayer::oddKinds(layoutOf("bbccddeeffgghhiijjkkbbc.")).size() == 1u) << "an empty cell is no kind";
}

} // namespace
