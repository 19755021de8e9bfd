/*
 * Delivers an event in two steps: collect takes an ordered, retained snapshot of the callable
 * listeners, then callbacks run over that snapshot while listeners_ itself may change. Because of
 * that gap isCallable is asked again before a callback, so a listener removed, paused or disabled
 * by an earlier handler is passed over. Touches go through dispatchTouch, where a listener that
 * accepts the beginning claims the touch and gets its later phases. dispatchDepth_ counts
 * dispatches in progress; while it is above zero, detach parks removed listeners in
 * releaseAfterDispatch_ and endDispatch releases them.
 */
#include "platform/engine/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "platform/base/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Touch.h"

namespace qoru {

namespace {

// The static_casts in collect and the dispatch methods rest on this pairing: a listener is cast to
// its concrete class after its type_ has matched the event's.
EventListener::Type listenerTypeFor(const Event* event) {
    switch (event->getType()) {
    case Event::Type::TOUCH: return EventListener::Type::TOUCH_ONE_BY_ONE;
    case Event::Type::KEYBOARD: return EventListener::Type::KEYBOARD;
    case Event::Type::CUSTOM: break;
    }
    return EventListener::Type::CUSTOM;
}

// Numbers nodes in drawing order: children below z 0 first, then the node, then the other children.
void numberInDrawingOrder(Node* node, std::unordered_map<const Node*, long>& order, long& next) {
    // The first loop stops at the first child with z 0 or more, so it relies on children being
    // held in ascending z. For a root with children at z -1 and z 5, the -1 child gets 0, the root
    // 1 and the 5 child 2.
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawingOrder(children[i], order, next);
    order[node] = next++;
    for (; i < children.size(); ++i)
        numberInDrawingOrder(children[i], order, next);
}

Node* rootOf(Node* node) {
    while (node->getParent())
        node = node->getParent();
    return node;
}

} // namespace

EventDispatcher* EventDispatcher::create() {
    auto* dispatcher = new EventDispatcher();
    dispatcher->autorelease();
    return dispatcher;
}

EventDispatcher::~EventDispatcher() {
    for (EventListener* listener : listeners_) {
        // Lets a listener that someone else still retains be added to another dispatcher. Those in
        // releaseAfterDispatch_ had the flag cleared by detach.
        listener->registered_ = false;
        listener->release();
    }
    for (EventListener* listener : releaseAfterDispatch_)
        listener->release();
}

bool EventDispatcher::addListener(EventListener* listener) {
    QORU_FAIL_IF(!listener, false, "EventDispatcher: no listener given");
    QORU_FAIL_IF(listener->registered_, false, "EventDispatcher: the listener is registered already");
    QORU_FAIL_IF(!listener->checkAvailable(), false, "EventDispatcher: the listener has no callbacks");
    // This reference belongs to the registry; detach or the destructor gives it back.
    listener->retain();
    listener->registered_ = true;
    // Numbers are not reused, so a listener removed and added again goes behind its equals.
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
    return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    QORU_FAIL_IF_VOID(!node, "EventDispatcher: a scene-graph listener needs a node");
    // An unusable listener goes straight to addListener, which reports the reason. Testing before
    // the fields are written keeps an already registered listener on its present node and
    // priority.
    if (!listener || listener->registered_ || !listener->checkAvailable()) {
        addListener(listener);
        return;
    }
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->paused_ = false;
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    QORU_FAIL_IF_VOID(fixedPriority == 0, "EventDispatcher: fixed priority 0 belongs to the scene graph");
    if (!listener || listener->registered_ || !listener->checkAvailable()) {
        addListener(listener);
        return;
    }
    // A null node_ marks a fixed-priority listener: collect groups by it and isCallable then skips
    // the stage test.
    listener->node_ = nullptr;
    listener->fixedPriority_ = fixedPriority;
    listener->paused_ = false;
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // The listener is autoreleased, so once added it lives on the dispatcher's reference and the
    // caller's pointer is borrowed.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// Gives up the registry's reference to a listener already taken out of listeners_. Clearing
// registered_ makes the snapshots of running dispatches skip it.
void EventDispatcher::detach(EventListener* listener) {
    listener->registered_ = false;
    if (dispatchDepth_ > 0)
        releaseAfterDispatch_.push_back(listener);
    else
        listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    // The pointer is merely compared until it is found, so null or a listener not registered here
    // is ignored.
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return;
    listeners_.erase(it);
    detach(listener);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    // Removal erases from listeners_, which would break a loop over it, so matches are gathered
    // first. The RefPtrs keep them alive if freeing one listener removes another.
    std::vector<RefPtr<EventListener>> removing;
    for (EventListener* listener : listeners_)
        if (listener->type_ == type)
            removing.emplace_back(listener);
    for (const auto& listener : removing)
        removeEventListener(listener.get());
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target)
        return;
    // Freeing a listener can free its node (this is also called from the node's destructor), so the node is
    // not touched after its listeners go, and they are held until then.
    std::vector<RefPtr<Node>> children;
    if (recursive)
        children.assign(target->getChildren().begin(), target->getChildren().end());
    std::vector<RefPtr<EventListener>> removing;
    for (EventListener* listener : listeners_)
        if (listener->node_ == target)
            removing.emplace_back(listener);
    for (const auto& listener : removing)
        removeEventListener(listener.get());
    removing.clear();
    for (const auto& child : children)
        removeEventListenersForTarget(child.get(), true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
    std::vector<RefPtr<EventListener>> removing;
    for (EventListener* listener : listeners_)
        if (listener->type_ == EventListener::Type::CUSTOM &&
            static_cast<EventListenerCustom*>(listener)->eventName_ == customEventName)
            removing.emplace_back(listener);
    for (const auto& listener : removing)
        removeEventListener(listener.get());
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> removing;
    // Emptying listeners_ before anything is released means that a removal triggered by a
    // listener's destruction finds nothing there and cannot release the same listener twice.
    removing.swap(listeners_);
    for (EventListener* listener : removing)
        detach(listener);
}

// Marks and gathers without running callbacks, so neither listeners_ nor the children change under
// the loops. A listener already paused is left out, which spares it a second round of cancelling.
void EventDispatcher::pauseListeners(Node* target, bool recursive, std::vector<RefPtr<EventListener>>& paused) {
    for (EventListener* listener : listeners_)
        if (listener->node_ == target && !listener->paused_) {
            listener->paused_ = true;
            paused.emplace_back(listener);
        }
    if (recursive)
        for (Node* child : target->getChildren())
            pauseListeners(child, true, paused);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    if (!target)
        return;
    std::vector<RefPtr<EventListener>> paused;
    pauseListeners(target, recursive, paused);
    // A node leaving the stage drops its claims silently, as a removed listener does.
    for (const auto& entry : paused) {
        if (entry->type_ != EventListener::Type::TOUCH_ONE_BY_ONE || !entry->node_->isRunning())
            continue;
        auto* listener = static_cast<EventListenerTouchOneByOne*>(entry.get());
        std::vector<Touch*> claimed;
        // The claims are taken off before the callbacks run, so a handler that dispatches another
        // touch event or asks hasClaimed finds them gone.
        claimed.swap(listener->claimedTouches_);
        for (Touch* touch : claimed)
            cancelTouch(listener, touch);
    }
}

// Sends a cancelled touch straight to one listener without asking isCallable, which would refuse
// it: both callers come here with a listener that is already paused.
void EventDispatcher::cancelTouch(EventListenerTouchOneByOne* listener, Touch* touch) {
    if (!listener->onTouchCancelled)
        return;
    RefGuard<EventDispatcher> self(this);
    RefGuard<Touch> touchGuard(touch);
    RefGuard<Node> owner(listener->node_);
    // Raising the depth makes a removal inside the handler wait for endDispatch. The fresh event
    // leaves the target and stopped flag of an event being dispatched further up the stack
    // untouched.
    ++dispatchDepth_;
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::CANCELLED);
    event.setTouches({touch});
    event.setCurrentTarget(listener->node_);
    listener->onTouchCancelled(touch, &event);
    endDispatch();
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    if (!target)
        return;
    // Claims that the pause cancelled do not come back: the listener hears nothing more of a held
    // finger until a new touch begins.
    for (EventListener* listener : listeners_)
        if (listener->node_ == target)
            listener->paused_ = false;
    if (recursive)
        for (Node* child : target->getChildren())
            resumeEventListenersForTarget(child, true);
}

bool EventDispatcher::hasEventListener(EventListener::Type type) const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [type](const EventListener* listener) { return listener->type_ == type; });
}

