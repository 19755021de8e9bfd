#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/engine/Event.h"

namespace qoru {

class Node;
class Touch;

// A set of callbacks registered with the event dispatcher, either bound to a node (scene-graph priority: the
// front-most node hears first, and only while it is on the stage) or with a fixed priority.
class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, CUSTOM };

    Type getType() const { return type_; }
    // A disabled listener stays registered but is not called.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isPaused() const { return paused_; }
    bool isRegistered() const { return registered_; }
    // Null for fixed-priority listeners.
    Node* getAssociatedNode() const { return node_; }
    // 0 for scene-graph listeners.
    int getFixedPriority() const { return fixedPriority_; }
    // A listener without callbacks is refused by the dispatcher.
    virtual bool checkAvailable() const = 0;
    // An unregistered copy with the same callbacks (autoreleased).
    virtual EventListener* clone() const = 0;

protected:
    explicit EventListener(Type type) : type_(type) {}
    friend class EventDispatcher;

    Type type_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned long long order_ = 0;
};

// Single touches, one at a time. onTouchBegan claims the touch by returning true; the claimed touch's later
// phases go only to the listeners that claimed it. A swallowing listener that claims a touch keeps it from
// the listeners behind it. Pausing a listener on the stage ends its claims as cancelled.
class EventListenerTouchOneByOne : public EventListener {
public:
    // Autoreleased.
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }

    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }
    EventListenerTouchOneByOne* clone() const override;

    bool hasClaimed(const Touch* touch) const;

private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    friend class EventDispatcher;

    bool swallowTouches_ = false;
    std::vector<Touch*> claimedTouches_;
};

class EventListenerKeyboard : public EventListener {
public:
    // Autoreleased.
    static EventListenerKeyboard* create();

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

    bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }
    EventListenerKeyboard* clone() const override;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

// Hears the custom events of one name.
class EventListenerCustom : public EventListener {
public:
    // Autoreleased.
    static EventListenerCustom* create(const std::string& eventName, const std::function<void(EventCustom*)>& callback);

    const std::string& getEventName() const { return eventName_; }
    bool checkAvailable() const override { return static_cast<bool>(callback_); }
    EventListenerCustom* clone() const override;

private:
    EventListenerCustom() : EventListener(Type::CUSTOM) {}
    friend class EventDispatcher;

    std::string eventName_;
    std::function<void(EventCustom*)> callback_;
};

} // namespace qoru
