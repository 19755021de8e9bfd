/*
 * Runs the two album screens on a simulated stage: a test shows a scene, moves time forward by
 * seconds or frames, taps nodes by name or picture, and then reads the page, the profile or the
 * recorded Java calls. Picture lists come from the manager's eventPhotosMap and unlocks from the
 * profile's photoEventArray, and tests that change either do so before opening the screen. Waits
 * are part of what is checked, since portraits slide in, buttons appear late and sharing takes
 * frames. The parameterized suites cover grid layouts and share button states.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ScreenStage.h"
#include "platform/engine/Bitmap.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Sprite.h"
#include "platform/java/JavaHost.h"
#include "screens/PhotoAlbum.h"
#include "screens/PhotoAlbum2.h"
#include "story/EventLayer.h"
#include "ui/BoScrollview.h"

using namespace qoru;

namespace {

class Album : public ScreenStage {
protected:
    // The base stage has to stand before savedGame() runs, so each test starts from that saved
    // state and then changes what it needs.
    void SetUp() override {
        ScreenStage::SetUp();
        savedGame();
    }

    PhotoAlbum* openAlbum() {
        stage.run(PhotoAlbum::createScene());
        return screen<PhotoAlbum>("PhotoAlbum");
    }
    PhotoAlbum2* openPage(int person) {
        stage.run(PhotoAlbum2::createScene(person));
        // These 0.3 seconds pass before the caller gets the page, so the timings in the tests
        // count from after them.
        stage.advance(0.3f);
        return screen<PhotoAlbum2>("PhotoAlbum2");
    }
    // Opens the unlocked picture full size and waits for its buttons.
    PhotoAlbum2* openPicture(int person, int picture) {
        // The picture must already be in photoEventArray, or the tap opens nothing. The check
        // below is an EXPECT because a gtest ASSERT cannot be used in a function that returns a
        // value.
        PhotoAlbum2* page = openPage(person);
        EXPECT_TRUE(stage.tap(stage.findByName("picture" + std::to_string(picture))));
        stage.advance(0.6f);
        return page;
    }
    // Gives the first Label among the portrait's children, or an empty text when there is none.
    // The cell must have a child named "portrait".
    static std::string countText(TableViewCell* cell) {
        for (Node* node : cell->getChildByName("portrait")->getChildren())
            if (auto* label = dynamic_cast<Label*>(node))
                return label->getString();
        return "";
    }
    // The flag sits on the manager and not on the page, so it can outlast the screen that set it.
    bool reviewing() { return manager()->getIsReview(); }
    // Holds a reference to cells a test requests directly from tableCellAtIndex, so they stay
    // alive while their children are read.
    std::vector<RefPtr<TableViewCell>> cells;
};

TEST_F(Album, ListsPersonsAscendingFromTheTopWithTheirUnlockedCounts) {
    ValueVector six;
    for (int id = 701; id <= 706; ++id)
        six.push_back(Value(id));
    // The ids mix numbers and strings on purpose, and person 1 has an empty list but must still
    // get a row.
    manager()->eventPhotosMap =
        ValueMap{{"3", Value(six)}, {"1", Value(ValueVector{})}, {"2", Value(ValueVector{Value("7"), Value(8)})}};
    // Matches must work across types: the string "8" unlocks the number 8, giving person 2 a count
    // of 1/2, while 701 and "702" give person 3 a count of 2/6.
    profile().forever.photoEventArray = ValueVector{Value(701), Value("702"), Value("8")};
    PhotoAlbum* album = openAlbum();
    ASSERT_NE(album, nullptr);
    // The list runs downwards because index 0 is the bottom row; person 1 at index 2 therefore
    // ends up on top.
    EXPECT_EQ(album->getPersonList(), (std::vector<int>{3, 2, 1}));
    TableView* table = album->getTable();
    ASSERT_EQ(album->numberOfCellsInTableView(table), 3);
    // Cell 0 lies at the bottom: from the top the rows read 1, 2, 3.
    std::vector<std::string> fromTheTop;
    for (ssize_t idx = 2; idx >= 0; --idx) {
        cells.emplace_back(album->tableCellAtIndex(table, idx));
        fromTheTop.push_back(std::to_string(cells.back()->getTag()) + " " + countText(cells.back().get()));
    }
    EXPECT_EQ(fromTheTop, (std::vector<std::string>{"1 0/0", "2 1/2", "3 2/6"}));
}

TEST_F(Album, PortraitsSlideInUntilTheListIsScrolled) {
    PhotoAlbum* album = openAlbum();
    ASSERT_NE(album, nullptr);
    ASSERT_EQ(album->getPersonList().size(), 3u);
    Node* top = album->getTable()->cellAtIndex(2)->getChildByName("portrait");
    Node* bottom = album->getTable()->cellAtIndex(0)->getChildByName("portrait");
    // Both portraits start left of the 640 wide stage, the top one at -96 and the bottom one at
    // -160, and both end at its middle, 320.
    EXPECT_FLOAT_EQ(top->getPositionX(), -640 * 0.15f);
    EXPECT_FLOAT_EQ(bottom->getPositionX(), -640 * 0.25f);
    stage.advance(0.34f);
    EXPECT_FLOAT_EQ(top->getPositionX(), 320) << "the top row arrives first";
    EXPECT_NE(bottom->getPositionX(), 320) << "the lower rows are still on their way";
    // At 0.44 seconds in total the lowest row has arrived too, which ends the slide.
    stage.advance(0.1f);
    EXPECT_FLOAT_EQ(bottom->getPositionX(), 320);

    EXPECT_FALSE(album->getIsScrolled());
    stage.drag(Vec2(320, 500), Vec2(320, 560));
    EXPECT_TRUE(album->getIsScrolled());
    // A cell requested after the drag must skip the slide. Otherwise rows coming into view during
    // scrolling would start off screen.
    cells.emplace_back(album->tableCellAtIndex(album->getTable(), 1));
    EXPECT_FLOAT_EQ(cells.back()->getChildByName("portrait")->getPositionX(), 320) << "now in place at once";
}

TEST_F(Album, ARowOpensThePersonsPageWhoseBackReturnsAndTheListsBackGoesToTheTitle) {
    openAlbum();
    // One second is well past the slide-in, so the row is at rest when it is tapped.
    stage.advance(1.0f);
    ASSERT_TRUE(stage.tapPicture("portrait/arttrait_4_1.png"));
    // The scene change is not expected within the tap itself; two frames are allowed before the
    // running scene is read.
    stage.frames(2);
    EXPECT_EQ(running()->getName(), "PhotoAlbum2");
    EXPECT_TRUE(stage.findByName("picture363"));
    ASSERT_TRUE(stage.tap(stage.findByName("back")));
    stage.frames(2);
    EXPECT_EQ(running()->getName(), "PhotoAlbum");
    ASSERT_TRUE(stage.tap(stage.findByName("back")));
    stage.frames(2);
    EXPECT_EQ(running()->getName(), "StartGame");
    EXPECT_TRUE(played(18));
}

struct GridCase {
    // At least 4, because the test looks up the fourth picture to find the second row.
    int pictures;
    // Content height is 192 for each started row of three: 4 pictures make 2 rows and 384, 13 make
    // 5 rows and 960.
    float height;
    // The short grid is lifted by 342 so that it hangs from the top; the tall one stays at 0 and
    // shows its bottom rows first.
    float offsetY;
    // The first row lies 80 below the content's top: 384 - 80 = 304 and 960 - 80 = 880.
    float firstRowY;
};

class AlbumGrid : public Album, public testing::WithParamInterface<GridCase> {};

TEST_P(AlbumGrid, ThreeToARowAShortGridFromItsTopATallOneFromItsBottom) {
    ValueVector ids;
    for (int i = 0; i < GetParam().pictures; ++i)
        ids.push_back(Value(900 + i));
    manager()->eventPhotosMap["9"] = Value(ids);
    PhotoAlbum2* page = openPage(9);
    ASSERT_NE(page, nullptr);
    EXPECT_FLOAT_EQ(page->getGridView()->getContentSize().height, GetParam().height);
    EXPECT_EQ(page->getGridView()->getContentOffset(), Vec2(0, GetParam().offsetY));
    Node* first = stage.findByName("picture900");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPosition(), Vec2(128, GetParam().firstRowY));
    Node* fourth = stage.findByName("picture903");
    ASSERT_NE(fourth, nullptr);
    // Same x as the first picture and 180 lower, so the fourth picture begins a new row.
    EXPECT_EQ(fourth->getPosition(), Vec2(128, GetParam().firstRowY - 180));
}

INSTANTIATE_TEST_SUITE_P(Counts, AlbumGrid, testing::Values(GridCase{4, 384, 342, 304}, GridCase{13, 960, 0, 880}));

// The sample frame of a thumbnail fits the rows, so the first row shows whole below the grid's top edge.
TEST_F(Album, TheFirstRowOfASamplePageShowsWhole) {
    PhotoAlbum2* page = openPage(2);
    ASSERT_NE(page, nullptr);
    BoScrollview* grid = page->getGridView();
    // The visible part of the grid in world coordinates. It uses the view size, as the content
    // size would also count rows scrolled out of sight.
    Rect window(grid->convertToWorldSpace(Vec2::ZERO), grid->getViewSize());
    for (const char* name : {"picture364", "picture365", "picture361"}) {
        Node* item = stage.findByName(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(Stage::holds(window, Stage::boxOf(item))) << name;
    }
}

TEST_F(Album, ALockedPictureOnlySaysSo) {
    PhotoAlbum2* page = openPage(2);
    ASSERT_NE(page, nullptr);
    // Nothing was unlocked for this test, so 361 is still locked and the tap may only bring up the
    // message.
    ASSERT_TRUE(stage.tap(stage.findByName("picture361")));
    stage.frames(1);
    EXPECT_TRUE(stage.showsText("您还未解锁此张CG哦"));
    EXPECT_EQ(page->getOverlay(), nullptr);
    EXPECT_EQ(page->getBigPhotoID(), 0);
}

struct ButtonCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    bool canShare;
    bool shared;
    bool shareShown;
    // The badge marks a picture not shared yet and needs the share button: it shows with canShare
    // true and shared false, and goes once the id is in sharedCGIDVec.
    bool badge;
};

class BigPhotoButtons : public Album, public testing::WithParamInterface<ButtonCase> {};

TEST_P(BigPhotoButtons, ShowHalfASecondAfterThePictureOpens) {
    java("c2d_canSharePic", GetParam().canShare);
    if (GetParam().shared)
        profile().forever.sharedCGIDVec.push_back(Value("361"));
    profile().forever.photoEventArray.push_back(Value("361"));
    PhotoAlbum2* page = openPage(2);
    ASSERT_TRUE(stage.tap(stage.findByName("picture361")));
    // The two waits straddle the half second: at 0.4 the picture does not count as big yet, at 0.6
    // it does and its buttons exist.
    stage.advance(0.4f);
    EXPECT_FALSE(page->getisBig());
    EXPECT_EQ(stage.findByName("replay"), nullptr);
    stage.advance(0.2f);
    EXPECT_TRUE(page->getisBig());
    EXPECT_EQ(page->getBigPhotoID(), 361);
    EXPECT_NE(stage.findByName("replay"), nullptr);
    EXPECT_EQ(stage.findByName("share") != nullptr, GetParam().shareShown);
    EXPECT_EQ(stage.findByName("shareBadge") != nullptr, GetParam().badge);
}

INSTANTIATE_TEST_SUITE_P(Switches, BigPhotoButtons,
                         testing::Values(ButtonCase{"ShareOff", false, false, false, false},
                                         ButtonCase{"NotSharedYet", true, false, true, true},
                                         ButtonCase{"SharedBefore", true, true, true, false}),
                         [](const testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

TEST_F(Album, TouchingThePictureClosesItOnlyOnceItsButtonsShow) {
    profile().forever.photoEventArray.push_back(Value(361));
    PhotoAlbum2* page = openPage(2);
    ASSERT_TRUE(stage.tap(stage.findByName("picture361")));
    // At 0.35 seconds the picture can be hit but its buttons are not there, so this tap must have
    // no effect.
    stage.advance(0.35f);
    ASSERT_TRUE(stage.tap(stage.findByName("photo")));
    // Long enough for a wrongly started closing to finish, which takes at most 0.4 seconds below,
    // and for the buttons to appear.
    stage.advance(0.5f);
    ASSERT_NE(page->getOverlay(), nullptr) << "too early: it stays";
    ASSERT_TRUE(stage.tap(stage.findByName("photo")));
    // The buttons go at once with the tap, while the overlay itself needs the following wait to
    // disappear.
    EXPECT_EQ(stage.findByName("replay"), nullptr);
    stage.advance(0.4f);
    EXPECT_EQ(page->getOverlay(), nullptr);
    // The grid answers again.
    ASSERT_TRUE(stage.tap(stage.findByName("picture364")));
    stage.frames(1);
    EXPECT_TRUE(stage.showsText("您还未解锁此张CG哦"));
}

TEST_F(Album, ShareWritesThePictureAndThenHandsItToTheJavaSide) {
    java("c2d_canSharePic", true);
    profile().forever.photoEventArray.push_back(Value(361));
    openPicture(2, 361);
    ASSERT_TRUE(stage.tap(stage.findByName("share")));
    // The id is stored during the tap, but the Java call waits until the picture file is written,
    // within two frames.
    EXPECT_EQ(manager()->getSharedCGID(), 361);
    EXPECT_EQ(javaCalls("c2d_sharepic"), 0) << "the file first";
    stage.frames(2);
    ASSERT_EQ(javaCalls("c2d_sharepic"), 1);
    std::vector<JavaCall> calls = JavaHost::shared().calls();
    EXPECT_EQ(calls.back().argument, 361);

    std::ifstream file(FileUtils::getInstance()->getWritablePath() + "screenShot.png", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::optional<Bitmap> shot = decodePng(bytes.str());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(shot->height, 960);
    std::optional<Bitmap> source = decodePicture(FileUtils::getInstance()->getStringFromFile("cg/cg_361.jpg"));
    ASSERT_TRUE(source);
    Color4B shown = shot->pixelAt(20, 20), drawn = source->pixelAt(20, 20);
    // The three channel differences are summed and may reach 12, for instance 4 each, because the
    // picture has been drawn and encoded again since it was decoded from the JPEG.
    EXPECT_LE(std::abs(shown.r - drawn.r) + std::abs(shown.g - drawn.g) + std::abs(shown.b - drawn.b), 12);
    EXPECT_EQ(shown.a, 255);
}

TEST_F(Album, APictureThatCannotBeWrittenIsNotShared) {
    java("c2d_canSharePic", true);
    profile().forever.photoEventArray.push_back(Value(361));
    openPicture(2, 361);
    // The folder does not exist, so writing fails. Three frames are one more than a successful
    // share needs, so a late call would be caught.
    FileUtils::getInstance()->setWritablePath(folder.path() + "/missing/folder");
    ASSERT_TRUE(stage.tap(stage.findByName("share")));
    stage.frames(3);
    EXPECT_EQ(javaCalls("c2d_sharepic"), 0);
}

TEST_F(Album, AReportedShareIsWorthAThousandGold) {
    PhotoAlbum2* page = openPage(2);
    ASSERT_NE(page, nullptr);
    int gold = profile().forever.gold.asInt();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("shareSuccess");
    stage.frames(1);
    EXPECT_EQ(profile().forever.gold.asInt(), gold + 1000);
    EXPECT_TRUE(stage.showsText("分享成功获得1000金币奖励"));
    // The page leaves the stage before the singletons are purged. The next profile() then has to
    // load from the store, which shows that the gold was saved and not just changed in memory.
    stage.run(Scene::create());
    GameManager::purgeGameManager();
    VeyUserDefault::purgeShared();
    EXPECT_EQ(profile().forever.gold.asInt(), gold + 1000);
}

TEST_F(Album, ReplayPlaysThePicturesEventWithoutItsRewards) {
    profile().forever.photoEventArray.push_back(Value(361));
    int gold = profile().forever.gold.asInt();
    PhotoAlbum2* page = openPicture(2, 361);
    ASSERT_TRUE(stage.tap(stage.findByName("replay")));
    stage.frames(1);
    EXPECT_TRUE(reviewing());
    auto events = stage.collect([](Node* node) { return dynamic_cast<EventLayer*>(node) != nullptr; });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(static_cast<EventLayer*>(events.front())->geteventId(), 361);
    EXPECT_EQ(events.front()->getParent(), page);
    EXPECT_EQ(events.front()->getLocalZOrder(), 100);
    // Each round taps the dialogue on and gives it a second. The limit of ten keeps an event that
    // does not end from hanging the test; the check after the loop then fails.
    for (int i = 0; i < 10 && !stage.collect([](Node* n) { return dynamic_cast<EventLayer*>(n) != nullptr; }).empty();
         ++i) {
        stage.tapPicture("portrait/dialog_bg_2.png");
        stage.advance(1.0f);
    }
    EXPECT_TRUE(stage.collect([](Node* n) { return dynamic_cast<EventLayer*>(n) != nullptr; }).empty());
    EXPECT_FALSE(reviewing());
    EXPECT_EQ(profile().forever.gold.asInt(), gold) << "the event's 100 gold are not paid again";
    EXPECT_NE(page->getOverlay(), nullptr) << "the picture is still open";
}

TEST_F(Album, LeavingDuringAReplayEndsTheReplay) {
    profile().forever.photoEventArray.push_back(Value(361));
    openPicture(2, 361);
    ASSERT_TRUE(stage.tap(stage.findByName("replay")));
    stage.frames(1);
    ASSERT_TRUE(reviewing());
    // The scene is replaced while the event still runs, so the review flag must be cleared by
    // leaving and not just by the event's normal end.
    stage.run(Scene::create());
    stage.frames(1);
    EXPECT_FALSE(reviewing()) << "later events keep their rewards";
}

TEST_F(Album, APictureWithoutAnEventIsNoReplay) {
    // Picture 369 has no event script.
    manager()->eventPhotosMap["4"] = Value(ValueVector{Value(369), Value(363)});
    profile().forever.photoEventArray.push_back(Value(369));
    openPicture(4, 369);
    // The button is there even without a script. With no event to finish and clear it, the review
    // flag must not be left set.
    ASSERT_TRUE(stage.tap(stage.findByName("replay")));
    stage.frames(1);
    EXPECT_FALSE(reviewing());
}

} // namespace