// The pointers are not retained, so they hold good while the listeners stay registered. A null
// target matches the fixed-priority listeners, whose node_ is null.
std::vector<EventListener*> EventDispatcher::getListenersForTarget(const Node* target) const {
    std::vector<EventListener*> found;
    for (EventListener* listener : listeners_)
        if (listener->node_ == target)
            found.push_back(listener);
    return found;
}

bool EventDispatcher::isCallable(const EventListener* listener) const {
    if (!listener->registered_ || !listener->enabled_ || listener->paused_)
        return false;
    return !listener->node_ || listener->node_->isRunning();
}

std::vector<RefPtr<EventListener>> EventDispatcher::collect(Event* event) const {
    const EventListener::Type type = listenerTypeFor(event);
    // Stays null for touch and keyboard events, which turns the name test below off.
    const std::string* name = nullptr;
    if (event->getType() == Event::Type::CUSTOM)
        name = &static_cast<EventCustom*>(event)->getEventName();

    std::vector<EventListener*> before, sceneGraph, after;
    for (EventListener* listener : listeners_) {
        if (listener->type_ != type || !isCallable(listener))
            continue;
        if (name && static_cast<EventListenerCustom*>(listener)->eventName_ != *name)
            continue;
        if (listener->node_)
            sceneGraph.push_back(listener);
        else if (listener->fixedPriority_ < 0)
            before.push_back(listener);
        else
            after.push_back(listener);
    }
    // Lower priority first, then earlier added: -5 goes before -1, and of two listeners at 1 the
    // one with the smaller order_ goes first.
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->fixedPriority_ != b->fixedPriority_ ? a->fixedPriority_ < b->fixedPriority_ : a->order_ < b->order_;
    };
    std::sort(before.begin(), before.end(), byPriority);
    std::sort(after.begin(), after.end(), byPriority);
    // Numbering walks whole node trees, so it is skipped when there is nothing to order.
    if (sceneGraph.size() > 1) {
        std::unordered_map<const Node*, long> drawingOrder;
        long next = 0;
        for (EventListener* listener : sceneGraph) {
            Node* root = rootOf(listener->node_);
            // A tree is numbered once, however many listeners it holds; next runs on across trees,
            // so their nodes do not share numbers.
            if (!drawingOrder.count(root))
                numberInDrawingOrder(root, drawingOrder, next);
        }
        // Descending, so nodes numbered 0, 1, 2 are called as 2, 1, 0. Equal numbers mean the same
        // node, where the listener added earlier goes first.
        std::sort(sceneGraph.begin(), sceneGraph.end(), [&](const EventListener* a, const EventListener* b) {
            long orderA = drawingOrder[a->node_], orderB = drawingOrder[b->node_];
            return orderA != orderB ? orderA > orderB : a->order_ < b->order_;
        });
    }

    std::vector<RefPtr<EventListener>> ordered;
    ordered.reserve(before.size() + sceneGraph.size() + after.size());
    for (auto* group : {&before, &sceneGraph, &after})
        for (EventListener* listener : *group)
            ordered.emplace_back(listener);
    return ordered;
}

