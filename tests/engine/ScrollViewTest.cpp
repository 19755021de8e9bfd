/*
 * Drives a scroll view with simulated fingers and checks the container offset that results. The
 * fixture places a vertical view in the middle of its range, 300 from either end, so that tests
 * can move it both ways. A drag has to cross a threshold first, then moves the offset step by
 * step, and the release starts a glide or a spring back that runs as the stage's frames pass. A
 * recording delegate notes each reported offset and counts zooms, which lets tests check the way
 * there as well as the place of rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/Device.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScrollView.h"
#include "support/Stage.h"

using namespace qoru;

namespace {

// Keeps the offset as it is at each report, so the last entry tells where the movement really
// ended.
struct RecordingDelegate : ScrollViewDelegate {
    void scrollViewDidScroll(ScrollView* view) override { offsets.push_back(view->getContentOffset()); }
    void scrollViewDidZoom(ScrollView* view) override { ++zooms; }
    std::vector<Vec2> offsets;
    int zooms = 0;
};

// A vertical view of 200 x 300 at (100, 100) over content 900 high: offsets run from -600 (top in view) to 0.
class ScrollViewTest : public testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        stage.run(scene);
        view = ScrollView::create(Size(200, 300));
        view->setPosition(100, 100);
        view->setContentSize(Size(200, 900));
        view->setDirection(ScrollView::Direction::VERTICAL);
        // Set before the delegate is attached, so the records start empty. The lower end of the
        // range is the view's height less the content's, 300 - 900 = -600.
        view->setContentOffset(Vec2(0, -300));
        view->setDelegate(&delegate);
        scene->addChild(view);
    }

    float offsetY() const { return view->getContentOffset().y; }

    // Finger down, past the threshold, then the given steps upwards (negative: downwards).
    void dragBy(float step, int steps, float x = 200, float y = 250) {
        stage.touchBegan(Vec2(x, y));
        // The move that crosses the threshold does not scroll, so these 10 points only open the
        // drag. After it the offset changes by just steps times step.
        y += step > 0 ? 10 : -10;
        stage.touchMoved(Vec2(x, y));
        for (int i = 0; i < steps; ++i) {
            y += step;
            stage.touchMoved(Vec2(x, y));
        }
        // Kept so that a test can lift the finger exactly where it stopped, without adding another
        // move.
        lastPoint = Vec2(x, y);
    }

    Stage stage;
    Scene* scene = nullptr;
    ScrollView* view = nullptr;
    RecordingDelegate delegate;
    Vec2 lastPoint;
};

TEST_F(ScrollViewTest, FingerScrollsOnlyAfterTheThresholdAndTheCrossingMoveDoesNotScroll) {
    stage.touchBegan(Vec2(200, 250));
    stage.touchMoved(Vec2(200, 256));
    EXPECT_FALSE(view->isTouchMoved());
    stage.touchMoved(Vec2(200, 260));
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_FLOAT_EQ(offsetY(), -300);
    stage.touchMoved(Vec2(215, 280));
    // Only the 20 points since the crossing move count, from 260 to 280; the first 10 are not made
    // up for. The 15 sideways are dropped.
    EXPECT_FLOAT_EQ(offsetY(), -280);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0) << "a vertical view keeps its x";
    stage.touchEnded(Vec2(215, 280));
    EXPECT_FALSE(view->isDragging());
}

TEST_F(ScrollViewTest, ThresholdIsADistanceOnTheScreenSoItFollowsTheDensity) {
    // Twice the density doubles the threshold from 7 to 14 points, so 12 is still a tap and 15 a
    // drag.
    Device::setDPI(320);
    stage.touchBegan(Vec2(200, 250));
    stage.touchMoved(Vec2(200, 262));
    EXPECT_FALSE(view->isTouchMoved()) << "12 points are under 7/160 inch at 320 dpi";
    stage.touchMoved(Vec2(200, 265));
    EXPECT_TRUE(view->isTouchMoved());
    stage.touchEnded(Vec2(200, 265));
    // The density belongs to the device and outlasts the stage, so the tests that follow need it
    // put back.
    Device::setDPI(Device::DEFAULT_DPI);
}

TEST_F(ScrollViewTest, TouchOutsideTheViewIsNotTakenAndTouchesInsideReachTheNodesBehind) {
    int behind = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&behind](Touch*, Event*) {
        ++behind;
        return true;
    };
    Layer* back = Layer::create();
    // Behind the view, so the view is asked first and would keep the touch from this layer if it
    // swallowed.
    scene->addChild(back, -1);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, back);

    // x 50 is left of the view, which starts at 100. The layer hears this touch as well as the
    // next one, hence two in the end.
    stage.drag(Vec2(50, 250), Vec2(50, 450));
    EXPECT_FLOAT_EQ(offsetY(), -300);
    stage.drag(Vec2(200, 250), Vec2(200, 350));
    EXPECT_GT(offsetY(), -300);
    EXPECT_EQ(behind, 2) << "the view does not swallow";
}

struct ClampCase {
    float step;
    float expectedOffset;
};

class NonBouncingEnds : public ScrollViewTest, public testing::WithParamInterface<ClampCase> {};

TEST_P(NonBouncingEnds, DragAndFlingStopAtTheEnd) {
    view->setBounceable(false);
    // Twenty steps of 30 make 600, twice the distance to either end, so the offset must be held
    // there during the drag and not just after the release.
    dragBy(GetParam().step, 20);
    EXPECT_FLOAT_EQ(offsetY(), GetParam().expectedOffset);
    stage.touchEnded(lastPoint);
    stage.advance(1);
    EXPECT_FLOAT_EQ(offsetY(), GetParam().expectedOffset);
    EXPECT_FALSE(view->isAnimatingScroll());
}

INSTANTIATE_TEST_SUITE_P(BothEnds, NonBouncingEnds, testing::Values(ClampCase{30, 0}, ClampCase{-30, -600}));

TEST_F(ScrollViewTest, FlingGlidesByItsLastStepLessEachFrameUntilItStops) {
    dragBy(12, 3);
    // Three steps of 12 from -300.
    EXPECT_FLOAT_EQ(offsetY(), -264);
    stage.touchEnded(lastPoint);
    stage.frames(1);
    // The first frame of the glide repeats the last step in full; the second moves 12 * 0.95 =
    // 11.4.
    EXPECT_FLOAT_EQ(offsetY(), -252);
    stage.frames(1);
    EXPECT_FLOAT_EQ(offsetY(), -252 + 12 * 0.95f);
    size_t reports = delegate.offsets.size();
    stage.advance(3);
    // 12 * 0.95^k falls to one point after 49 steps: about 12 * (1 - 0.95^49) / 0.05 in all.
    EXPECT_NEAR(offsetY(), -264 + 12 * (1 - std::pow(0.95f, 49)) / 0.05f, 0.5f);
    float rest = offsetY();
    stage.frames(10);
    EXPECT_FLOAT_EQ(offsetY(), rest);
    EXPECT_GT(delegate.offsets.size(), reports + 40) << "every step of the glide is reported";
}

TEST_F(ScrollViewTest, ReleasedBeyondAnEndSpringsBackToIt) {
    view->setContentOffset(Vec2(0, -20));
    dragBy(20, 5);
    EXPECT_GT(offsetY(), 0);
    // A move of no distance makes the last step zero, so the release has no glide and only the
    // spring back is tested.
    stage.touchMoved(lastPoint);
    stage.touchEnded(lastPoint);
    stage.advance(1);
    EXPECT_FLOAT_EQ(offsetY(), 0);
    ASSERT_FALSE(delegate.offsets.empty());
    EXPECT_FLOAT_EQ(delegate.offsets.back().y, 0);
}

TEST_F(ScrollViewTest, GlideBeyondAnEndStopsAFifthOfTheViewPastIt) {
    view->setContentOffset(Vec2(0, -40));
    // One step of 30 ends at -10, still inside the range, so it is the glide and not the finger
    // that crosses the end.
    dragBy(30, 1);
    stage.touchEnded(lastPoint);
    stage.frames(3);
    // A fifth of 300 is 60. It is an upper limit: the spring may already have started back by the
    // third frame.
    EXPECT_LE(offsetY(), 300 * ScrollView::BOUNCE_PART);
    stage.advance(1);
    EXPECT_FLOAT_EQ(offsetY(), 0);
}

TEST_F(ScrollViewTest, OffsetInDurationMovesEvenlyReportsEachStepAndADragStopsIt) {
    view->setContentOffsetInDuration(Vec2(0, -500), 0.5f);
    stage.advance(0.25f);
    // Even speed: half of the time covers half of the 200 points, from -300 to -400.
    EXPECT_NEAR(offsetY(), -400, 0.5f);
    stage.advance(0.3f);
    EXPECT_FLOAT_EQ(offsetY(), -500);
    // Half a second is 30 frames; one more or less is allowed for rounding in the summed time.
    EXPECT_GE(delegate.offsets.size(), 29u) << "every frame of the move is reported";
    EXPECT_LE(delegate.offsets.size(), 31u);

    view->setContentOffsetInDuration(Vec2(0, -100), 1);
    stage.frames(6);
    // Touching alone must stop the move, before any drag. The offset is read a frame later, so
    // that the stop has taken effect.
    stage.touchBegan(Vec2(200, 250));
    stage.frames(1);
    float held = offsetY();
    stage.advance(1);
    EXPECT_FLOAT_EQ(offsetY(), held);
    EXPECT_FALSE(view->isAnimatingScroll());
    stage.touchEnded(Vec2(200, 250));
}

TEST_F(ScrollViewTest, AnimatedOffsetTakesAFixedShortTime) {
    view->setContentOffset(Vec2(0, -600), true);
    // The call only starts the move. Nothing changes until the next frame, and one frame is added
    // to the wait below for the same reason.
    EXPECT_FLOAT_EQ(offsetY(), -300);
    stage.advance(ScrollView::ANIMATED_SCROLL_TIME + Stage::FRAME);
    EXPECT_FLOAT_EQ(offsetY(), -600);
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainerAndComeBackOutOfIt) {
    Node* child = Node::create();
    view->addChild(child, 3, 77);
    // Children scroll because they hang in the container, so a child's parent is not the view it
    // was added to, though lookup and removal go through the view.
    EXPECT_EQ(child->getParent(), view->getContainer());
    EXPECT_EQ(view->getChildByTag(77), child);
    view->removeChildByTag(77);
    EXPECT_EQ(view->getContainer()->getChildrenCount(), 0u);
    // The container itself is a real child of the view and must survive when its contents are
    // removed.
    EXPECT_EQ(view->getContainer()->getParent(), view);
}

TEST_F(ScrollViewTest, TwoFingersZoomWithinTheScaleLimitsAndAThirdIsRefused) {
    view->setDirection(ScrollView::Direction::BOTH);
    view->setMaxScale(2);
    // The fingers start 40 apart and end 80 apart, which doubles the scale. Moving on to 140 apart
    // would give 3.5, so the maximum of 2 has to hold it.
    stage.touchBegan(Vec2(180, 250), 1);
    stage.touchBegan(Vec2(220, 250), 2);
    EXPECT_FALSE(view->isDragging());
    stage.touchMoved(Vec2(160, 250), 1);
    stage.touchMoved(Vec2(240, 250), 2);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2);
    stage.touchMoved(Vec2(100, 250), 1);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2) << "held at the maximum";
    EXPECT_GE(delegate.zooms, 1);

    // Taken with two fingers still down: the third must change neither offset nor scale while they
    // rest.
    Vec2 offset = view->getContentOffset();
    stage.touchBegan(Vec2(200, 300), 3);
    stage.touchMoved(Vec2(200, 380), 3);
    EXPECT_EQ(view->getContentOffset(), offset) << "a third finger is not followed";
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2);
}

TEST_F(ScrollViewTest, ViewRectFollowsTheParentsPlacementAndScale) {
    Layer* holder = Layer::create();
    scene->addChild(holder);
    ScrollView* inner = ScrollView::create(Size(100, 50));
    inner->setPosition(10, 20);
    holder->setPosition(30, 40);
    holder->setScale(2);
    holder->addChild(inner);
    Rect rect = inner->getViewRect();
    EXPECT_FLOAT_EQ(rect.size.width, 200);
    EXPECT_FLOAT_EQ(rect.size.height, 100);
    // In the holder the view spans 10 to 110 and 20 to 70, so (60, 45) is its middle. Converting
    // it through the holder checks the rect's place as well as its doubled size.
    EXPECT_TRUE(rect.containsPoint(holder->convertToWorldSpace(Vec2(60, 45))));
}

TEST_F(ScrollViewTest, TouchSwitchedOffIgnoresDrags) {
    view->setTouchEnabled(false);
    stage.drag(Vec2(200, 250), Vec2(200, 400));
    EXPECT_FLOAT_EQ(offsetY(), -300);
    view->setTouchEnabled(true);
    // The same drag as before, so the switch alone explains the difference.
    stage.drag(Vec2(200, 250), Vec2(200, 400));
    EXPECT_GT(offsetY(), -300);
}

} // namespace
