/*
 * Turns touches into scrolling and zooming of a container node. One finger drags and two pinch;
 * touches_, dragging_ and touchMoved_ tell which is going on, and scrollDistance_ carries the last
 * drag step into the glide after release. Drag and glide both go through setContentOffset, which
 * applies the limits and notifies. An animated scroll is instead an action on the container, with
 * a scheduled callback reporting its progress.
 */
#include "ui/BoScrollview.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Touch.h"

using namespace qoru;

namespace {

constexpr int animatedScrollTag = 0x5C011;

bool outside(float value, float low, float high) { return value < low || value > high; }

} // namespace

BoScrollview* BoScrollview::create(const Size& viewSize, Node* container) {
    auto* view = new BoScrollview();
    if (view->initWithViewSize(viewSize, container)) {
        view->autorelease();
        return view;
    }
    view->release();
    return nullptr;
}

bool BoScrollview::initWithViewSize(const Size& viewSize, Node* container) {
    if (!container) {
        container = Layer::create();
        container->ignoreAnchorPointForPosition(false);
        container->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    }
    if (!ScrollView::initWithViewSize(viewSize, container))
        return false;
    canOutWindows = true;
    touches_.reserve(15);
    return true;
}

void BoScrollview::setTouchEnabled(bool enabled) { ScrollView::setTouchEnabled(enabled); }

void BoScrollview::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, ANIMATED_SCROLL_TIME);
        return;
    }
    Vec2 target = offset;
    if (!(bounceable_ && canOutWindows))
        target = clampedOffset(offset, minContainerOffset(), maxContainerOffset());
    container_->setPosition(target);
    notifyScrolled();
}

void BoScrollview::setContentOffsetInDuration(const Vec2& offset, float duration) {
    // The tag finds a move that is still running, so two moves do not pull the container at once;
    // the stopped sequence never reaches its closing call.
    container_->stopActionByTag(animatedScrollTag);
    Action* move = Sequence::create(EaseSineOut::create(MoveTo::create(duration, offset)),
                                    CallFunc::create([this] { stoppedAnimatedScroll(); }), nullptr);
    move->setTag(animatedScrollTag);
    container_->runAction(move);
    // The move action sets the container's position itself, without setContentOffset, so no limit
    // is applied and each frame has to be reported from here.
    schedule([this](float dt) { performedAnimatedScroll(dt); }, ANIMATED_SCROLL_KEY);
}

void BoScrollview::performedAnimatedScroll(float dt) {
    if (dragging_) {
        stopAnimatedScroll();
        return;
    }
    notifyScrolled();
}

void BoScrollview::stoppedAnimatedScroll() {
    stopAnimatedScroll();
    notifyScrolled();
}

// Once a drag has begun, touchMoved_ refuses a second finger, so a scroll cannot turn into a pinch
// halfway.
bool BoScrollview::onTouchBegan(Touch* touch, Event* event) {
    if (!isVisible())
        return false;
    // Two fingers at most: a third is refused.
    if (touches_.size() >= 2 || touchMoved_ || !getViewRect().containsPoint(touch->getLocation()))
        return false;
    if (!isTracked(touch))
        touches_.push_back(touch);
    if (touches_.size() == 1) {
        touchPoint_ = convertTouchToNodeSpace(touch);
        touchMoved_ = false;
        dragging_ = true;
        scrollDistance_ = Vec2::ZERO;
        touchLength_ = 0;
    } else {
        touchPoint_ = (convertTouchToNodeSpace(touches_[0]) + convertTouchToNodeSpace(touches_[1])) / 2;
        touchLength_ =
            container_->convertTouchToNodeSpace(touches_[0]).distance(container_->convertTouchToNodeSpace(touches_[1]));
        // A pinch does not scroll. When one of its fingers lifts, the other does nothing alone,
        // but a new finger can join it for another pinch.
        dragging_ = false;
    }
    return true;
}