// Takes the touches one at a time through the listeners. A began is offered to callable listeners
// until one swallows it; later phases go to those whose claimedTouches_ holds the touch.
// Swallowing ends the walk for that touch, while a stopped event ends it for the remaining touches
// as well.
void EventDispatcher::dispatchTouch(EventTouch* event, const std::vector<RefPtr<EventListener>>& listeners) {
    const EventTouch::EventCode code = event->getEventCode();
    const bool finishing = code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED;
    for (Touch* touch : event->getTouches()) {
        RefGuard<Touch> touchGuard(touch);
        for (const auto& entry : listeners) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(entry.get());
            if (code != EventTouch::EventCode::BEGAN) {
                auto claim = std::find(listener->claimedTouches_.begin(), listener->claimedTouches_.end(), touch);
                if (claim == listener->claimedTouches_.end())
                    continue;
                // Dropped before the callback, or a handler that pauses its own node on the end
                // would also get a cancelled for the same touch. Dropped before the isCallable
                // test, so a listener that cannot be called loses the claim too.
                if (finishing)
                    listener->claimedTouches_.erase(claim);
            }
            if (!isCallable(listener))
                continue;
            RefGuard<Node> owner(listener->node_);
            event->setCurrentTarget(listener->node_);
            bool swallowed = false;
            switch (code) {
            case EventTouch::EventCode::BEGAN:
                if (listener->onTouchBegan && listener->onTouchBegan(touch, event)) {
                    // A listener that paused itself in its own began does not keep the claim.
                    if (listener->registered_ && !listener->paused_)
                        listener->claimedTouches_.push_back(touch);
                    else if (listener->registered_ && listener->node_->isRunning())
                        cancelTouch(listener, touch);
                    // Accepting the touch is enough to swallow it, even if the listener was
                    // removed or paused during its began and holds no claim.
                    swallowed = listener->swallowTouches_;
                }
                break;
            case EventTouch::EventCode::MOVED:
                if (listener->onTouchMoved)
                    listener->onTouchMoved(touch, event);
                swallowed = listener->swallowTouches_;
                break;
            case EventTouch::EventCode::ENDED:
                if (listener->onTouchEnded)
                    listener->onTouchEnded(touch, event);
                swallowed = listener->swallowTouches_;
                break;
            case EventTouch::EventCode::CANCELLED:
                if (listener->onTouchCancelled)
                    listener->onTouchCancelled(touch, event);
                swallowed = listener->swallowTouches_;
                break;
            }
            if (swallowed || event->isStopped())
                break;
        }
        if (event->isStopped())
            break;
    }
    // Claims of listeners that were not in this dispatch (removed or off the stage) end with the touch too.
    if (finishing)
        for (EventListener* listener : listeners_)
            if (listener->type_ == EventListener::Type::TOUCH_ONE_BY_ONE)
                for (Touch* touch : event->getTouches()) {
                    auto& claimed = static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches_;
                    // Claims are matched by pointer, so a stale one could match a later Touch at
                    // the same address. Listeners the walk did not reach after a swallow or stop
                    // lose theirs here too.
                    claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
                }
}

