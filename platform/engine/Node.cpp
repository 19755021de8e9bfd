/*
 * Keeps a tree of nodes in drawing order and carries placement, colour, opacity and life-cycle
 * calls through it. A parent holds one reference to a child from addChild until removeChild or its
 * own destruction, and the child's parent_ points back without one. The running_ flag ties the
 * parts together: onEnter sets it and resumes the node's schedules, actions and listeners, onExit
 * clears it and pauses them, and whatever is started while it is false begins paused. Colour and
 * opacity are pushed down when they change, whereas transforms are computed on request by walking
 * up the parents. Loops that call out to life-cycle methods run over a copy of the child list,
 * since those calls may add or remove children.
 */
#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Touch.h"

namespace qoru {

namespace {

// One counter serves the nodes of all parents. It is incremented before use, so 0 remains the
// value of a node that was never added.
unsigned int nextOrderOfArrival = 0;

// Orders siblings by z first and arrival second. With (z, arrival) pairs (0, 7), (-1, 9) and (0,
// 3), the order is (-1, 9), (0, 3), (0, 7). The insertions and visit() both depend on children_
// being in this order.
bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder())
        return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

float radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

} // namespace

// Both managers are retained because the node calls them again in its destructor, which may run
// after the director has let go of them.
Node::Node() {
    Director* director = Director::getInstance();
    actionManager_ = director->getActionManager();
    actionManager_->retain();
    scheduler_ = director->getScheduler();
    scheduler_->retain();
}

bool Node::init() { return true; }

Node::~Node() {
    // The list is emptied before any child is released, so code run by a child's destruction finds
    // no half-released children here. Clearing parent_ first matters for a child that someone else
    // still holds: it would otherwise keep a pointer to a destroyed parent.
    std::vector<Node*> children;
    children.swap(children_);
    for (Node* child : children) {
        child->parent_ = nullptr;
        child->release();
    }
    // Removal comes before the release, which may drop the last reference to the manager. No
    // onExit or cleanup runs from here, so this is where a node destroyed without them leaves its
    // actions, schedules and listeners.
    actionManager_->removeAllActionsFromTarget(this);
    actionManager_->release();
    scheduler_->unscheduleAllForTarget(this);
    scheduler_->release();
    getEventDispatcher()->removeEventListenersForTarget(this);
    if (userObject_)
        userObject_->release();
}

// Tree.

void Node::addChild(Node* child) {
    // The null check can't be left to the overload called below, because the arguments already
    // read the child's fields.
    QORU_FAIL_IF_VOID(!child, "Node::addChild: no child");
    addChild(child, child->localZOrder_, child->name_);
}

void Node::addChild(Node* child, int localZOrder) {
    QORU_FAIL_IF_VOID(!child, "Node::addChild: no child");
    addChild(child, localZOrder, child->name_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    QORU_FAIL_IF_VOID(!child, "Node::addChild: no child");
    // Checked here as well as in the final overload, so that a refused child keeps its old tag.
    QORU_FAIL_IF_VOID(child->parent_, "Node::addChild: the child has a parent already");
    child->tag_ = tag;
    addChild(child, localZOrder, child->name_);
}

// The other overloads end here, so this is the one place where a child is linked in. The parent
// takes its reference before the child is listed, and a refused child is left unchanged.
void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    QORU_FAIL_IF_VOID(!child, "Node::addChild: no child");
    QORU_FAIL_IF_VOID(child == this, "Node::addChild: a node cannot be its own child");
    QORU_FAIL_IF_VOID(child->parent_, "Node::addChild: the child has a parent already");
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++nextOrderOfArrival;
    // The shorter overloads pass the child's own name_ by reference, in which case there is
    // nothing to copy.
    if (&child->name_ != &name)
        child->name_ = name;
    // z and arrival must be set before this search, which compares them. The new child has the
    // latest arrival, so it lands after its equals: adding z 0 to children with z 0, 0, 1 puts it
    // at index 2.
    children_.insert(std::upper_bound(children_.begin(), children_.end(), child, drawsBefore), child);
    // The child's displayed values still reflect its life outside this parent, so they are
    // recomputed now rather than at the next change of opacity or colour.
    if (cascadeOpacity_)
        child->updateDisplayedOpacity(displayedOpacity_);
    if (cascadeColor_)
        child->updateDisplayedColor(displayedColor_);
    // A child added to a running parent gets both enter calls at once. Under a parent that isn't
    // running it waits for the parent's own onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this)
        return;
    // The exit and cleanup calls below may drop other references to the child, which is still
    // needed afterwards.
    RefGuard<Node> keep(child);
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup)
        child->cleanup();
    // The callbacks above may have moved the child already.
    auto it = std::find(children_.begin(), children_.end(), child);
    // If a callback removed the child, that inner call has already given up the parent's
    // reference. Going on would give it up twice.
    if (it == children_.end())
        return;
    children_.erase(it);
    child->parent_ = nullptr;
    // The parent's reference goes to the pool, so a node removed inside a call-back, the caller's own
    // ancestors included, lives until the frame ends and nothing on the way back reads freed memory.
    child->autorelease();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
    else
        log("Node::removeChildByTag: no child with tag %d", tag);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name))
        removeChild(child, cleanup);
    else
        log("Node::removeChildByName: no child named \"%s\"", name.c_str());
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // removeChild erases from children_, so the loop needs its own list. The references keep later
    // entries valid even if an earlier child's exit removes them, and removeChild then ignores
    // them because their parent_ has changed.
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (const auto& child : children)
        removeChild(child.get(), cleanup);
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_)
        parent_->removeChild(this, cleanup);
}

