/*
 * Drives a BoScrollview with simulated touches and frames and checks its content offset after each
 * step. The shared fixture shows a list three times as high as its window, and each test sets the
 * offset, direction or bounce it needs. Together they cover the distance before a drag starts, the
 * slowed drag past an end, the glide after release, the limit of two fingers, and an animated
 * offset with its delegate calls.
 */
#include <gtest/gtest.h>

#include "UiStage.h"
#include "ui/BoScrollview.h"

using namespace qoru;

namespace {

class CountingDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    int scrolls = 0;
};

// A vertical list of 640 x 1200 in a 640 x 400 window at the bottom of the screen, shown from its middle.
class GameScrollView : public UiStage {
protected:
    void SetUp() override {
        UiStage::SetUp();
        Layer* screen = showScreen();
        view = BoScrollview::create(Size(640, 400));
        view->setDirection(ScrollView::Direction::VERTICAL);
        view->setContentSize(Size(640, 1200));
        // The offset runs from 400 - 1200 = -800 to 0, so -400 leaves the same room both ways and
        // no end disturbs a short drag.
        view->setContentOffset(Vec2(0, -400));
        screen->addChild(view);
    }
    float offsetY() const { return view->getContentOffset().y; }

    BoScrollview* view = nullptr;
};

// The length of the first move in points, and whether it is enough to start a drag.
struct FirstMove {
    float distance;
    bool crosses;
};

class MoveThreshold : public GameScrollView, public ::testing::WithParamInterface<FirstMove> {};

// The move that reaches the threshold is used up by starting the drag, so only the following 5
// points scroll: -400 becomes -405. In the short cases the sum stays under 7 points even after the
// second move (1.9 + 5 = 6.9), and the list does not move at all.
TEST_P(MoveThreshold, TheCrossingMoveDoesNotScrollTheNextOneDoes) {
    float first = GetParam().distance;
    stage.touchBegan(Vec2(320, 300));
    stage.touchMoved(Vec2(320, 300 - first));
    EXPECT_FLOAT_EQ(offsetY(), -400);
    stage.touchMoved(Vec2(320, 300 - first - 5));
    EXPECT_FLOAT_EQ(offsetY(), GetParam().crosses ? -405 : -400);
    stage.touchEnded(Vec2(320, 300 - first - 5));
}

// 7/160 inch is 7 points at the headless density.
INSTANTIATE_TEST_SUITE_P(Distances, MoveThreshold,
                         ::testing::Values(FirstMove{1, false}, FirstMove{1.9f, false}, FirstMove{7, true},
                                           FirstMove{20, true}));

TEST_F(GameScrollView, ContentHeldInsideItsWindowStopsAtTheEndAndNeverBounces) {
    view->setCanOutWindows(false);
    view->setContentOffset(Vec2(0, -20));
    // The finger travels 200 points though only 20 are left before the end, so the drag itself
    // must stop at 0, and so must the glide in the 60 frames that follow.
    stage.drag(Vec2(320, 100), Vec2(320, 300), 10);
    EXPECT_FLOAT_EQ(offsetY(), 0);
    for (int frame = 0; frame < 60; ++frame) {
        stage.frames(1);
        EXPECT_LE(offsetY(), 0);
    }
    EXPECT_FLOAT_EQ(offsetY(), 0);
}

TEST_F(GameScrollView, DragBeyondTheEndFollowsAtAThirdAndSpringsBack) {
    view->setContentOffset(Vec2(0, 0));
    stage.touchBegan(Vec2(320, 100));
    // Uses up the threshold without scrolling. The next 10 points start at the end itself and
    // count in full; the 10 after those start beyond it and count at 0.35, which gives 10 + 3.5 =
    // 13.5.
    stage.touchMoved(Vec2(320, 110));
    stage.touchMoved(Vec2(320, 120));
    EXPECT_FLOAT_EQ(offsetY(), 10);
    stage.touchMoved(Vec2(320, 130));
    EXPECT_FLOAT_EQ(offsetY(), 13.5f);
    stage.touchEnded(Vec2(320, 130));
    stage.advance(0.3f);
    // The list glides further out after the release before it turns round, so shortly afterwards
    // it is beyond 13.5, not already on its way back.
    EXPECT_GT(offsetY(), 13.5f);
    stage.advance(2.0f);
    EXPECT_FLOAT_EQ(offsetY(), 0);
}

