/*
 * Follows a drag and settles the content on a page. A touch sets the lock and stores the starting
 * offset, moves shift the container, and the release either reports a tap or lets adjustScrollView
 * choose a page for scrollToPage. That method starts the movement and schedules a callback that
 * clears the lock when it is over, so the lock spans both touch and glide. The page on show is
 * read from the content offset, while currentPage holds the last page a glide was sent to.
 */
#include "ui/QmrPageScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/base/Log.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Touch.h"

using namespace qoru;

namespace {

constexpr const char* scrollEndKey = "QmrPageScrollView.scrollEnd";
constexpr const char* unlockKey = "QmrPageScrollView.unlock";

} // namespace

QmrPageScrollView* QmrPageScrollView::createCCCgGameScrollView(const Size& pageSize, const Size& tapSize,
                                                               int pageCount) {
    QORU_FAIL_IF(pageSize.width < 1 || pageSize.height < 1, nullptr,
                 "QmrPageScrollView: a page of %.1f x %.1f cannot be counted", pageSize.width, pageSize.height);
    if (pageCount == 0)
        log("QmrPageScrollView: createCCCgGameScrollView with no page");
    auto* view = new QmrPageScrollView();
    if (view->initWithPageSizeAndPageCount(pageSize, tapSize, pageCount)) {
        view->autorelease();
        return view;
    }
    view->release();
    return nullptr;
}

// The page count and size are stored before setDirection runs, because its vertical branch
// computes the starting offset from both.
bool QmrPageScrollView::initWithPageSizeAndPageCount(const Size& size, const Size& tap, int count) {
    if (!ScrollView::init())
        return false;
    locked = false;
    pageCount = count;
    pageSize = size;
    tapSize = (tap.width == 0 && tap.height == 0) ? size : tap;
    setViewSize(size);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setDirection(Direction::HORIZONTAL);
    setBounceable(true);
    setTouchEnabled(true);
    return true;
}

// Vertical content starts at its lowest offset, which shows the top page first: 3 pages of 800
// start at y = -1600. Offsets therefore count vertical pages from the bottom, and clicks and
// scroll ends flip the index before reporting it.
void QmrPageScrollView::setDirection(Direction direction) {
    if (direction == Direction::VERTICAL) {
        pageDirection = 1;
        ScrollView::setDirection(Direction::VERTICAL);
        setContentOffset(Vec2(0, -pageSize.height * static_cast<float>(pageCount - 1)));
        return;
    }
    pageDirection = 0;
    ScrollView::setDirection(Direction::HORIZONTAL);
}

int QmrPageScrollView::pageLength() const {
    return std::max(1, static_cast<int>(pageDirection == 1 ? pageSize.height : pageSize.width));
}

Vec2 QmrPageScrollView::offsetOfPage(int index) const {
    float i = static_cast<float>(index);
    return pageDirection == 1 ? Vec2(0, -i * pageSize.height) : Vec2(-i * pageSize.width, 0);
}

// The division truncates toward zero, so a page counts as reached only once the full length before
// it has passed: with pages of 640, offset -600 gives 0 and -960 gives 1.
int QmrPageScrollView::getCurPage() const {
    Vec2 offset = getContentOffset();
    float along = pageDirection == 1 ? offset.y : offset.x;
    return std::abs(static_cast<int>(along / static_cast<float>(pageLength())));
}

void QmrPageScrollView::scrollToPage(int index, bool animated) {
    if (index < 0 || index >= pageCount)
        return;
    // Pending callbacks are dropped before the new movement starts, so that the end of an earlier
    // glide can neither unlock the view nor report a page in the middle of this one.
    locked = true;
    unscheduleAllCallbacks();
    Vec2 target = offsetOfPage(index);
    float duration = 0;
    if (animated) {
        // The speed is constant, so time grows with distance: 640 points at 1500 per second take
        // about 0.43 s.
        duration = getContentOffset().distance(target) / adjustSpeed;
        setContentOffsetInDuration(target, duration);
    } else {
        setContentOffset(target, false);
    }
    if (pageDelegate)
        pageDelegate->scrollViewStartAdjust(index, duration);
    // currentPage still holds the previous target here. Going back to that same page only unlocks,
    // 0.1 s after arrival, and reports no scroll end.
    if (index == currentPage) {
        // Keyed, so that a later glide cancels it with the other callbacks instead of being freed half-way.
        scheduleOnce([this](float) { locked = false; }, duration + 0.1f, unlockKey);
        return;
    }
    scheduleOnce([this](float dt) { onScrollEnd(dt); }, duration, scrollEndKey);
    currentPage = index;
}

