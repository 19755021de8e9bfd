/*
 * Opens the title screen on a test stage, taps its pictures and presses its keys, then reads the
 * outcome from the running scene, the profile, the save file, the audio engine and the Java host.
 * Cases put the saved game, the stored flags and the Java answers in place before the title is
 * shown, because the title acts on them as it opens. Profile, manager, store and sprite frame
 * cache are shared state, so a second visit within a case sees what the first one left behind.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ScreenStage.h"
#include "core/GameAudio.h"
#include "core/VeyClass.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "screens/MainLayer.h"
#include "screens/StartGame.h"
#include "story/EventLayer.h"
#include "ui/PopUpLayer.h"

using namespace qoru;

namespace {

class Title : public ScreenStage {
protected:
    // Each call runs a new title scene in place of the old one, so calling it twice in a test
    // counts as two visits.
    StartGame* showTitle(bool animated = false) {
        stage.run(StartGame::createScene(animated));
        return screen<StartGame>("StartGame");
    }
    Vec2 origin() { return VeyClass::shared()->getOriginPoint(); }
};

TEST_F(Title, FirstLaunchOffersOnlyANewGameAtTheContinuePlaceAndStartsItWithoutAsking) {
    manager()->rewardTaskVec = {};
    profile().forever.completeTask = {Value(3)};
    showTitle();
    std::vector<std::string> buttons = stage.tappables();
    ASSERT_EQ(buttons, std::vector<std::string>{"start_btn_1.png"});
    EXPECT_EQ(Stage::centreOf(stage.findByName("newGame")), origin() + Vec2(362, 344));
    EXPECT_EQ(stage.findByName("thankYouGift"), nullptr);

    ASSERT_TRUE(stage.tapPicture("start_btn_1.png"));
    stage.frames(1);
    EXPECT_EQ(running()->getName(), "guideMovie");
    EXPECT_TRUE(manager()->getisGuide());
    EXPECT_EQ(profile().fileNum.asString(), "1");
    EXPECT_EQ(valueAt(profile().getBigWorldMap(1), "1").getType(), Value::Type::MAP);
    EXPECT_EQ(profile().getBigWorldMap(1).size(), 6u);
    // A task without a row is dropped; nothing reaches the save file.
    EXPECT_TRUE(profile().forever.completeTask.empty());
    EXPECT_FALSE(VeyUserDefault::shared()->loadBool("playerInfo"));
}

TEST_F(Title, ANewGameOverASavedOneAsksFirstAndKeepsOnlyTheOnceOnlyTasks) {
    savedGame();
    // Builds one row of the task table; a nonzero "only" marks a task that stays completed across
    // new games.
    auto task = [](int id, int only) { return Value(ValueMap{{"TaskID", Value(id)}, {"only", Value(only)}}); };
    // The first row of an id decides.
    manager()->rewardTaskVec = {task(3, 1), task(5, 0), task(3, 0), task(7, 1)};
    // Traced through the rows: 3 stays because its first row has only = 1, although a later row
    // says 0; 5 goes because its row has 0; 9 goes because it has no row; the text "7" still
    // matches the row with the integer 7 and stays.
    profile().forever.completeTask = {Value(3), Value(5), Value(9), Value("7")};
    showTitle();
    EXPECT_EQ(stage.tappables(), (std::vector<std::string>{"start_btn_1.png", "start_btn_2.png", "start_btn_3.png"}));

    ASSERT_TRUE(stage.tapPicture("start_btn_1.png"));
    // The dialog gets these frames to open before its buttons are tapped.
    stage.frames(30);
    ASSERT_NE(stage.findByName("newGameConfirm"), nullptr);
    ASSERT_TRUE(stage.tapPicture("btn_cancel_s.png"));
    stage.advance(0.5f);
    EXPECT_EQ(stage.findByName("newGameConfirm"), nullptr);
    EXPECT_EQ(running()->getName(), "StartGame");

    ASSERT_TRUE(stage.tapPicture("start_btn_1.png"));
    stage.frames(30);
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    stage.frames(1);
    EXPECT_EQ(running()->getName(), "guideMovie");
    std::vector<std::string> kept;
    for (const Value& id : profile().forever.completeTask)
        kept.push_back(id.asString());
    EXPECT_EQ(kept, (std::vector<std::string>{"3", "7"}));
    // A new game leaves the name as a single space, not as an empty text.
    EXPECT_EQ(profile().player.name.asString(), " ");
}

struct GiftCase {
    const char* version;
    bool alreadyTaken;
    bool offered;
};

class ThankYouGift : public Title, public ::testing::WithParamInterface<GiftCase> {};

TEST_P(ThankYouGift, IsOfferedOnlyForVersionOneZeroUntilItsConfirmIsPressedOnce) {
    const GiftCase& c = GetParam();
    savedGame();
    VeyUserDefault* store = VeyUserDefault::shared();
    store->saveString("version", c.version);
    store->saveBool("get1.0Gift", c.alreadyTaken);
    // Read before the title opens, so that the gift is measured against the amount the player came
    // with.
    int diamonds = profile().forever.diamond.asInt();
    showTitle();
    ASSERT_EQ(stage.findByName("thankYouGift") != nullptr, c.offered);
    if (!c.offered)
        return;
    EXPECT_TRUE(stage.showsText("特奉上100花晶石"));
    stage.frames(30);
    // Two taps within one frame take the gift once.
    Node* sure = stage.findByPicture("btn_sure_s.png");
    ASSERT_NE(sure, nullptr);
    // The point is kept before the first tap, so the second tap lands on the same place even if
    // the button can no longer be looked up.
    Vec2 point = Stage::centreOf(sure);
    stage.tap(point);
    stage.tap(point);
    stage.frames(1);
    EXPECT_EQ(stage.findByName("thankYouGift"), nullptr);
    EXPECT_EQ(profile().forever.diamond.asInt(), diamonds + 100);
    EXPECT_TRUE(played(StartGame::clickEffect));
    // Written to the save file: a new process reads the gift as taken.
    VeyUserDefault::purgeShared();
    EXPECT_TRUE(VeyUserDefault::shared()->loadBool("get1.0Gift"));
    EXPECT_EQ(VeyUserDefault::shared()->loadInt("diamond"), diamonds + 100);

    // With the flag stored, the next visit must not offer the gift, although the version still
    // matches.
    showTitle();
    EXPECT_EQ(stage.findByName("thankYouGift"), nullptr);
}

// The row with 1.0.1 shows that the version has to match as a whole; beginning with 1.0 is not
// enough.
INSTANTIATE_TEST_SUITE_P(Versions, ThankYouGift,
                         ::testing::Values(GiftCase{"1.0", false, true}, GiftCase{"1.0", true, false},
                                           GiftCase{"1.1", false, false}, GiftCase{"1.0.1", false, false}));

TEST_F(Title, ContinueLoadsTheSavedGameAndOpensTheHubOutOfGuideMode) {
    savedGame("婉清");
    // Exists only in memory, so finding the saved name afterwards proves that the button loaded
    // the save.
    profile().player.name = Value("not saved");
    // Switched on first, so that the check below can pass only if continuing switches it off.
    manager()->setisGuide(true);
    showTitle();
    ASSERT_TRUE(stage.tapPicture("start_btn_2.png"));
    stage.frames(1);
    EXPECT_EQ(running()->getName(), "MainLayer");
    EXPECT_FALSE(manager()->getisGuide());
    EXPECT_EQ(profile().player.name.asString(), "婉清");
    EXPECT_TRUE(manager()->getInitedNowPower());
}

TEST_F(Title, ContinueWithAStoredEndingReplaysItOnTheTitleEveryTime) {
    savedGame();
    profile().player.lastEndID = Value(208);
    // The ending must be in the save, because the continue button loads the saved game over the
    // one in memory.
    profile().saveProfile();
    showTitle();
    for (int replay = 0; replay < 2; ++replay) {
        // Forgets the sounds of the previous round, so that the check for the click effect covers
        // this replay alone.
        SimpleAudioEngine::getInstance()->reset();
        ASSERT_TRUE(stage.tapPicture("start_btn_2.png"));
        stage.frames(2);
        std::vector<Node*> events =
            stage.collect([](Node* node) { return dynamic_cast<EventLayer*>(node) != nullptr; });
        ASSERT_EQ(events.size(), 1u);
        auto* ending = static_cast<EventLayer*>(events.front());
        EXPECT_EQ(ending->geteventId(), 208);
        EXPECT_EQ(ending->getLocalZOrder(), StartGame::endingZ);
        EXPECT_FALSE(played(StartGame::clickEffect));
        stage.advance(2);
        ASSERT_TRUE(stage.showsText("这件衣服送给你"));
        // Tapping the dialog box finishes the ending; its layer then goes and the title beneath is
        // still the running scene, ready for the second round.
        ASSERT_TRUE(stage.tapPicture("portrait/dialog_bg_2.png"));
        stage.advance(1);
        EXPECT_TRUE(stage.collect([](Node* node) { return dynamic_cast<EventLayer*>(node) != nullptr; }).empty());
        EXPECT_EQ(running()->getName(), "StartGame");
    }
}

TEST_F(Title, AlbumLoadsTheSavedGameAndOpensTheAlbum) {
    savedGame("念安");
    profile().player.name = Value("not saved");
    showTitle();
    ASSERT_TRUE(stage.tapPicture("start_btn_3.png"));
    stage.frames(1);
    EXPECT_EQ(running()->getName(), "PhotoAlbum");
    EXPECT_EQ(profile().player.name.asString(), "念安");
}

TEST_F(Title, BackKeyOpensOneExitDialogThatCancelClosesAndConfirmEnds) {
    java("c2d_isGameExitAlert", true);
    StartGame* title = showTitle();
    stage.pressBack();
    // The second press comes before the first dialog has finished opening and must not add another
    // one.
    stage.pressBack();
    stage.frames(30);
    EXPECT_TRUE(title->getBackIsShow());
    EXPECT_EQ(stage.collect([](Node* node) { return node->getName() == "exitDialog"; }).size(), 1u);
    EXPECT_TRUE(stage.showsText(StartGame::exitText));
    // The dialog takes every touch: the title's buttons beneath stay untouched.
    stage.tap(Vec2(20, 20));
    EXPECT_EQ(running()->getName(), "StartGame");

    // A second tap while it shrinks closes nothing twice.
    ASSERT_TRUE(stage.tapPicture("btn_cancel_s.png"));
    stage.frames(3);
    // The result is not asserted, since the shrinking button may or may not still be found; what
    // counts is that the dialog ends up closed and its flag cleared.
    stage.tapPicture("btn_cancel_s.png");
    stage.advance(0.5f);
    EXPECT_EQ(stage.findByName("exitDialog"), nullptr);
    EXPECT_FALSE(title->getBackIsShow());

    stage.pressBack();
    stage.frames(30);
    ASSERT_NE(stage.findByName("exitDialog"), nullptr);
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    EXPECT_TRUE(Director::getInstance()->hasEnded());
    // When the game asks by its own dialog, confirming ends the director and the Java exit is not
    // called.
    EXPECT_EQ(javaCalls("c2d_exitGame"), 0);
}

TEST_F(Title, BackKeyWithoutTheExitAlertHandsTheExitToTheJavaSide) {
    for (bool missing : {false, true}) {
        JavaHost::shared().reset();
        java("c2d_isGameExitAlert", false);
        // A missing Java method has to lead to the same result as the answer false.
        if (missing)
            JavaHost::shared().removeMethod("c2d_isGameExitAlert");
        StartGame* title = showTitle();
        // The menu key goes through the same key handling but must not exit; only the back key
        // after it raises the call count to 1.
        stage.pressKey(EventKeyboard::KeyCode::KEY_MENU);
        EXPECT_EQ(javaCalls("c2d_exitGame"), 0);
        stage.pressBack();
        EXPECT_EQ(javaCalls("c2d_exitGame"), 1);
        EXPECT_FALSE(title->getBackIsShow());
        EXPECT_EQ(stage.findByName("exitDialog"), nullptr);
    }
}

TEST_F(Title, EveryVisitAnnouncesTheDeviceTurnsSoundOnAndCountsItself) {
    savedGame();
    VeyUserDefault::shared()->saveBool("ismusic", false);
    int visits = profile().player.timesOfInStartScene.asInt();
    // Starts listening before the title opens, because the device command is attempted during the
    // opening.
    LogCapture log;
    showTitle();
    EXPECT_TRUE(log.contains("command 100001 not sent"));
    EXPECT_TRUE(VeyUserDefault::shared()->loadBool("ismusic"));
    EXPECT_EQ(manager()->getGameAudio()->getCurrentMusic(), StartGame::titleMusic);
    EXPECT_EQ(profile().player.timesOfInStartScene.asInt(), visits + 1);
    showTitle();
    EXPECT_EQ(profile().player.timesOfInStartScene.asInt(), visits + 2);
}

TEST_F(Title, TheVisitCountAndTheThankYouDiamondsStopAtTheLargestInteger) {
    savedGame();
    VeyUserDefault::shared()->saveString("version", "1.0");
    profile().player.timesOfInStartScene = Value(INT_MAX);
    // The gift of 100 would pass the limit by 50, so the sum has to stop at INT_MAX instead of
    // wrapping to a negative amount.
    profile().forever.diamond = Value(INT_MAX - 50);
    showTitle();
    EXPECT_EQ(profile().player.timesOfInStartScene.asInt(), INT_MAX);
    stage.frames(30);
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    stage.frames(1);
    EXPECT_EQ(profile().forever.diamond.asInt(), INT_MAX);
}

TEST_F(Title, OnlyTheAnimatedEntranceHoldsTheButtonsBack) {
    savedGame();
    showTitle(false);
    EXPECT_FLOAT_EQ(stage.findByName("album")->getScale(), 1.0f);
    showTitle(true);
    Node* album = stage.findByName("album");
    EXPECT_FLOAT_EQ(album->getScale(), 0.01f);
    // At 1.8 seconds the button is still at its tiny starting scale; 0.4 seconds later, at 2.2, it
    // has reached full size.
    stage.advance(1.8f);
    EXPECT_FLOAT_EQ(album->getScale(), 0.01f);
    stage.advance(0.4f);
    EXPECT_FLOAT_EQ(album->getScale(), 1.0f);
}

} // namespace

namespace {

TEST_F(Title, LeavingTheTitleUnloadsOnlyItsOwnSheet) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Empties the shared cache, so that frames found later were loaded by the title or after it,
    // not by an earlier test.
    frames->removeSpriteFrames();
    showTitle();
    EXPECT_NE(frames->getSpriteFrameByName("start_btn_1.png"), nullptr);
    stage.run(Scene::create());
    // Gives the replaced title time to be released, which is when its sheet goes; the frames
    // checked last belong to sheets that must stay loaded.
    stage.frames(2);
    EXPECT_EQ(frames->getSpriteFrameByName("start_btn_1.png"), nullptr);
    EXPECT_NE(frames->getSpriteFrameByName("main_btn_7.png"), nullptr);
    EXPECT_NE(frames->getSpriteFrameByName("set_btn_musicon.png"), nullptr);
    EXPECT_NE(frames->getSpriteFrameByName("btn_sure_s.png"), nullptr);
}

} // namespace
