/*
 * Shows a container node through a window of a fixed size and scrolls by moving that container,
 * whose position is the content offset. One finger drags and two fingers zoom; both end in
 * setContentOffset, which moves the container and tells the delegate. When a dragging finger
 * lifts, a per-frame callback lets the content glide on, and relocateContainer then animates it
 * back within its ends. The touch handlers and these callbacks share dragging_, touchMoved_ and
 * touchLength_, so a new touch stops motion under way. Children added to the view go into the
 * container.
 */
#include "platform/engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/Device.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Touch.h"

namespace qoru {

namespace {

// Per axis: within [low, high]; when the content is smaller than the view the range is empty, and the
// content rests at the view's left (high x) and top (low y).
float clampX(float x, float low, float high) { return low > high ? high : std::clamp(x, low, high); }
// With a view 200 high, content 150 high and the anchor at the bottom left, low is 50 and high is
// 0; resting at 50 puts the content's top edge on the view's. The test also matters because
// std::clamp is undefined when low exceeds high.
float clampY(float y, float low, float high) { return low > high ? low : std::clamp(y, low, high); }

bool scrollsHorizontally(ScrollView::Direction direction) {
    return direction == ScrollView::Direction::HORIZONTAL || direction == ScrollView::Direction::BOTH;
}

bool scrollsVertically(ScrollView::Direction direction) {
    return direction == ScrollView::Direction::VERTICAL || direction == ScrollView::Direction::BOTH;
}

} // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new ScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        // Deleted directly, since it has not been handed to the autorelease pool yet.
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

ScrollView* ScrollView::create() { return create(Size(200, 200)); }

bool ScrollView::init() { return initWithViewSize(Size(200, 200)); }

// container_ is set before the sizes because setViewSize computes the scroll limits from it. A
// container passed in keeps its own anchor settings, whereas setContainer forces the bottom left.
bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init())
        return false;
    if (container) {
        container_ = container;
    } else {
        container_ = Node::create();
        container_->ignoreAnchorPointForPosition(false);
        container_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    }
    setViewSize(viewSize);
    setTouchEnabled(true);
    touches_.reserve(4);
    delegate_ = nullptr;
    bounceable_ = true;
    clippingToBounds_ = true;
    direction_ = Direction::BOTH;
    container_->setPosition(Vec2::ZERO);
    touchLength_ = 0;
    // Calls the base class by name, as this class's addChild is there to fill the container.
    Layer::addChild(container_);
    // Equal limits pin the zoom at 1, so pinching has no effect until setMinScale or setMaxScale
    // widens the range.
    minScale_ = maxScale_ = 1;
    updateInset();
    return true;
}

// The listener's callbacks capture this, so it has to leave the dispatcher before the view is
// gone. The release pairs with the retain in setTouchEnabled.
ScrollView::~ScrollView() {
    if (touchListener_) {
        getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_->release();
    }
}

// The old container leaves together with its children; nothing is moved across, and the new one
// keeps the position it came with.
void ScrollView::setContainer(Node* container) {
    QORU_FAIL_IF_VOID(!container, "ScrollView: a null container is refused");
    if (container == container_)
        return;
    Node* old = container_;
    container_ = container;
    // The base version is needed because this class's own removeChild refuses to remove a
    // container.
    if (old)
        Layer::removeChild(old, true);
    container_->ignoreAnchorPointForPosition(false);
    container_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    Layer::addChild(container_);
    // The view size is unchanged; this recomputes the limits for the new container's size and
    // scale.
    setViewSize(viewSize_);
}

// Sets the window and the node's own size. It goes to Layer directly because setContentSize of
// this class resizes the container.
void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    Layer::setContentSize(size);
    updateInset();
}

void ScrollView::setContentSize(const Size& size) {
    // Layer::init sets a size before there is a container: that one is the node's own.
    if (!container_) {
        Layer::setContentSize(size);
        return;
    }
    container_->setContentSize(size);
    updateInset();
}

const Size& ScrollView::getContentSize() const {
    return container_ ? container_->getContentSize() : Layer::getContentSize();
}