void QmrPageScrollView::onScrollEnd(float dt) {
    locked = false;
    if (pageDelegate)
        pageDelegate->scrollViewScrollEnd(pageDirection == 1 ? pageCount - getCurPage() - 1 : getCurPage());
}

// The page is counted from where the drag began, so a long drag still turns a single page. With
// horizontal pages of 640, a drag from -640 to -700 moves by -60 and goes to page 2; a move of 50
// or less returns to page 1.
void QmrPageScrollView::adjustScrollView(const Vec2& start, const Vec2& end) {
    float s = pageDirection == 1 ? start.y : start.x;
    float e = pageDirection == 1 ? end.y : end.x;
    int from = std::abs(static_cast<int>(s / static_cast<float>(pageLength())));
    int moved = static_cast<int>(e - s);
    int target = from;
    if (moved < -turnDistance)
        target = from + 1;
    else if (moved > turnDistance)
        target = from - 1;
    target = std::clamp(target, 0, std::max(0, pageCount - 1));
    scrollToPage(target, true);
}

void QmrPageScrollView::scrollToNextPage() {
    if (getCurPage() + 1 < pageCount)
        scrollToPage(getCurPage() + 1, true);
}

void QmrPageScrollView::scrollToPrePage() {
    if (getCurPage() > 0)
        scrollToPage(getCurPage() - 1, true);
}

bool QmrPageScrollView::onTouchBegan(Touch* touch, Event* event) {
    if (locked)
        return false;
    locked = true;
    lastTouchPoint = touch->getLocation();
    touchStartOffset = getContentOffset();
    return true;
}

void QmrPageScrollView::onTouchMoved(Touch* touch, Event* event) {
    if (pageCount < 2)
        return;
    Vec2 move = touch->getLocation() - lastTouchPoint;
    lastTouchPoint = touch->getLocation();
    Vec2 position = container_->getPosition();
    Vec2 low = minContainerOffset();
    Vec2 high = maxContainerOffset();
    if (pageDirection == 1) {
        // Past either end the content lags behind the finger: a move of 20 points shifts it by 7.
        if (position.y < low.y || position.y > high.y)
            move.y *= outsideFactor;
        move.x = 0;
    } else {
        if (position.x < low.x || position.x > high.x)
            move.x *= outsideFactor;
        move.y = 0;
    }
    scrollDistance_ = move;
    setContentOffset(position + move);
}

void QmrPageScrollView::onTouchEnded(Touch* touch, Event* event) {
    Vec2 location = touch->getLocation();
    Vec2 offset = getContentOffset();
    // Any change of offset makes the touch a drag, and the lock is then left for the glide's
    // callback to clear.
    if (offset != touchStartOffset) {
        adjustScrollView(touchStartOffset, offset);
        return;
    }
    int page = pageDirection == 1 ? pageCount - 1 - getCurPage() : getCurPage();
    Vec2 position = getPosition();
    Vec2 anchor = getAnchorPoint();
    // The area is laid around the anchor: at position (320, 480) with anchor 0.5, a tap size of
    // 600 x 400 covers x 20 to 620 and y 280 to 680.
    Rect tapArea(position.x - anchor.x * tapSize.width, position.y - anchor.y * tapSize.height, tapSize.width,
                 tapSize.height);
    if (tapArea.containsPoint(location) && pageDelegate)
        pageDelegate->scrollViewPageClicked(page);
    locked = false;
}

// A cancelled touch settles like a released drag but is never reported as a tap.
void QmrPageScrollView::onTouchCancelled(Touch* touch, Event* event) {
    adjustScrollView(touchStartOffset, getContentOffset());
}