void EventDispatcher::dispatchEvent(Event* event) {
    // Tested on entry alone: disabling from a handler drops nested and later events, while the
    // current one runs on.
    if (!enabled_ || !event)
        return;
    // A handler may release the last outside reference to the dispatcher; the guard keeps it alive
    // through endDispatch.
    RefGuard<EventDispatcher> self(this);
    ++dispatchDepth_;
    std::vector<RefPtr<EventListener>> listeners = collect(event);
    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouch(static_cast<EventTouch*>(event), listeners);
    } else {
        for (const auto& entry : listeners) {
            EventListener* listener = entry.get();
            if (!isCallable(listener))
                continue;
            RefGuard<Node> owner(listener->node_);
            event->setCurrentTarget(listener->node_);
            if (event->getType() == Event::Type::KEYBOARD) {
                auto* keyboard = static_cast<EventListenerKeyboard*>(listener);
                auto* keyEvent = static_cast<EventKeyboard*>(event);
                const auto& callback = keyEvent->isPressed() ? keyboard->onKeyPressed : keyboard->onKeyReleased;
                if (callback)
                    callback(keyEvent->getKeyCode(), event);
            } else {
                static_cast<EventListenerCustom*>(listener)->callback_(static_cast<EventCustom*>(event));
            }
            if (event->isStopped())
                break;
        }
    }
    // The event belongs to the caller and outlives this call, so it must not keep pointing at a
    // node that may be gone.
    event->setCurrentTarget(nullptr);
    // The snapshot lets go first, so a removed listener that nothing else holds is freed inside
    // endDispatch.
    listeners.clear();
    endDispatch();
}

void EventDispatcher::endDispatch() {
    // A dispatch made from a handler takes the depth from 1 to 2; its end brings it back to 1 and
    // returns here, as the outer dispatch is still running.
    if (--dispatchDepth_ > 0)
        return;
    std::vector<EventListener*> releasing;
    // Swapped out because destroying a listener may lead back into the dispatcher and change the
    // list during the loop.
    releasing.swap(releaseAfterDispatch_);
    for (EventListener* listener : releasing)
        listener->release();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    // Delivery is synchronous, so the event can live on the stack; a handler must not keep its
    // pointer after returning.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

} // namespace qoru