// The offset at which the content's right and top edges meet the view's. A view 200 wide over
// content 500 wide, anchored at the left, gives -300 at scale 1 and -800 at scale 2.
Vec2 ScrollView::minContainerOffset() const {
    if (!container_)
        return Vec2::ZERO;
    Vec2 anchor = container_->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : container_->getAnchorPoint();
    float width = container_->getContentSize().width * container_->getScaleX();
    float height = container_->getContentSize().height * container_->getScaleY();
    return Vec2(viewSize_.width - (1 - anchor.x) * width, viewSize_.height - (1 - anchor.y) * height);
}

// The offset at which the content's left and bottom edges meet the view's: 0 for a bottom-left
// anchor, 250 for content 500 wide anchored in its middle.
Vec2 ScrollView::maxContainerOffset() const {
    if (!container_)
        return Vec2::ZERO;
    Vec2 anchor = container_->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : container_->getAnchorPoint();
    float width = container_->getContentSize().width * container_->getScaleX();
    float height = container_->getContentSize().height * container_->getScaleY();
    return Vec2(anchor.x * width, anchor.y * height);
}

// Widens the limits by a part of the view size, as the room a glide may overshoot into. The result
// is stored, so it has to be refreshed whenever the view size, content size or scale changes.
void ScrollView::updateInset() {
    if (!container_)
        return;
    Vec2 bounce(viewSize_.width * BOUNCE_PART, viewSize_.height * BOUNCE_PART);
    maxInset_ = maxContainerOffset() + bounce;
    minInset_ = minContainerOffset() - bounce;
}

// Averages the two view scales to turn points into pixels, then divides by the dots per inch: 10
// points at scale 2 and 160 dpi are 0.125 inch. The sign is kept, so callers compare the absolute
// value.
float ScrollView::convertDistanceFromPointToInch(float points) {
    GLView* view = Director::getInstance()->getOpenGLView();
    float scale = view ? (view->getScaleX() + view->getScaleY()) / 2 : 1;
    return points * scale / static_cast<float>(Device::getDPI());
}

Vec2 ScrollView::clampedOffset(const Vec2& offset, const Vec2& low, const Vec2& high) const {
    return Vec2(clampX(offset.x, low.x, high.x), clampY(offset.y, low.y, high.y));
}

// The limits apply here just when bouncing is off; with bouncing on, the offset is taken as given.
// The animated path hands the offset on unclamped.
void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, ANIMATED_SCROLL_TIME);
        return;
    }
    Vec2 target = offset;
    if (!bounceable_)
        target = clampedOffset(offset, minContainerOffset(), maxContainerOffset());
    container_->setPosition(target);
    notifyScrolled();
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    // A duration of 0 would be divided by in performedAnimatedScroll, so the move is made at once.
    if (duration <= 0) {
        stopAnimatedScroll();
        setContentOffset(offset, false);
        return;
    }
    // Starts from where the container is now. The callback reads these fields at every tick, so a
    // call during a running scroll redirects it without a jump.
    animationStart_ = container_->getPosition();
    animationTarget_ = offset;
    animationDuration_ = duration;
    animationElapsed_ = 0;
    schedule([this](float dt) { performedAnimatedScroll(dt); }, ANIMATED_SCROLL_KEY);
}

void ScrollView::performedAnimatedScroll(float dt) {
    // A finger on the content takes precedence, and the container stays where the animation had
    // brought it.
    if (dragging_) {
        stopAnimatedScroll();
        return;
    }
    animationElapsed_ += dt;
    // Linear progress capped at 1: 0.2 s into 0.5 s gives 0.4, so a scroll from 0 to -100 stands
    // at -40. The cap makes a long last frame land exactly on the target.
    float t = std::min(1.0f, animationElapsed_ / animationDuration_);
    container_->setPosition(animationStart_ + (animationTarget_ - animationStart_) * t);
    if (t < 1) {
        notifyScrolled();
        return;
    }
    // Unscheduled before the final notification, so a delegate that starts another animated scroll
    // from there does not have it cancelled.
    stopAnimatedScroll();
    stoppedAnimatedScroll();
}

void ScrollView::stoppedAnimatedScroll() { notifyScrolled(); }

void ScrollView::stopAnimatedScroll() {
    if (isScheduled(ANIMATED_SCROLL_KEY))
        unschedule(ANIMATED_SCROLL_KEY);
}

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2::ZERO; }

