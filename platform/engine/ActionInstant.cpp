/*
 * Carries out actions that take effect in a single update() and ignore its progress value. Each
 * create() fills in the settings and autoreleases the object, so a caller that keeps it must
 * retain it. The node actions do nothing without a target.
 */
#include "platform/engine/ActionInstant.h"

#include "platform/engine/Node.h"

namespace qoru {

namespace {
template <class T> T* autoreleased(T* action) {
    action->autorelease();
    return action;
}
} // namespace

Show* Show::create() { return autoreleased(new Show()); }

void Show::update(float t) {
    if (target_)
        target_->setVisible(true);
}

ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }

void Hide::update(float t) {
    if (target_)
        target_->setVisible(false);
}

ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return autoreleased(new ToggleVisibility()); }

void ToggleVisibility::update(float t) {
    // Depends on the node's present state, so a second update in the same run would undo the
    // first.
    if (target_)
        target_->setVisible(!target_->isVisible());
}

Place* Place::create(const Vec2& position) {
    auto* action = new Place();
    action->position_ = position;
    return autoreleased(action);
}

void Place::update(float t) {
    if (target_)
        target_->setPosition(position_);
}

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp) {
    auto* action = new RemoveSelf();
    action->cleanup_ = isNeedCleanUp;
    return autoreleased(action);
}

void RemoveSelf::update(float t) {
    if (target_)
        target_->removeFromParentAndCleanup(cleanup_);
}

CallFunc* CallFunc::create(const std::function<void()>& function) {
    auto* action = new CallFunc();
    action->function_ = function;
    return autoreleased(action);
}

void CallFunc::update(float t) {
    // An empty std::function would throw when called, so it is skipped.
    if (function_)
        function_();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function) {
    auto* action = new CallFuncN();
    action->function_ = function;
    return autoreleased(action);
}

void CallFuncN::update(float t) {
    // The target is passed on unchecked: the callback runs even when target_ is null and has to
    // allow for that.
    if (function_)
        function_(target_);
}

} // namespace qoru
