/*
 * Plays the story movies and the opening movie against the stage's clock and checks pictures,
 * sounds and the way they end. A story movie reports its end with one "attackOver", sent while it
 * is still attached, and then removes itself; the section runner relies on that event to go on.
 * The opening movie leads to the title screen instead, by its last frame or by a tap.
 */
#include <gtest/gtest.h>

#include "SectionStage.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Layer.h"
#include "screens/StartGame.h"
#include "story/PlayerSprite.h"
#include "story/startMovieScene.h"
#include "story/storyMovie.h"

using namespace qoru;

namespace {

// A movie on a plain screen; every "attackOver" is counted, with whether the movie was still on it.
class StoryMovies : public SectionStage {
protected:
    void SetUp() override {
        SectionStage::SetUp();
        scene = Scene::create();
        screen = Layer::create();
        scene->addChild(screen);
        stage.run(scene);
        listener = EventListenerCustom::create("attackOver", [this](EventCustom*) {
            ++overs;
            attachedAtOver = movie && movie->getParent() != nullptr;
        });
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    // The listener captures this fixture, so it has to be removed before the fixture is destroyed.
    void TearDown() override {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        movie = nullptr;
        SectionStage::TearDown();
    }
    void show(int id) {
        movie = storyMovie::creatWithID(id);
        ASSERT_NE(movie, nullptr);
        // The movie removes itself when it ends; this reference keeps it alive so that onScreen
        // can still ask for its parent. The next show lets the earlier movie go.
        keep = movie;
        screen->addChild(movie, 10);
    }
    bool onScreen() { return movie->getParent() != nullptr; }

    Scene* scene = nullptr;
    Layer* screen = nullptr;
    storyMovie* movie = nullptr;
    RefPtr<storyMovie> keep;
    EventListenerCustom* listener = nullptr;
    int overs = 0;
    bool attachedAtOver = false;
};

} // namespace

TEST_F(StoryMovies, APieceMovieShowsTheEarlierPiecesAndFliesTheNewOneInThenEnds) {
    show(8);
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    // Movie 8 brings the eighth piece, so pieces 1 to 7 must lie in place from the start, with
    // piece n at piecePoints[n - 1].
    for (int piece = 1; piece <= 7; ++piece) {
        Node* placed = stage.findByPicture("storymovie/pic_ny_" + std::to_string(piece) + ".png");
        ASSERT_NE(placed, nullptr) << piece;
        EXPECT_EQ(placed->getPosition(), origin + movie->piecePoints[piece - 1]) << piece;
    }
    stage.advance(1.6f);
    EXPECT_TRUE(contains(effects(), 21));
    Node* flown = nullptr;
    // The new piece is found by its z order of 18, and by now it must have landed at full size.
    for (Node* child : movie->getChildren())
        if (child->getLocalZOrder() == 18)
            flown = child;
    ASSERT_NE(flown, nullptr);
    EXPECT_EQ(flown->getPosition(), origin + Vec2(408, 384));
    EXPECT_FLOAT_EQ(flown->getScale(), 1);
    EXPECT_EQ(overs, 0);
    stage.advance(3.3f);
    EXPECT_EQ(overs, 1);
    // The event comes before the removal, so a listener still finds the movie on the screen.
    EXPECT_TRUE(attachedAtOver);
    EXPECT_FALSE(onScreen());
}

TEST_F(StoryMovies, TheFirstPieceMovieShowsNoEarlierPiece) {
    show(1);
    EXPECT_EQ(stage.findByPicture("storymovie/pic_ny_1.png"), nullptr);
    stage.advance(0.6f);
    EXPECT_NE(stage.findByPicture("storymovie/pic_ny_1.png"), nullptr);
}

TEST_F(StoryMovies, AJoinMovieBringsTheCompanionOnceAndEndsAfterItsBanner) {
    show(9);
    EXPECT_TRUE(contains(effects(), 6));
    stage.advance(0.6f);
    EXPECT_TRUE(VeyClass::containsValueVector(profile().getTeammatesIds(), Value(6)));
    auto bodies = stage.collect([](Node* n) { return dynamic_cast<PlayerSprite*>(n) != nullptr; });
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(static_cast<PlayerSprite*>(bodies.front())->getcharacter(), 6);
    // 3.6 seconds in, the movie is still running; at 3.9 it has ended.
    stage.advance(3.0f);
    EXPECT_EQ(overs, 0);
    stage.advance(0.3f);
    EXPECT_EQ(overs, 1);
    EXPECT_FALSE(onScreen());

    // A companion already owned keeps its record.
    profile().teammateAttributeWithId("6", "like", 30);
    ValueMap before = profile().getteammateWithId("6");
    show(9);
    stage.advance(4);
    EXPECT_EQ(profile().getteammateWithId("6"), before);
    EXPECT_EQ(overs, 2);
}

struct TimelineCase {
    const char* name;
    int movie;
    // The first music expected, or 0 to leave it unchecked.
    int music;
    std::vector<int> effects;
    std::vector<int> laterMusic;
};

class TimelineMovie : public StoryMovies, public testing::WithParamInterface<TimelineCase> {};

TEST_P(TimelineMovie, PlaysItsSoundsOnItsFramesAndEndsOnTheLast) {
    const TimelineCase& c = GetParam();
    show(c.movie);
    if (c.music) {
        EXPECT_EQ(musics().front(), c.music);
    }
    // 78 seconds outlast the movies listed here. The sounds are then looked up in the whole log,
    // so their presence is tested and not their exact frame.
    stage.advance(78);
    for (int effect : c.effects)
        EXPECT_TRUE(contains(effects(), effect)) << effect;
    for (int music : c.laterMusic)
        EXPECT_TRUE(contains(musics(), music)) << music;
    EXPECT_EQ(overs, 1);
    EXPECT_TRUE(attachedAtOver);
    EXPECT_FALSE(onScreen());
}

INSTANTIATE_TEST_SUITE_P(Movies, TimelineMovie,
                         testing::Values(TimelineCase{"Eighteen", 18, 17, {6, 2, 47, 14}, {}},
                                         TimelineCase{"TwentyFourSwitchesMusic", 24, 0, {14, 6}, {25}},
                                         TimelineCase{"NineteenByEventName", 19, 48, {12, 47}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Such a number still gives a movie object, one that reports its end at once; otherwise whoever
// waits for "attackOver" would wait forever.
TEST_F(StoryMovies, ANumberWithoutAShowEndsAtTheNextFrame) {
    for (int id : {0, -3, 28}) {
        show(id);
        stage.frames(2);
        EXPECT_FALSE(onScreen()) << id;
    }
    EXPECT_EQ(overs, 3);
}

class OpeningMovie : public SectionStage {
protected:
    static size_t titles() {
        size_t count = 0;
        for (int music : musics())
            count += music == StartGame::titleMusic;
        return count;
    }
};

TEST_F(OpeningMovie, PlaysItsTimelineWithSoundOnAndLeadsToTheAnimatedTitle) {
    VeyUserDefault::shared()->saveBool("ismusic", false);
    stage.run(startMovieScene::createScene());
    EXPECT_TRUE(VeyUserDefault::shared()->loadBool("ismusic"));
    EXPECT_EQ(musics().front(), 48);
    stage.advance(2.1f);
    EXPECT_TRUE(contains(effects(), 34));
    EXPECT_FALSE(contains(effects(), 12));
    // The timeline has 4600 frames at 60 per second, about 76.67 seconds. With the 2.1 seconds
    // already played this stops 0.1 seconds after its end.
    stage.advance(4600.0f / 60 - 2);
    auto* title = stage.find<StartGame>();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isAnimated());
    EXPECT_EQ(titles(), 1u);
}

// The first run is left by a tap before effect 34 can sound. In the second the finger goes down
// one frame before the end and lifts after the timeline has run out, so both ways out compete.
TEST_F(OpeningMovie, ATapLeavesForTheTitleOnceEvenInTheLastFrame) {
    stage.run(startMovieScene::createScene());
    stage.tap(Vec2(320, 480));
    stage.frames(2);
    EXPECT_NE(stage.findByName("StartGame"), nullptr);
    EXPECT_FALSE(contains(effects(), 34));

    stage.run(startMovieScene::createScene());
    stage.advance(4600.0f / 60 - 1.0f / 60);
    stage.touchBegan(Vec2(320, 480));
    stage.frames(3);
    stage.touchEnded(Vec2(320, 480));
    // The sound log covers both runs: one title each makes 2, and a run that left twice would make
    // 3.
    EXPECT_EQ(titles(), 2u);
}