// Uses the limits without the bounce margin, and corrects just the axes that scroll. Content
// already inside is left alone, so no animation starts and the delegate is not called.
void ScrollView::relocateContainer(bool animated) {
    Vec2 old = container_->getPosition();
    Vec2 inside = clampedOffset(old, minContainerOffset(), maxContainerOffset());
    Vec2 target = old;
    if (scrollsHorizontally(direction_))
        target.x = inside.x;
    if (scrollsVertically(direction_))
        target.y = inside.y;
    if (target != old)
        setContentOffset(target, animated);
}

void ScrollView::notifyScrolled() {
    if (!delegate_)
        return;
    // The delegate may release the view while handling the call.
    RefGuard<ScrollView> alive(this);
    delegate_->scrollViewDidScroll(this);
}

void ScrollView::setZoomScale(float scale) {
    // The inner max keeps the range valid when the maximum is set below the minimum: limits of 2
    // and 1 give a scale of 2.
    float clamped = std::clamp(scale, minScale_, std::max(minScale_, maxScale_));
    if (clamped == container_->getScaleX() && clamped == container_->getScaleY())
        return;
    // The point under the fingers (or the view's centre) stays where it is.
    Vec2 centre = touchLength_ == 0 ? Vec2(viewSize_.width / 2, viewSize_.height / 2) : touchPoint_;
    Vec2 centreWorld = convertToWorldSpace(centre);
    // Remembers which point of the content lies under the centre. After scaling, movedTo is where
    // that point went, and the difference is scrolled back. With the container at 0 and the centre
    // at 100, going from scale 1 to 2 moves the point to 200, so the offset changes by -100.
    Vec2 inContainer = container_->convertToNodeSpace(centreWorld);
    container_->setScale(clamped);
    // The limits depend on the scaled size, and have to be right before the delegate or the next
    // glide uses them.
    updateInset();
    Vec2 movedTo = convertToNodeSpace(container_->convertToWorldSpace(inContainer));
    if (delegate_) {
        RefGuard<ScrollView> alive(this);
        delegate_->scrollViewDidZoom(this);
    }
    // Going through setContentOffset applies the limits when bouncing is off and reports the move,
    // so a zoom produces a scroll notification as well.
    setContentOffset(container_->getPosition() + (centre - movedTo));
}

void ScrollView::setZoomScale(float scale, bool animated) {
    // Zoom changes at once, animated or not: no screen waits for a zoom to finish.
    setZoomScale(scale);
}

float ScrollView::getZoomScale() const { return container_ ? container_->getScaleX() : 1; }

void ScrollView::setMinScale(float scale) {
    minScale_ = scale;
    // Applies the current zoom again so that it is pulled inside the new limits.
    setZoomScale(getZoomScale());
}

void ScrollView::setMaxScale(float scale) {
    maxScale_ = scale;
    setZoomScale(getZoomScale());
}

