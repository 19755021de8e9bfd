/*
 * Drives the shared event dispatcher with touches, keys and custom events and checks who hears
 * them and in which order. The fixture runs a fresh scene on a Stage before each test, and
 * addTouchLayer hangs listeners on layers that append "name:phase" to one shared vector, heard.
 * Touch tests act through the Stage and mostly compare the whole vector, so a missing, extra or
 * misplaced call fails alike. Later tests pause, remove or re-parent nodes between the phases of a
 * touch or inside a callback, which pins down how long nodes and listeners must live. Custom
 * events go straight to the dispatcher without the Stage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Touch.h"
#include "support/Stage.h"

using namespace qoru;

namespace {

class EventDispatcherTest : public testing::Test {
protected:
    // The scene is kept here as a plain pointer. Running it on the stage is what keeps it alive
    // across the frames that tests step through, so a test must not use it after replacing it
    // unless something else holds it.
    void SetUp() override {
        scene = Scene::create();
        stage.run(scene);
    }

    // A full-screen layer whose touch listener records its name and claims every touch.
    Layer* addTouchLayer(Node* parent, const std::string& name, bool swallow, int z = 0) {
        Layer* layer = Layer::create();
        layer->setName(name);
        parent->addChild(layer, z);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The name is captured by value because the listener outlives this call, while the
        // reference parameter may point at a temporary made from a string literal.
        listener->onTouchBegan = [this, name](Touch*, Event*) {
            heard.push_back(name + ":began");
            // Returning true claims the touch. Without the claim the ended and cancelled handlers
            // below would stay silent, and the tests could not see the later phases.
            return true;
        };
        listener->onTouchEnded = [this, name](Touch*, Event*) { heard.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { heard.push_back(name + ":cancelled"); };
        // Tying the listener to the layer gives it the layer's place in the drawing order, and
        // lets tests pause or drop it through the node instead of through the listener.
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        return layer;
    }

    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    Stage stage;
    Scene* scene = nullptr;
    // Grows over the whole test and is not emptied between taps, so an expected list holds
    // everything heard since the start or since the last clear().
    std::vector<std::string> heard;
};

// Both layers have z 0, so the one added later lies in front. The touch is swallowed at its began,
// and the layer behind misses the ended as well because it was never offered the touch.
TEST_F(EventDispatcherTest, SwallowingListenerInFrontKeepsTheTouchFromTheOneBehind) {
    addTouchLayer(scene, "behind", false);
    addTouchLayer(scene, "front", true);
    stage.tap(Vec2(100, 100));
    EXPECT_EQ(heard, (std::vector<std::string>{"front:began", "front:ended"}));
}

// A tap is a began followed by an ended, and each phase runs through all claimers before the next
// one starts. Hence both began entries come first, front before behind, and then both ended
// entries in the same order.
TEST_F(EventDispatcherTest, NonSwallowingListenerLetsTheTouchThrough) {
    addTouchLayer(scene, "behind", false);
    addTouchLayer(scene, "front", false);
    stage.tap(Vec2(100, 100));
    EXPECT_EQ(heard, (std::vector<std::string>{"front:began", "behind:began", "front:ended", "behind:ended"}));
}

// Hearing order is the drawing order reversed. belowParent (z 0) is drawn before parent (z 1).
// Inside parent, the child with z -1 is drawn before parent itself, and the two with z 0 after it,
// in the order they were added. Drawn: belowParent, behindParent, parent, child, laterSibling;
// heard: the same list from its end.
TEST_F(EventDispatcherTest, FrontMostNodeHearsFirst) {
    Layer* parent = addTouchLayer(scene, "parent", false, 1);
    addTouchLayer(parent, "child", false);
    addTouchLayer(parent, "laterSibling", false);
    addTouchLayer(scene, "belowParent", false, 0);
    addTouchLayer(parent, "behindParent", false, -1);
    stage.touchBegan(Vec2(10, 10));
    EXPECT_EQ(heard, (std::vector<std::string>{"laterSibling:began", "child:began", "parent:began",
                                               "behindParent:began", "belowParent:began"}));
}

TEST_F(EventDispatcherTest, FixedPrioritiesGoAroundTheSceneGraph) {
    addTouchLayer(scene, "graph", false);
    // Registered out of order, so the expected list can come only from sorting. Lower numbers hear
    // first, and the scene graph listeners act as priority 0: -10 and -3 come before the layer, 1
    // and 5 after it.
    for (int priority : {5, -3, 1, -10}) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this, priority](Touch*, Event*) {
            heard.push_back(std::to_string(priority));
            // Declining the touch does not stop it: the listeners that follow are still asked, as
            // the full list of five shows.
            return false;
        };
        dispatcher()->addEventListenerWithFixedPriority(listener, priority);
    }
    stage.touchBegan(Vec2(10, 10));
    EXPECT_EQ(heard, (std::vector<std::string>{"-10", "-3", "graph:began", "1", "5"}));
}

// Both listeners are asked at the began, but only the one that returned true may hear the moves.
TEST_F(EventDispatcherTest, ClaimedTouchLaterPhasesGoOnlyToTheClaimers) {
    std::vector<std::string> moves;
    for (bool claims : {true, false}) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [claims](Touch*, Event*) { return claims; };
        listener->onTouchMoved = [&moves, claims](Touch* touch, Event*) {
            moves.push_back(std::string(claims ? "claimer" : "other") + " " +
                            std::to_string(static_cast<int>(touch->getDelta().x)));
        };
        // The listener that declines gets priority 1 and is asked before the claimer with 2. Its
        // absence from the moves therefore comes from its answer and not from being reached too
        // late.
        dispatcher()->addEventListenerWithFixedPriority(listener, claims ? 2 : 1);
    }
    // 20 units in 2 steps make two moves of 10 each. getDelta() is the distance since the previous
    // move, so the second entry is again 10 and not 20.
    stage.drag(Vec2(0, 0), Vec2(20, 0), 2);
    EXPECT_EQ(moves, (std::vector<std::string>{"claimer 10", "claimer 10"}));
}

// Each finger keeps its own id and starting point through its whole life. Finger 1 starts at x 100
// and lifts at 110, and must report 100. If the two shared one record, the second began would
// overwrite it and finger 1 would report 300.
TEST_F(EventDispatcherTest, TwoFingersAreTrackedApart) {
    std::vector<std::string> events;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* touch, Event*) {
        events.push_back("began " + std::to_string(touch->getID()));
        return true;
    };
    listener->onTouchEnded = [&](Touch* touch, Event*) {
        events.push_back("ended " + std::to_string(touch->getID()) + " from " +
                         std::to_string(static_cast<int>(touch->getStartLocation().x)));
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    stage.touchBegan(Vec2(100, 100), 1);
    stage.touchBegan(Vec2(300, 100), 2);
    stage.touchEnded(Vec2(110, 100), 1);
    stage.touchEnded(Vec2(310, 100), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"began 1", "began 2", "ended 1 from 100", "ended 2 from 300"}));
}

TEST_F(EventDispatcherTest, ListenersOfNodesOffTheStageAreNotCalled) {
    Layer* detached = Layer::create();
    // No parent holds the layer yet, so this reference keeps it alive through the first tap, until
    // the scene takes it.
    RefPtr<Layer> keep(detached);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch*, Event*) {
        heard.push_back("detached");
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, detached);
    stage.tap(Vec2(10, 10));
    EXPECT_TRUE(heard.empty());
    // Joining the stage is enough to wake the listener; it was registered once, before the layer
    // had a parent, and is not added again.
    scene->addChild(detached);
    stage.tap(Vec2(10, 10));
    EXPECT_EQ(heard, (std::vector<std::string>{"detached"}));
}

TEST_F(EventDispatcherTest, ListenersGoWithTheirNode) {
    Layer* layer = addTouchLayer(scene, "layer", true);
    EXPECT_EQ(dispatcher()->getListenersForTarget(layer).size(), 1u);
    layer->removeFromParent();
    stage.frames(1); // the pool lets go of the layer, which frees it
    // The count covers the whole dispatcher, so it reaches zero only if nothing else, such as the
    // scene, has a listener registered.
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
}

TEST_F(EventDispatcherTest, NodeMovedToAnotherParentKeepsItsListeners) {
    Layer* layer = addTouchLayer(scene, "layer", true);
    // Without this reference the layer would have no owner after removeFromParent(), and would be
    // freed together with its listener before it could get a new parent.
    RefGuard<Layer> keep(layer);
    layer->removeFromParent();
    stage.tap(Vec2(10, 10));
    EXPECT_TRUE(heard.empty());
    Layer* other = Layer::create();
    scene->addChild(other);
    // The layer comes back under a different parent, one level deeper. Its listener must work from
    // there without being registered anew.
    other->addChild(layer);
    stage.tap(Vec2(10, 10));
    EXPECT_FALSE(heard.empty());
}

TEST_F(EventDispatcherTest, NodeRemovedInsideItsOwnTouchHandlerIsSafe) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [layer, this](Touch*, Event*) {
        layer->removeFromParent();
        // Reads the layer after its last owner let it go, which works only if the node is held
        // until the handler returns. The frame stepped before the tap matters for this: with the
        // pool still holding the layer, the test would pass without proving anything.
        heard.push_back(layer->getName() + "closed");
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    stage.frames(1); // the pool lets go of the layer: only the scene holds it now
    stage.tap(Vec2(10, 10));
    EXPECT_EQ(heard, (std::vector<std::string>{"closed"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// A finger held while the taps are stopped and given back: the listener hears the touch end as cancelled
// when it is paused, not at the lift, and the next touch is its own again.
TEST_F(EventDispatcherTest, PausingAListenerEndsItsHeldTouchAsCancelled) {
    for (bool throughParent : {false, true}) {
        SCOPED_TRACE(throughParent ? "paused with its parent" : "paused itself");
        // Both rounds share one fixture, so the entries of the first must go before the second
        // compares its list.
        heard.clear();
        Layer* parent = Layer::create();
        scene->addChild(parent);
        Layer* layer = addTouchLayer(parent, "held", true);
        Node* paused = throughParent ? static_cast<Node*>(parent) : layer;
        stage.touchBegan(Vec2(10, 10), 1);
        // The second argument makes the call reach the children too. In the second round the
        // paused node is the parent, which has no listener itself, so the cancel can come only
        // through that recursion.
        dispatcher()->pauseEventListenersForTarget(paused, throughParent);
        EXPECT_EQ(heard, (std::vector<std::string>{"held:began", "held:cancelled"}));
        dispatcher()->resumeEventListenersForTarget(paused, throughParent);
        // Lifting after the resume adds nothing to heard, since the pause already ended this touch
        // and giving the listener back does not restore its claim.
        stage.touchEnded(Vec2(10, 10), 1);
        stage.tap(Vec2(10, 10), 2);
        EXPECT_EQ(heard, (std::vector<std::string>{"held:began", "held:cancelled", "held:began", "held:ended"}));
        // Takes this round's layers off the scene, so the next round starts with nothing else in
        // the way.
        parent->removeFromParent();
    }
}

TEST_F(EventDispatcherTest, ListenerPausedByItsOwnBeganHearsTheCancelAtOnce) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    auto* pausing = EventListenerTouchOneByOne::create();
    pausing->onTouchBegan = [this, layer](Touch*, Event*) {
        heard.push_back("began");
        // The pause arrives while the began is still running, before its true has been returned.
        // The dispatcher must notice both: the touch is claimed, yet its listener is paused, so it
        // ends as cancelled and the later lift brings no ended.
        dispatcher()->pauseEventListenersForTarget(layer);
        return true;
    };
    pausing->onTouchEnded = [this](Touch*, Event*) { heard.push_back("ended"); };
    pausing->onTouchCancelled = [this](Touch*, Event*) { heard.push_back("cancelled"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(pausing, layer);
    stage.touchBegan(Vec2(10, 10));
    dispatcher()->resumeEventListenersForTarget(layer);
    stage.touchEnded(Vec2(10, 10));
    EXPECT_EQ(heard, (std::vector<std::string>{"began", "cancelled"}));
}

// Unlike a pause, leaving the stage brings neither a cancelled nor an ended. A node that keeps
// state for a held touch has to reset it by some other way when it is removed. The guard keeps the
// layer alive, so the silence is not simply due to its being freed.
TEST_F(EventDispatcherTest, NodeLeavingTheStageDropsItsHeldTouchSilently) {
    Layer* layer = addTouchLayer(scene, "leaving", true);
    RefGuard<Layer> keep(layer);
    stage.touchBegan(Vec2(10, 10));
    layer->removeFromParent();
    stage.touchEnded(Vec2(10, 10));
    EXPECT_EQ(heard, (std::vector<std::string>{"leaving:began"}));
}

TEST_F(EventDispatcherTest, ListenerAddedDuringDispatchWaitsForTheNextOne) {
    int lateCalls = 0;
    dispatcher()->addCustomEventListener("ping", [&](EventCustom*) {
        // Lets the inner listener be added just once: heard is no longer empty on the second
        // dispatch. Were the newcomer called within the dispatch that added it, lateCalls would
        // already be 1 after the first.
        if (lateCalls == 0 && heard.empty()) {
            heard.push_back("first");
            dispatcher()->addCustomEventListener("ping", [&](EventCustom*) { ++lateCalls; });
        }
    });
    dispatcher()->dispatchCustomEvent("ping");
    EXPECT_EQ(lateCalls, 0);
    dispatcher()->dispatchCustomEvent("ping");
    EXPECT_EQ(lateCalls, 1);
}

TEST_F(EventDispatcherTest, ListenerRemovedDuringDispatchIsNotCalledAfterwards) {
    int secondCalls = 0;
    EventListenerCustom* second = nullptr;
    // Captured by reference because second is filled in on the next statement. The order of the
    // two registrations matters, since the remover has to run before its victim within the same
    // dispatch.
    dispatcher()->addCustomEventListener("ping", [&](EventCustom*) { dispatcher()->removeEventListener(second); });
    second = dispatcher()->addCustomEventListener("ping", [&](EventCustom*) { ++secondCalls; });
    dispatcher()->dispatchCustomEvent("ping");
    dispatcher()->dispatchCustomEvent("ping");
    EXPECT_EQ(secondCalls, 0);
}

TEST_F(EventDispatcherTest, ListenerRemovingItselfAndItsNodeDuringDispatchIsSafe) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    int calls = 0;
    auto* listener = EventListenerCustom::create("removeGiftLayer", [layer, &calls](EventCustom*) {
        ++calls;
        layer->removeFromParent();
        // The result is not used; the call reads the layer after its removal, so the node and the
        // running listener both have to outlive the callback.
        layer->getDescription();
    });
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    // Once the pool has let go, the scene is the layer's sole owner, and the removal in the
    // callback drops the last reference. The second dispatch then finds no listener, leaving calls
    // at 1.
    stage.frames(1);
    dispatcher()->dispatchCustomEvent("removeGiftLayer");
    dispatcher()->dispatchCustomEvent("removeGiftLayer");
    EXPECT_EQ(calls, 1);
}

TEST_F(EventDispatcherTest, CustomEventsReachTheirListenersWithThePayload) {
    int received = 0;
    int otherCalls = 0;
    // The payload travels as an untyped pointer, so sender and listener must agree on the type,
    // here int. The listener copies the number out during the call and does not keep the pointer.
    dispatcher()->addCustomEventListener(
        "useExpPropsSuccess", [&](EventCustom* event) { received = *static_cast<int*>(event->getUserData()); });
    dispatcher()->addCustomEventListener("attackOver", [&](EventCustom*) { ++otherCalls; });
    int amount = 120;
    dispatcher()->dispatchCustomEvent("useExpPropsSuccess", &amount);
    EXPECT_EQ(received, 120);
    EXPECT_EQ(otherCalls, 0);
    dispatcher()->removeCustomEventListeners("useExpPropsSuccess");
    // A changed amount makes a leftover listener visible: it would turn received from 120 into 5.
    amount = 5;
    dispatcher()->dispatchCustomEvent("useExpPropsSuccess", &amount);
    EXPECT_EQ(received, 120);
}

TEST_F(EventDispatcherTest, BackKeyReachesKeyboardListeners) {
    std::vector<EventKeyboard::KeyCode> released;
    auto* listener = EventListenerKeyboard::create();
    // Listens for the release and not the press, so both stage calls must include letting the key
    // go.
    listener->onKeyReleased = [&](EventKeyboard::KeyCode key, Event*) { released.push_back(key); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    stage.pressBack();
    stage.pressKey(EventKeyboard::KeyCode::KEY_MENU);
    EXPECT_EQ(released, (std::vector<EventKeyboard::KeyCode>{EventKeyboard::KeyCode::KEY_BACK,
                                                             EventKeyboard::KeyCode::KEY_MENU}));
}

} // namespace
