/*
 * Creates, copies and queries the concrete listeners that the dispatcher calls. The create methods
 * return autoreleased objects, so a listener that is neither retained nor added to a dispatcher
 * goes away with the autorelease pool.
 */
#include "platform/engine/EventListener.h"

#include <algorithm>

namespace qoru {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

// Copies the callbacks and the swallow setting but not the claims or the registration, so the copy
// starts with no touches and can be added on its own.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    auto* copy = create();
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    copy->swallowTouches_ = swallowTouches_;
    return copy;
}

// Compares by pointer; the dispatcher enters a touch here once onTouchBegan has returned true.
bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    return std::find(claimedTouches_.begin(), claimedTouches_.end(), touch) != claimedTouches_.end();
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
    auto* copy = create();
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* listener = new EventListenerCustom();
    listener->eventName_ = eventName;
    listener->callback_ = callback;
    listener->autorelease();
    return listener;
}

EventListenerCustom* EventListenerCustom::clone() const { return create(eventName_, callback_); }

} // namespace qoru