// Looks at direct children, not deeper, and returns the first match in drawing order. With
// duplicate tags that is the one drawn furthest back.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag)
            return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name)
            return child;
    return nullptr;
}

// A node without a parent is its own root. The cast yields null when the root is some other kind
// of node, as in a tree not yet attached to a scene.
Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_)
        root = root->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZOrder_ = z;
}

void Node::reorderChild(Node* child, int localZOrder) {
    QORU_FAIL_IF_VOID(!child || child->parent_ != this, "Node::reorderChild: not a child of this node");
    // An unchanged z keeps the child's place among its equals. Only a real change gives it a new
    // arrival number and puts it in front of siblings with the same z.
    if (child->localZOrder_ == localZOrder)
        return;
    // The result is used without a test, which relies on parent_ and children_ agreeing: a child
    // whose parent_ is this node must be in the list.
    auto it = std::find(children_.begin(), children_.end(), child);
    children_.erase(it);
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++nextOrderOfArrival;
    children_.insert(std::upper_bound(children_.begin(), children_.end(), child, drawsBefore), child);
}

void Node::sortAllChildren() {
    // Insertions already keep the order, so this is normally a single pass that moves nothing.
    if (!std::is_sorted(children_.begin(), children_.end(), drawsBefore))
        std::stable_sort(children_.begin(), children_.end(), drawsBefore);
    childrenSorted_ = true;
}

void Node::childrenChanged() { sortAllChildren(); }

// Placement.

void Node::setPosition(const Vec2& position) { position_ = position; }

void Node::getPosition(float* x, float* y) const {
    if (x)
        *x = position_.x;
    if (y)
        *y = position_.y;
}

void Node::setAnchorPoint(const Vec2& anchor) { anchorPoint_ = anchor; }

Vec2 Node::getAnchorPointInPoints() const {
    // The anchor is a fraction of the size: (0.5, 0.5) on a 100 x 40 node gives (50, 20).
    return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

void Node::ignoreAnchorPointForPosition(bool ignore) { ignoreAnchorPointForPosition_ = ignore; }

void Node::setContentSize(const Size& size) { contentSize_ = size; }

void Node::setScale(float scale) {
    // Writes the fields directly, while the two-argument form goes through the virtual setScaleX
    // and setScaleY. A subclass that must see every scale change has to override this one too.
    scaleX_ = scale;
    scaleY_ = scale;
}

void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX) { scaleX_ = scaleX; }

void Node::setScaleY(float scaleY) { scaleY_ = scaleY; }

void Node::setRotation(float degrees) { rotation_ = degrees; }

void Node::setSkewX(float degrees) { skewX_ = degrees; }

void Node::setSkewY(float degrees) { skewY_ = degrees; }

// Look.

