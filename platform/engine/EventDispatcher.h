#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/engine/Event.h"
#include "platform/engine/EventListener.h"

namespace qoru {

class Node;

// Hands events to listeners, synchronously, on the caller's thread.
//
// Order: fixed-priority listeners below 0 (lowest first), then scene-graph listeners front-most first (the
// reverse of the drawing order: children before their parent, later siblings before earlier ones, higher z
// first), then fixed-priority listeners above 0. Listeners of equal standing go in the order they were added.
// A scene-graph listener is called only while its node is running (on the stage) and neither it nor its node
// is paused (pauseEventListenersForTarget, Node::pause). Pausing a touch listener whose node is on the stage
// ends the touches it claimed: it hears them cancelled at once and not at all after, so a menu paused under a
// held finger does not wait for an end that never reaches it.
//
// During a dispatch: listeners added are not called in it; listeners removed are not called after their
// removal and are freed once the outermost dispatch ends; the listener's node is retained while its callback
// runs, so a node may remove itself from its own handler. A node's destruction removes its listeners; its
// cleanup does not, so a node taken off the stage keeps them, silent, until it is freed or runs again.
class EventDispatcher : public Ref {
public:
    // Autoreleased.
    static EventDispatcher* create();
    ~EventDispatcher() override;

    // The dispatcher retains the listener. A listener can be registered once.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is the scene graph's and is refused.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A custom listener with fixed priority 1.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type type);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& customEventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // A dispatcher that is not enabled drops every event.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    bool hasEventListener(EventListener::Type type) const;
    size_t getListenerCount() const { return listeners_.size(); }
    // The listeners bound to a node, in the order they were added.
    std::vector<EventListener*> getListenersForTarget(const Node* target) const;
    bool isDispatching() const { return dispatchDepth_ > 0; }

private:
    EventDispatcher() = default;

    bool addListener(EventListener* listener);
    void detach(EventListener* listener);
    bool isCallable(const EventListener* listener) const;
    std::vector<RefPtr<EventListener>> collect(Event* event) const;
    void dispatchTouch(EventTouch* event, const std::vector<RefPtr<EventListener>>& listeners);
    void pauseListeners(Node* target, bool recursive, std::vector<RefPtr<EventListener>>& paused);
    void cancelTouch(EventListenerTouchOneByOne* listener, Touch* touch);
    // Ends a dispatch: listeners removed during it are freed once the outermost one ends.
    void endDispatch();

    std::vector<EventListener*> listeners_;
    std::vector<EventListener*> releaseAfterDispatch_;
    unsigned long long nextOrder_ = 0;
    int dispatchDepth_ = 0;
    bool enabled_ = true;
};

} // namespace qoru
