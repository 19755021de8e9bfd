/*
 * Checks how a paged scroll view turns drags, taps and direct jumps into page changes, and when it
 * is locked against further input. The fixture puts a view of 560-wide pages on the stage and
 * attaches a delegate that records each callback as text, so a test can compare the whole order of
 * events. Page n rests at offset -560 * n. A move to another page reports a start and then an end,
 * while a return to the same page reports a start alone and unlocks a tenth of a second later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiStage.h"
#include "ui/QmrPageScrollView.h"

using namespace qoru;

namespace {

// Durations are kept apart from the texts: entry k belongs to the k-th "start" event, not to the
// k-th event overall.
class PageEvents : public QmrPageScrollViewDelegate {
public:
    void scrollViewPageClicked(int page) override { events.push_back("click " + std::to_string(page)); }
    void scrollViewScrollEnd(int page) override { events.push_back("end " + std::to_string(page)); }
    void scrollViewStartAdjust(int page, float duration) override {
        events.push_back("start " + std::to_string(page));
        durations.push_back(duration);
    }
    std::vector<std::string> events;
    std::vector<float> durations;
};

// Pages of 560 x 400 centred on the screen: the view spans x 40 to 600 and y 280 to 680.
class PagedView : public UiStage {
protected:
    QmrPageScrollView* showPages(int count, Size tapSize = Size(0, 0)) {
        Layer* screen = showScreen();
        view = QmrPageScrollView::createCCCgGameScrollView(Size(560, 400), tapSize, count);
        view->setContentSize(Size(560.0f * static_cast<float>(count), 400));
        view->setPosition(320, 480);
        view->pageDelegate = &delegate;
        screen->addChild(view);
        return view;
    }
    float offsetX() const { return view->getContentOffset().x; }

    QmrPageScrollView* view = nullptr;
    PageEvents delegate;
};

// The distance is what is left to glide once the finger lifts. From page 0 a drag of -51 leaves
// the offset at -51, so page 1 at -560 is 509 away.
struct GlideCase {
    int startPage;
    float drag;
    int page;
    float distance;
};

class PageGlide : public PagedView, public ::testing::WithParamInterface<GlideCase> {};

TEST_P(PageGlide, ComesToRestOnAWholePage) {
    const GlideCase& c = GetParam();
    showPages(3);
    view->scrollToPage(c.startPage, false);
    // Lets the jump finish before the drag, since a locked view refuses touches. Even the jump
    // from page 0 to page 0 holds the lock for a tenth of a second.
    stage.advance(0.2f);
    delegate.events.clear();
    delegate.durations.clear();

    stage.drag(Vec2(320, 480), Vec2(320 + c.drag, 480), 1);
    ASSERT_EQ(delegate.events.size(), 1u);
    EXPECT_EQ(delegate.events[0], "start " + std::to_string(c.page));
    float duration = delegate.durations[0];
    // Glides run at 1500 points a second: 509 points take about 0.34 s, and 50 points about 0.03
    // s.
    EXPECT_NEAR(duration, c.distance / 1500, 1e-4);
    EXPECT_TRUE(view->isLocked());
    // The margin of 0.05 s is past the glide's end but short of the extra tenth, so a return to
    // the same page is still locked here.
    stage.advance(duration + 0.05f);
    EXPECT_FLOAT_EQ(offsetX(), -560.0f * static_cast<float>(c.page));
    if (c.page != c.startPage) {
        EXPECT_EQ(delegate.events.back(), "end " + std::to_string(c.page));
        EXPECT_FALSE(view->isLocked());
        return;
    }
    // Back on the same page: no end, and free a tenth of a second after the glide.
    EXPECT_EQ(delegate.events.size(), 1u);
    EXPECT_TRUE(view->isLocked());
    stage.advance(0.1f);
    EXPECT_FALSE(view->isLocked());
}

// The page turns only when the drag exceeds 50: -51 turns it and -50 does not. On the last page,
// -60 pulls the offset to -1180 and it glides 60 back.
INSTANTIATE_TEST_SUITE_P(Drags, PageGlide,
                         ::testing::Values(GlideCase{0, -51, 1, 509}, GlideCase{0, -50, 0, 50},
                                           GlideCase{1, 60, 0, 500}, GlideCase{2, -60, 2, 60}));

TEST_F(PagedView, DragRightOnTheFirstPageGlidesBack) {
    showPages(3);
    stage.drag(Vec2(320, 480), Vec2(400, 480), 4);
    stage.advance(0.5f);
    EXPECT_FLOAT_EQ(offsetX(), 0);
    EXPECT_EQ(view->getCurPage(), 0);
}

TEST_F(PagedView, TapInsideTheTapAreaReportsThePageAndFreesTheView) {
    showPages(3, Size(200, 200));
    view->scrollToPage(1, false);
    stage.frames(2);
    delegate.events.clear();
    stage.tap(Vec2(320, 480));
    EXPECT_EQ(delegate.events, std::vector<std::string>{"click 1"});
    EXPECT_FALSE(view->isLocked());
    // This point is inside the view, which begins at x 40, but 220 left of its middle and so
    // outside the tap area. It must report nothing and leave no lock behind.
    stage.tap(Vec2(100, 480));
    EXPECT_EQ(delegate.events.size(), 1u);
    EXPECT_FALSE(view->isLocked());
}

TEST_F(PagedView, TouchesDuringAGlideAreRefused) {
    showPages(3);
    stage.drag(Vec2(320, 480), Vec2(200, 480), 1);
    stage.frames(3);
    // The first drag leaves 440 points to glide, about 0.29 s, so this one arrives midway. Had it
    // been taken, 180 to the right would have led away from page 1.
    stage.drag(Vec2(320, 480), Vec2(500, 480), 3);
    stage.advance(0.5f);
    EXPECT_FLOAT_EQ(offsetX(), -560);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"start 1", "end 1"}));
}

TEST_F(PagedView, AGlideStartedWhileTheViewSettlesKeepsItLockedToItsEnd) {
    showPages(3);
    // Back onto the same page, then at once on to the next one, as a page button would.
    view->scrollToPage(0, false);
    // The first call has a release due after a tenth of a second, while this glide needs 560 /
    // 1500, about 0.37 s. That earlier release must not unlock the view midway.
    view->scrollToNextPage();
    for (int frame = 0; frame < 20; ++frame) {
        stage.frames(1);
        ASSERT_TRUE(view->isLocked()) << frame;
    }
    stage.advance(0.3f);
    EXPECT_FALSE(view->isLocked());
    EXPECT_FLOAT_EQ(offsetX(), -560);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"start 0", "start 1", "end 1"}));
}

TEST_F(PagedView, JumpToTheSamePageIsFreeATenthLaterWithoutAnEnd) {
    showPages(3);
    view->scrollToPage(0, false);
    EXPECT_EQ(delegate.events, std::vector<std::string>{"start 0"});
    EXPECT_FLOAT_EQ(delegate.durations[0], 0);
    stage.advance(0.05f);
    EXPECT_TRUE(view->isLocked());
    stage.advance(0.1f);
    EXPECT_FALSE(view->isLocked());
    EXPECT_EQ(delegate.events.size(), 1u);
}

TEST_F(PagedView, JumpToAnotherPageEndsOnTheNextTick) {
    showPages(3);
    view->scrollToPage(2, false);
    EXPECT_FLOAT_EQ(offsetX(), -1120);
    EXPECT_EQ(delegate.events, std::vector<std::string>{"start 2"});
    stage.frames(1);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"start 2", "end 2"}));
    // With three pages the valid range is 0 to 2, so both calls are ignored without even a start
    // event.
    view->scrollToPage(3, false);
    view->scrollToPage(-1, false);
    EXPECT_EQ(delegate.events.size(), 2u);
}

TEST_F(PagedView, OnePageNeverMovesAndTapsReportIt) {
    showPages(1);
    stage.drag(Vec2(320, 480), Vec2(100, 480), 4);
    EXPECT_FLOAT_EQ(offsetX(), 0);
    // A drag that moved nothing ends as a tap.
    EXPECT_EQ(delegate.events, std::vector<std::string>{"click 0"});
    stage.tap(Vec2(320, 480));
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"click 0", "click 0"}));
}

TEST_F(PagedView, PageTooSmallToCountIsRefused) {
    LogCapture logs;
    EXPECT_EQ(QmrPageScrollView::createCCCgGameScrollView(Size(0.5f, 400), Size(0, 0), 3), nullptr);
    EXPECT_TRUE(logs.contains("cannot be counted"));
}

} // namespace