void Node::setOpacity(uint8_t opacity) {
    realOpacity_ = opacity;
    // 255 stands for a parent that doesn't cascade, or for no parent, and leaves the node's own
    // opacity as it is.
    uint8_t parentOpacity = 255;
    if (parent_ && parent_->cascadeOpacity_)
        parentOpacity = parent_->displayedOpacity_;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as an int and can't overflow; the division rounds down. An opacity
    // of 128 under a parent shown at 128 gives 16384 / 255 = 64. realOpacity_ stays untouched, so
    // repeated updates don't fade the node further.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    if (cascadeOpacity_)
        for (Node* child : children_)
            child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled)
        return;
    cascadeOpacity_ = enabled;
    if (enabled) {
        // Switching on recomputes this node and pushes the result down. Switching off passes 255
        // instead, which returns the children to their own opacity.
        setOpacity(realOpacity_);
    } else {
        for (Node* child : children_)
            child->updateDisplayedOpacity(255);
    }
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    Color3B parentColor = Color3B::WHITE;
    if (parent_ && parent_->cascadeColor_)
        parentColor = parent_->displayedColor_;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled by the parent's: 200 under 128 gives 25600 / 255 = 100. White leaves
    // the colour unchanged, which is why it serves as the neutral parent colour.
    displayedColor_ = Color3B(static_cast<uint8_t>(realColor_.r * parentColor.r / 255),
                              static_cast<uint8_t>(realColor_.g * parentColor.g / 255),
                              static_cast<uint8_t>(realColor_.b * parentColor.b / 255));
    if (cascadeColor_)
        for (Node* child : children_)
            child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled)
        return;
    cascadeColor_ = enabled;
    if (enabled) {
        // Mirrors the opacity switch: on tints the children through this node, off hands them
        // white so that they show their own colours again.
        setColor(realColor_);
    } else {
        for (Node* child : children_)
            child->updateDisplayedColor(Color3B::WHITE);
    }
}

// Geometry.