void ScrollView::setTouchEnabled(bool enabled) {
    // An existing listener is dropped first, so enabling twice does not handle each touch twice.
    if (touchListener_) {
        getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_->release();
        touchListener_ = nullptr;
    }
    if (!enabled) {
        dragging_ = false;
        touchMoved_ = false;
        // These are plain pointers to touches whose end will no longer be reported here once the
        // listener is gone.
        touches_.clear();
        return;
    }
    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->retain();
    // Lets other listeners receive the same touch, so a button inside the content can still be
    // tapped.
    touchListener_->setSwallowTouches(false);
    touchListener_->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    touchListener_->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    touchListener_->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    touchListener_->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

bool ScrollView::isTouchEnabled() const { return touchListener_ && touchListener_->isRegistered(); }

Rect ScrollView::getViewRect() const { return getNodeToWorldTransform().applyToRect(Rect(Vec2::ZERO, viewSize_)); }

// Compares in the container's coordinates, so the node should be a direct child of the container.
// With a view 200 wide, an offset of -300 shows x from 300 to 500 at scale 1, and from 150 to 250
// at scale 2.
bool ScrollView::isNodeVisible(Node* node) const {
    QORU_FAIL_IF(!node, false, "ScrollView: isNodeVisible of a null node");
    Vec2 offset = getContentOffset();
    float scale = getZoomScale();
    Rect shown(-offset.x / scale, -offset.y / scale, viewSize_.width / scale, viewSize_.height / scale);
    return shown.intersectsRect(node->getBoundingBox());
}

// A node's own flag says nothing about its parents, so the chain is walked up to the root.
bool ScrollView::hasVisibleAncestry() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

bool ScrollView::isTracked(const Touch* touch) const {
    return std::find(touches_.begin(), touches_.end(), touch) != touches_.end();
}

void ScrollView::forget(const Touch* touch) { std::erase(touches_, touch); }

// Returning true claims the touch, so its later events come to the handlers below, which ignore
// touches that are not in touches_.
bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    if (!hasVisibleAncestry())
        return false;
    // Two fingers at most; a finger that joins a drag under way is not taken.
    if (touches_.size() >= 2 || touchMoved_ || !getViewRect().containsPoint(touch->getLocation()))
        return false;
    if (!isTracked(touch))
        touches_.push_back(touch);
    if (touches_.size() == 1) {
        touchPoint_ = convertTouchToNodeSpace(touch);
        touchMoved_ = false;
        // Besides starting a drag, this makes a running glide or animated scroll stop at its next
        // tick, so a touch catches moving content.
        dragging_ = true;
        scrollDistance_ = Vec2::ZERO;
        touchLength_ = 0;
    } else {
        // The midpoint becomes the fixed point of the zoom. It is taken once, when the second
        // finger lands, and is not moved during the pinch.
        touchPoint_ = (convertTouchToNodeSpace(touches_[0]) + convertTouchToNodeSpace(touches_[1])) / 2;
        touchLength_ =
            container_->convertTouchToNodeSpace(touches_[0]).distance(container_->convertTouchToNodeSpace(touches_[1]));
        // Rules out dragging during a pinch. It stays false when one finger lifts, so the
        // remaining finger does not scroll.
        dragging_ = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    if (!hasVisibleAncestry() || !isTracked(touch))
        return;
    if (touches_.size() == 1 && dragging_) {
        Vec2 point = convertTouchToNodeSpace(touch);
        Vec2 move = point - touchPoint_;
        // In a view that scrolls one way, just movement along that axis counts towards the
        // threshold, so a sideways slip on a vertical list remains a tap.
        float distance = direction_ == Direction::VERTICAL     ? move.y
                         : direction_ == Direction::HORIZONTAL ? move.x
                                                               : move.length();
        if (!touchMoved_ && std::fabs(convertDistanceFromPointToInch(distance)) < MOVE_INCH)
            return;
        // The move that tells a drag from a tap does not scroll: the content never jumps by the threshold.
        if (!touchMoved_)
            move = Vec2::ZERO;
        // Each move is measured from the previous one; on the move that crosses the threshold this
        // also discards the distance covered so far.
        touchPoint_ = point;
        touchMoved_ = true;
        if (direction_ == Direction::VERTICAL)
            move.x = 0;
        else if (direction_ == Direction::HORIZONTAL)
            move.y = 0;
        // The last step is kept as the starting speed of the glide, in points per frame.
        scrollDistance_ = move;
        setContentOffset(container_->getPosition() + move);
    } else if (touches_.size() == 2 && !dragging_ && touchLength_ > 0) {
        // Measured in container space, which itself shrinks under the fingers as the zoom grows,
        // so the result does not run away. Fingers spread from 100 to 200 at scale 1 give 2 * 1 =
        // 2; the next event then measures 100 again and the zoom stays at 2.
        float length =
            container_->convertTouchToNodeSpace(touches_[0]).distance(container_->convertTouchToNodeSpace(touches_[1]));
        setZoomScale(getZoomScale() * length / touchLength_);
    }
}

// The glide is scheduled before the touch is forgotten, as the test needs the finger still
// counted. dragging_ is cleared below, before the first tick, which would otherwise end the glide
// at once. A pinch leaves touchMoved_ false and so starts none.
void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    if (isTracked(touch)) {
        if (touches_.size() == 1 && touchMoved_ && hasVisibleAncestry())
            schedule([this](float dt) { deaccelerateScrolling(dt); }, DECELERATE_KEY);
        forget(touch);
    }
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
    }
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    // Saved because the flag is cleared before it is needed. The relocation comes last, since an
    // animated scroll stops itself while dragging_ is set.
    bool moved = touchMoved_;
    if (isTracked(touch))
        forget(touch);
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
        // A drag cut short does not leave the content beyond its ends.
        if (moved)
            relocateContainer(true);
    }
}