TEST_F(GameScrollView, FlingGlidesByTheLastStepLessEachFrameUntilItIsOnePoint) {
    // Leaves room for the whole glide: the drag ends at -120 and the glide covers about 380
    // points, which ends near -500, well short of the limit at -800.
    view->setContentOffset(Vec2(0, -100));
    stage.touchBegan(Vec2(320, 300));
    stage.touchMoved(Vec2(320, 290));
    // This last step of 20 points sets the speed of the glide; each frame then moves 0.95 times as
    // far as the one before: 20, 19, 18.05.
    stage.touchMoved(Vec2(320, 270));
    stage.touchEnded(Vec2(320, 270));
    std::vector<float> steps;
    float last = offsetY();
    for (int frame = 0; frame < 120; ++frame) {
        stage.frames(1);
        steps.push_back(last - offsetY());
        last = offsetY();
    }
    ASSERT_GT(steps.size(), 3u);
    EXPECT_NEAR(steps[0], 20, 1e-3);
    EXPECT_NEAR(steps[1], 19, 1e-3);
    EXPECT_NEAR(steps[2], 18.05f, 1e-3);
    // Counts the steps for n = 0 to 58, hence 59. The last is 20 x 0.95^58, about 1.02 points; the
    // next would be 0.97, below one point.
    int moving = static_cast<int>(std::count_if(steps.begin(), steps.end(), [](float s) { return s != 0; }));
    // 20 x 0.95^n reaches one point after 58 frames; the glide stops there.
    EXPECT_EQ(moving, 59);
}

TEST_F(GameScrollView, HorizontalFlingStopsAtOnceWhenTheHeightFitsAndNothingBounces) {
    view->setDirection(ScrollView::Direction::HORIZONTAL);
    view->setBounceable(false);
    // The height equals the window's, and the horizontal range runs from 640 - 1280 = -640 to 0. A
    // drag of 100 points from -300 stays far from both ends, so reaching an end is not what stops
    // the glide after its single frame.
    view->setContentSize(Size(1280, 400));
    view->setContentOffset(Vec2(-300, 0));
    stage.drag(Vec2(400, 200), Vec2(300, 200), 5);
    float after = view->getContentOffset().x;
    stage.frames(1);
    float first = view->getContentOffset().x;
    stage.frames(5);
    EXPECT_LT(first, after);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, first);
}

TEST_F(GameScrollView, TouchOutsideTheWindowIsNotTaken) {
    // The window covers y from 0 to 400, so a touch at 700 lies above it.
    stage.touchBegan(Vec2(320, 700));
    EXPECT_FALSE(view->isDragging());
    stage.touchMoved(Vec2(320, 600));
    stage.touchEnded(Vec2(320, 600));
    EXPECT_FLOAT_EQ(offsetY(), -400);
}

// The view with its fingers in sight.
class FingerCountingView : public BoScrollview {
public:
    static FingerCountingView* create(const Size& viewSize) {
        // The inherited create would build a plain BoScrollview. The object goes to the
        // autorelease pool, so it has to be added to a parent before the pool is drained.
        auto* view = new FingerCountingView();
        view->initWithViewSize(viewSize);
        view->autorelease();
        return view;
    }
    size_t fingers() const { return touches_.size(); }
};

TEST_F(GameScrollView, ThirdFingerIsRefused) {
    FingerCountingView* counted = FingerCountingView::create(Size(640, 300));
    // Covers y from 500 to 800, clear of the fixture's own list at 0 to 400, so that the touches
    // reach this view alone.
    counted->setPosition(0, 500);
    view->getParent()->addChild(counted);
    stage.touchBegan(Vec2(100, 600), 0);
    stage.touchBegan(Vec2(300, 600), 1);
    EXPECT_EQ(counted->fingers(), 2u);
    // The second finger ends the single-finger drag.
    EXPECT_FALSE(counted->isDragging());
    stage.touchBegan(Vec2(500, 600), 2);
    EXPECT_EQ(counted->fingers(), 2u);
    // The end of the refused third touch is sent too and must leave the count at 0.
    for (int id = 0; id < 3; ++id)
        stage.touchEnded(Vec2(100, 600), id);
    EXPECT_EQ(counted->fingers(), 0u);
}

// The even share after 4 of 9 frames would be 133 points, to about -533. A sine ease-out has by
// then covered sin(40°), about 0.64 of the 300 points, and is near -593.
TEST_F(GameScrollView, AnimatedOffsetEasesThereAndTellsTheDelegateEachFrameAndAtTheEnd) {
    CountingDelegate delegate;
    view->setDelegate(&delegate);
    view->setContentOffset(Vec2(0, -700), true);
    stage.frames(4);
    float early = offsetY();
    EXPECT_LT(early, -400);
    EXPECT_GT(early, -700);
    // A sine ease-out has covered more than the even share of the way.
    EXPECT_LT(early, -400 - 300 * 4 / 9.0f);
    stage.frames(8);
    EXPECT_FLOAT_EQ(offsetY(), -700);
    int atEnd = delegate.scrolls;
    // Nine frames and the call at the end make ten. After that the count must stand still, which
    // shows that the animation has stopped reporting.
    EXPECT_GE(atEnd, 10);
    stage.frames(5);
    EXPECT_EQ(delegate.scrolls, atEnd);
    // The delegate is a local variable while the view belongs to the fixture, so the pointer is
    // cleared before the delegate goes out of scope.
    view->setDelegate(nullptr);
}

} // namespace