Rect Node::getBoundingBox() const {
    // Covers the node's own content size, not its children. For a rotated node it is the box
    // around the turned rectangle, in the parent's space.
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

AffineTransform Node::getNodeToParentTransform() const {
    const Vec2 anchor = getAnchorPointInPoints();
    float x = position_.x, y = position_.y;
    // Adding the anchor offset here cancels the shift by toAnchor when the node is neither scaled
    // nor turned. A 100 x 40 node with anchor (50, 20) at (10, 10) is moved to (60, 30), so its
    // corner lands on (10, 10). Scale and rotation still pivot on the anchor.
    if (ignoreAnchorPointForPosition_) {
        x += anchor.x;
        y += anchor.y;
    }
    // Rotation is clockwise in degrees, as the screens give it.
    const float angle = -radians(rotation_);
    const float cosine = std::cos(angle), sine = std::sin(angle);
    const AffineTransform toAnchor{1, 0, 0, 1, -anchor.x, -anchor.y};
    const AffineTransform scale{scaleX_, 0, 0, scaleY_, 0, 0};
    const AffineTransform skew{1, std::tan(radians(skewY_)), std::tan(radians(skewX_)), 1, 0, 0};
    const AffineTransform rotate{cosine, sine, -sine, cosine, 0, 0};
    const AffineTransform translate{1, 0, 0, 1, x, y};
    // The innermost step applies to a point first: anchor to the origin, then scale, skew,
    // rotation and finally the move into place. Another order would change the pivot or let the
    // scale stretch the position.
    return translate.concat(rotate.concat(skew.concat(scale.concat(toAnchor))));
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform transform = getNodeToParentTransform();
    // Each ancestor's transform is applied after those below it, up to and including the root.
    // Nothing is cached, so the cost grows with depth.
    for (const Node* ancestor = parent_; ancestor; ancestor = ancestor->parent_)
        transform = ancestor->getNodeToParentTransform().concat(transform);
    return transform;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measures from the anchor instead of the bottom-left corner: with the anchor at (50, 20), the
    // node point (60, 30) becomes (10, 10).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2::ZERO;
}

// Life cycle.

void Node::onEnter() {
    // Set before anything is called, so that a child added during the calls below is entered by
    // addChild at once. The loop's running_ test then keeps a child from entering twice.
    running_ = true;
    resume();
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (const auto& child : children)
        if (child->parent_ == this && !child->running_)
            child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (const auto& child : children)
        if (child->parent_ == this)
            child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (const auto& child : children)
        if (child->parent_ == this)
            child->onExitTransitionDidStart();
}

void Node::onExit() {
    // Off the stage first, so that pausing drops the claims of its touch listeners instead of cancelling
    // them into a screen that is leaving.
    running_ = false;
    pause();
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (const auto& child : children)
        if (child->parent_ == this && child->running_)
            child->onExit();
}

void Node::cleanup() {
    // Goes through the whole subtree, whether or not the nodes are running. Event listeners are
    // left alone.
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (const auto& child : children)
        child->cleanup();
}

// Actions.

Action* Node::runAction(Action* action) {
    QORU_FAIL_IF(!action, nullptr, "Node::runAction: no action");
    // The last argument is the paused flag. A node that isn't running registers its action paused,
    // and resume() in onEnter starts it.
    actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { actionManager_->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { actionManager_->removeAction(action); }

void Node::stopActionByTag(int tag) { actionManager_->removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { actionManager_->removeAllActionsByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actionManager_->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return actionManager_->getNumberOfRunningActionsInTarget(this); }

void Node::setActionManager(ActionManager* manager) {
    QORU_FAIL_IF_VOID(!manager, "Node::setActionManager: no action manager");
    if (manager == actionManager_)
        return;
    // Actions are dropped, not carried over. The new manager is retained before the old one is
    // released, so the node holds a valid manager throughout.
    actionManager_->removeAllActionsFromTarget(this);
    manager->retain();
    actionManager_->release();
    actionManager_ = manager;
}

// Schedules.

void Node::setScheduler(Scheduler* scheduler) {
    QORU_FAIL_IF_VOID(!scheduler, "Node::setScheduler: no scheduler");
    if (scheduler == scheduler_)
        return;
    // The old scheduler would otherwise go on calling this node. Its update and callbacks must be
    // scheduled again on the new one.
    scheduler_->unscheduleAllForTarget(this);
    scheduler->retain();
    scheduler_->release();
    scheduler_ = scheduler;
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) { scheduler_->scheduleUpdate(this, priority, !running_); }

void Node::unscheduleUpdate() { scheduler_->unscheduleUpdate(this); }

void Node::update(float dt) {}

void Node::schedule(const SchedulerFunc& callback, const std::string& key) {
    schedule(callback, 0, Scheduler::REPEAT_FOREVER, 0, key);
}

void Node::schedule(const SchedulerFunc& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0, key);
}

void Node::schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    scheduler_->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key) {
    // Interval 0 and repeat 0 mean a single call once the delay has passed.
    schedule(callback, 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) { scheduler_->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return scheduler_->isScheduled(key, this); }

void Node::schedule(SEL_SCHEDULE selector) { schedule(selector, 0, Scheduler::REPEAT_FOREVER, 0); }

void Node::schedule(SEL_SCHEDULE selector, float interval) {
    schedule(selector, interval, Scheduler::REPEAT_FOREVER, 0);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    scheduler_->schedule(selector, this, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0, 0, delay); }

void Node::unschedule(SEL_SCHEDULE selector) { scheduler_->unschedule(selector, this); }

bool Node::isScheduled(SEL_SCHEDULE selector) const { return scheduler_->isScheduled(selector, this); }

void Node::unscheduleAllCallbacks() { scheduler_->unscheduleAllForTarget(this); }

// Affects this node alone; children are reached through their own onEnter. The same holds for
// pause() and onExit.
void Node::resume() {
    scheduler_->resumeTarget(this);
    actionManager_->resumeTarget(this);
    getEventDispatcher()->resumeEventListenersForTarget(this);
}

void Node::pause() {
    scheduler_->pauseTarget(this);
    actionManager_->pauseTarget(this);
    getEventDispatcher()->pauseEventListenersForTarget(this);
}

EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

void Node::visit() {
    if (!visible_)
        return;
    // Between a render target's begin and end, visiting draws the tree into its picture.
    if (RenderTexture::drawIntoActiveTarget(this))
        return;
    // The index carries over from the first loop to the second, which works because children_ is
    // sorted by z. Children at -1, 0 and 2 give the order: child -1, this node, child 0, child 2.
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit();
    draw();
    for (; i < children_.size(); ++i)
        children_[i]->visit();
}

void Node::setUserObject(Ref* object) {
    // Retaining the new object first keeps it alive when it is the one already set and this node
    // holds its last reference. Null just clears the slot.
    if (object)
        object->retain();
    if (userObject_)
        userObject_->release();
    userObject_ = object;
}

std::string Node::getDescription() const {
    return formatted("<Node | tag = %d, name = \"%s\", position = (%g, %g), size = (%g x %g)>", tag_, name_.c_str(),
                     position_.x, position_.y, contentSize_.width, contentSize_.height);
}

} // namespace qoru