// Runs once per frame and moves by a step per call, without using dt, so the glide's length
// depends on the number of frames.
void ScrollView::deaccelerateScrolling(float dt) {
    if (dragging_) {
        unschedule(DECELERATE_KEY);
        return;
    }
    // With bouncing the glide may run into the margin beyond the ends; without it, the ends
    // themselves are the limit.
    Vec2 low = bounceable_ ? minInset_ : minContainerOffset();
    Vec2 high = bounceable_ ? maxInset_ : maxContainerOffset();
    Vec2 position = container_->getPosition() + scrollDistance_;
    Vec2 inside = clampedOffset(position, low, high);
    if (scrollsHorizontally(direction_))
        position.x = inside.x;
    if (scrollsVertically(direction_))
        position.y = inside.y;
    // Reduced after use, so the first tick still moves by the full last drag step.
    scrollDistance_ = scrollDistance_ * DECELERATION_RATE;
    setContentOffset(position);

    // Read back rather than taken from position, because setContentOffset may clamp and its
    // delegate may move the container.
    Vec2 now = container_->getPosition();
    bool stopped =
        std::fabs(scrollDistance_.x) <= DECELERATION_STOP && std::fabs(scrollDistance_.y) <= DECELERATION_STOP;
    // Reaching a limit ends the glide whatever speed is left. If the range is empty, with low
    // above high, one of the tests holds for any position and the glide ends on its first tick.
    if (scrollsVertically(direction_) && (now.y >= high.y || now.y <= low.y))
        stopped = true;
    if (scrollsHorizontally(direction_) && (now.x >= high.x || now.x <= low.x))
        stopped = true;
    if (stopped) {
        unschedule(DECELERATE_KEY);
        // Brings content that stopped in the bounce margin back to its end; elsewhere it does
        // nothing.
        relocateContainer(true);
    }
}

// Falls back to the layer while there is no container yet, and for the container itself, which
// cannot be its own child. The other overloads follow the same rule.
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (!container_ || child == container_)
        Layer::addChild(child, localZOrder, tag);
    else
        container_->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!container_ || child == container_)
        Layer::addChild(child, localZOrder, name);
    else
        container_->addChild(child, localZOrder, name);
}

void ScrollView::addChild(Node* child) {
    if (!container_ || child == container_)
        Layer::addChild(child);
    else
        container_->addChild(child);
}

void ScrollView::addChild(Node* child, int localZOrder) {
    if (!container_ || child == container_)
        Layer::addChild(child, localZOrder);
    else
        container_->addChild(child, localZOrder);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    QORU_FAIL_IF_VOID(child && child == container_, "ScrollView: the container stays; replace it with setContainer");
    // Nodes that are not direct children of the container are left to the layer to find.
    if (child && container_ && child->getParent() == container_)
        container_->removeChild(child, cleanup);
    else
        Layer::removeChild(child, cleanup);
}

void ScrollView::removeChildByTag(int tag, bool cleanup) {
    // The container is searched first, so its child wins if the layer has one with the same tag.
    if (Node* child = container_ ? container_->getChildByTag(tag) : nullptr)
        container_->removeChild(child, cleanup);
    else
        Layer::removeChildByTag(tag, cleanup);
}

void ScrollView::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = container_ ? container_->getChildByName(name) : nullptr)
        container_->removeChild(child, cleanup);
    else
        Layer::removeChildByName(name, cleanup);
}

void ScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

// Empties the container but keeps it, so the view can be filled again with its offset and scale
// unchanged.
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (container_)
        container_->removeAllChildrenWithCleanup(cleanup);
}

Node* ScrollView::getChildByTag(int tag) const {
    if (Node* child = container_ ? container_->getChildByTag(tag) : nullptr)
        return child;
    return Layer::getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const {
    if (Node* child = container_ ? container_->getChildByName(name) : nullptr)
        return child;
    return Layer::getChildByName(name);
}

// Leaving the stage can cut a touch short. Clearing the state here means the view does not come
// back with an old finger counted or half a drag in progress.
void ScrollView::onExit() {
    Layer::onExit();
    touches_.clear();
    dragging_ = false;
    touchMoved_ = false;
}

std::string ScrollView::getDescription() const {
    Vec2 offset = getContentOffset();
    return formatted("<ScrollView | view = %gx%g | offset = (%g, %g)>", viewSize_.width, viewSize_.height, offset.x,
                     offset.y);
}

} // namespace qoru
