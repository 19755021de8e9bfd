/*
 * Checks when running actions step, pause, stop and are freed, with a test action whose progress
 * can be read straight from a node's x. A Stage supplies the clock: tests attach an action with
 * runAction, let time pass, then look at the position and the count of running actions. Most of
 * them lean on the Director's shared manager, while one builds a private chain of scheduler and
 * manager. The later tests change the action list or drop the last owner of a node while actions
 * are still attached.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "support/Stage.h"

using namespace qoru;

namespace {

// Moves its target's x from 0 to 100 over its duration.
class Slide : public ActionInterval {
public:
    // The new object is handed to the autorelease pool, so whoever wants it beyond the next drain
    // has to retain it; here runAction's caller keeps no reference of its own.
    static Slide* create(float duration) {
        auto* action = new Slide();
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }
    // The value is absolute, not added to the old x, so a skipped or repeated step cannot build up
    // an error: t = 0.5 gives 50 whatever came before.
    void update(float t) override { target_->setPositionX(100 * t); }
    Slide* clone() const override { return create(duration_); }
    Slide* reverse() const override { return create(duration_); }
};

TEST(ActionManagerTest, ActionRunsAsTimedAndIsDoneAtItsDuration) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(Slide::create(1));
    stage.advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    stage.advance(0.5f);
    // Exact equality works here because the last step has to land on t = 1, not on a sum of frame
    // times close to it.
    EXPECT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST(ActionManagerTest, ActionOnANodeNotYetRunningStartsWhenItEnters) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    // The node has no parent yet, so this handle keeps it alive while frames run and the pool
    // drains.
    RefPtr<Node> keep(Node::create());
    Node* node = keep.get();
    node->runAction(Slide::create(1));
    stage.advance(0.5f);
    EXPECT_EQ(node->getPositionX(), 0);
    scene->addChild(node);
    // The half second spent off the stage must not count: x is 50 now, where a slide that had run
    // all along would be at 100.
    stage.advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
}

TEST(ActionManagerTest, SettingTheSameManagerChangesNothingAndAnotherOneStopsTheActions) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(Slide::create(1));
    node->setActionManager(node->getActionManager());
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // The replacement manager starts empty, and actions do not move over to it. Code that wants a
    // private manager therefore has to set it before runAction.
    RefPtr<ActionManager> own(ActionManager::create());
    node->setActionManager(own.get());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST(ActionManagerTest, PrivateManagerTickedByAScaledSchedulerPausesAndResumes) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    RefPtr<Scheduler> battleClock(Scheduler::create());
    RefPtr<ActionManager> battleActions(ActionManager::create());
    Scheduler* main = Director::getInstance()->getScheduler();
    // Time flows from the main scheduler to battleClock and on to battleActions, so the scale set
    // on battleClock reaches only actions in the private manager.
    main->scheduleUpdate(battleClock.get(), 0, false);
    battleClock->scheduleUpdate(battleActions.get(), 0, false);
    battleClock->setTimeScale(2);
    Node* fighter = Node::create();
    fighter->setActionManager(battleActions.get());
    scene->addChild(fighter);
    fighter->runAction(Slide::create(2));
    // Half a second at scale 2 is one second of the two-second slide, so x is 50.
    stage.advance(0.5f);
    EXPECT_NEAR(fighter->getPositionX(), 50, 1e-3);
    // The returned list is what resumeTargets needs later to wake the same targets.
    auto paused = battleActions->pauseAllRunningActions();
    ASSERT_EQ(paused.size(), 1u);
    stage.advance(1);
    EXPECT_NEAR(fighter->getPositionX(), 50, 1e-3);
    battleActions->resumeTargets(paused);
    // The paused second added nothing, so this half second supplies the missing scaled second and
    // ends the slide at 100.
    stage.advance(0.5f);
    EXPECT_EQ(fighter->getPositionX(), 100);
    // Locals die in reverse order, so battleClock goes before stage. Its entry is taken out of the
    // main scheduler while both still exist.
    main->unscheduleUpdate(battleClock.get());
}

TEST(ActionManagerTest, ActionsRemovedOrAddedDuringAnUpdateAreSafe) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    // Removes every action of its node, its own included, then gives the node a new one.
    class Clearer : public ActionInstant {
    public:
        static Clearer* create() {
            auto* action = new Clearer();
            action->autorelease();
            return action;
        }
        void update(float) override {
            // The target is copied to a local because stopAllActions also stops this action, and
            // the following runAction must not depend on target_ after that.
            Node* node = target_;
            node->stopAllActions();
            node->runAction(Slide::create(1));
        }
        Clearer* clone() const override { return create(); }
        Clearer* reverse() const override { return create(); }
    };
    Node* node = Node::create();
    scene->addChild(node);
    // Clearer is added first so that it steps first. Had the ten-second slide moved before being
    // removed, x would be about 0.17 and not 0.
    node->runAction(Clearer::create());
    node->runAction(Slide::create(10));
    stage.frames(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getPositionX(), 0); // the new slide first steps in the next frame
    stage.advance(1);
    EXPECT_EQ(node->getPositionX(), 100);
}

TEST(ActionManagerTest, ActionThatOwnsItsTargetCanBeStoppedSafely) {
    Stage stage;
    long before = Ref::liveCount();
    Node* node = Node::create();
    // Holds its node through a copy of the handle, as a call-back that captures its node would.
    class Keeper : public Slide {
    public:
        // This closes a ring of ownership: the node's running action holds the node, so only
        // stopping the action can free the two.
        RefPtr<Node> kept;
    };
    auto* keeper = new Keeper();
    keeper->initWithDuration(1);
    keeper->autorelease();
    keeper->kept.reset(node);
    node->runAction(keeper);
    node->runAction(Slide::create(1));
    stage.frames(1); // the pool lets go: the action is the node's only owner
    // Releasing the keeper drops the node's last reference while the node's own method is still at
    // work, with a second action in the list to be removed as well.
    node->stopAllActions();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST(ActionManagerTest, ByTagLookupAndRemoval) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    Node* node = Node::create();
    scene->addChild(node);
    Action* tagged = node->runAction(Slide::create(1));
    // The tag is set after the action has started, so lookup has to read it from the action at the
    // time of the call.
    tagged->setTag(999);
    node->runAction(Slide::create(1));
    EXPECT_EQ(node->getActionByTag(999), tagged);
    node->stopActionByTag(999);
    EXPECT_EQ(node->getActionByTag(999), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

} // namespace