void BoScrollview::onTouchMoved(Touch* touch, Event* event) {
    if (!isVisible() || !isTracked(touch))
        return;
    if (touches_.size() == 1 && dragging_) {
        Vec2 point = convertTouchToNodeSpace(touches_[0]);
        Vec2 move = point - touchPoint_;
        Vec2 position = container_->getPosition();
        Vec2 low = minContainerOffset();
        Vec2 high = maxContainerOffset();
        // The raw movement is kept for the drag threshold and the damped one moves the content:
        // beyond an end, a 10-unit drag gives distance 10 and a move of 3.5. The test uses the
        // position before this move, so the step that crosses the end counts in full.
        float distance = 0;
        switch (direction_) {
        case Direction::VERTICAL:
            distance = move.y;
            if (outside(position.y, low.y, high.y))
                move.y *= outsideFactor;
            break;
        case Direction::HORIZONTAL:
            distance = move.x;
            if (outside(position.x, low.x, high.x))
                move.x *= outsideFactor;
            break;
        default:
            distance = move.length();
            if (outside(position.y, low.y, high.y))
                move.y *= outsideFactor;
            if (outside(position.x, low.x, high.x))
                move.x *= outsideFactor;
            break;
        }
        if (!touchMoved_) {
            // touchPoint_ stays where it was on this return, so slow small moves add up until they
            // pass the threshold.
            if (std::fabs(convertDistanceFromPointToInch(distance)) < MOVE_INCH)
                return;
            // The move that tells a drag from a tap does not scroll.
            move = Vec2::ZERO;
        }
        touchPoint_ = point;
        touchMoved_ = true;
        if (direction_ == Direction::HORIZONTAL)
            move.y = 0;
        else if (direction_ == Direction::VERTICAL)
            move.x = 0;
        scrollDistance_ = move;
        setContentOffset(position + move);
    } else if (touches_.size() == 2 && !dragging_ && touchLength_ > 0) {
        // Lengths are taken in the container's own space, so zoom already applied cancels out.
        // From zoom 1 and 100 units, spreading to 120 gives zoom 1.2; if the fingers then rest,
        // the length reads 120 / 1.2 = 100 and the zoom stays.
        float length =
            container_->convertTouchToNodeSpace(touches_[0]).distance(container_->convertTouchToNodeSpace(touches_[1]));
        setZoomScale(getZoomScale() * length / touchLength_);
    }
}

void BoScrollview::onTouchEnded(Touch* touch, Event* event) {
    if (!isVisible())
        return;
    if (isTracked(touch)) {
        // The count is read before the touch is forgotten: only the last finger of a real drag
        // starts the glide, and a tap, with touchMoved_ false, starts none.
        if (touches_.size() == 1 && touchMoved_)
            schedule([this](float dt) { deaccelerateScrolling(dt); }, DECELERATE_KEY);
        forget(touch);
    }
    if (touches_.empty()) {
        // The glide stops itself while dragging_ is true, so release has to clear it.
        dragging_ = false;
        touchMoved_ = false;
    }
}

void BoScrollview::onTouchCancelled(Touch* touch, Event* event) {
    if (!isVisible())
        return;
    forget(touch);
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
    }
}

void BoScrollview::deaccelerateScrolling(float dt) {
    if (dragging_) {
        unschedule(DECELERATE_KEY);
        return;
    }
    container_->setPosition(container_->getPosition() + scrollDistance_);
    Vec2 low = bounceable_ ? minInset_ : minContainerOffset();
    Vec2 high = bounceable_ ? maxInset_ : maxContainerOffset();
    scrollDistance_ = scrollDistance_ * DECELERATION_RATE;
    // Setting the same position again applies the limits to the step just made and notifies.
    setContentOffset(container_->getPosition());

    // The bounds of both axes count, whatever the direction.
    Vec2 now = container_->getPosition();
    // The comparisons are inclusive because a clamped container rests exactly on its limit.
    bool stopped =
        (std::fabs(scrollDistance_.x) <= DECELERATION_STOP && std::fabs(scrollDistance_.y) <= DECELERATION_STOP) ||
        now.y >= high.y || now.y <= low.y || now.x >= high.x || now.x <= low.x;
    if (stopped) {
        unschedule(DECELERATE_KEY);
        relocateContainer(true);
    }
}
