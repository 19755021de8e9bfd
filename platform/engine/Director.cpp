/*
 * Drives the scenes frame by frame from a stack. Replacing, pushing and popping edit the stack at
 * once but only note the scene to show in nextScene_, which mainLoop acts on at the start of the
 * next frame; runWithScene enters its scene directly when nothing runs. The stack holds one
 * reference to each of its scenes and runningScene_ holds another, so the running scene outlives
 * its removal from the stack until setNextScene or purgeScenes has taken it through its exit.
 */
#include "platform/engine/Director.h"

#include "platform/base/FrameHooks.h"
#include "platform/base/Log.h"
#include "platform/base/Ref.h"
#include "platform/base/TaskQueue.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/TextureCache.h"

namespace qoru {

Director* Director::getInstance() {
    static Director* instance = new Director();
    return instance;
}

Director::Director() {
    scheduler_ = Scheduler::create();
    scheduler_->retain();
    actionManager_ = ActionManager::create();
    actionManager_->retain();
    // The actions advance only through the scheduler, which is why pausing, where mainLoop skips
    // the scheduler's update, stops them as well.
    scheduler_->scheduleUpdate(actionManager_, Scheduler::PRIORITY_ACTIONS, false);
    eventDispatcher_ = EventDispatcher::create();
    eventDispatcher_->retain();
}

void Director::setOpenGLView(GLView* view) {
    if (view == view_)
        return;
    if (view)
        view->retain();
    if (view_)
        view_->release();
    view_ = view;
}

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size::ZERO; }

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2::ZERO; }

void Director::runWithScene(Scene* scene) {
    QORU_FAIL_IF_VOID(!scene, "Director::runWithScene: no scene");
    if (runningScene_ || !scenes_.empty()) {
        log("Director::runWithScene: a scene runs already; replacing it");
        replaceScene(scene);
        return;
    }
    // This reference belongs to the stack and the second one below to runningScene_; they are
    // released in different places.
    scene->retain();
    scenes_.push_back(scene);
    scene->retain();
    // Set before onEnter, so that code run while entering already finds the scene through
    // getRunningScene.
    runningScene_ = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    QORU_FAIL_IF_VOID(!scene, "Director::replaceScene: no scene");
    if (scenes_.empty()) {
        // The last scene was popped and the director ends at the next frame; running another scene
        // now would hand the call back and forth with runWithScene.
        QORU_FAIL_IF_VOID(runningScene_, "Director::replaceScene: the director is ending; the scene is not run");
        runWithScene(scene);
        return;
    }
    // The comparison is with the top of the stack, which may be a scene that has not entered yet.
    // With A running, replacing by B and then by C in one frame drops B here without it ever
    // entering, while A still gets its cleanup.
    Scene* replaced = scenes_.back();
    if (replaced == scene)
        return;
    scene->retain();
    scenes_.back() = scene;
    // Replacing a scene pushed in this same frame keeps the push's promise to the scene below.
    if (replaced == runningScene_)
        sendCleanupToScene_ = true;
    replaced->release();
    nextScene_ = scene;
}

void Director::pushScene(Scene* scene) {
    QORU_FAIL_IF_VOID(!scene, "Director::pushScene: no scene");
    scene->retain();
    scenes_.push_back(scene);
    nextScene_ = scene;
    // The covered scene exits without cleanup, as it stays on the stack to be entered again.
    sendCleanupToScene_ = false;
}

void Director::popScene() {
    QORU_FAIL_IF_VOID(scenes_.empty(), "Director::popScene: no scene to pop");
    Scene* popped = scenes_.back();
    scenes_.pop_back();
    // Gives up the stack's reference only; if this is the running scene, runningScene_ keeps it
    // alive until the change is made.
    popped->release();
    if (scenes_.empty()) {
        nextScene_ = nullptr;
        end();
        return;
    }
    nextScene_ = scenes_.back();
    sendCleanupToScene_ = true;
}

void Director::popToRootScene() {
    while (scenes_.size() > 1) {
        scenes_.back()->release();
        scenes_.pop_back();
    }
    if (!scenes_.empty() && scenes_.back() != runningScene_) {
        nextScene_ = scenes_.back();
        sendCleanupToScene_ = true;
    }
}

void Director::end() {
    // Two flags because they last differently: mainLoop clears purgePending_ once it has purged,
    // while endRequested_ stays set for hasEnded until reset.
    endRequested_ = true;
    purgePending_ = true;
}

void Director::pause() { paused_ = true; }

void Director::resume() { paused_ = false; }

void Director::setAnimationInterval(float interval) {
    QORU_FAIL_IF_VOID(interval <= 0, "Director::setAnimationInterval: %g is not an interval", interval);
    animationInterval_ = interval;
}

void Director::setScheduler(Scheduler* scheduler) {
    QORU_FAIL_IF_VOID(!scheduler, "Director::setScheduler: no scheduler");
    if (scheduler == scheduler_)
        return;
    scheduler->retain();
    // Without this, an old scheduler still in use elsewhere would go on ticking the action manager
    // beside the new one, and actions would advance twice.
    scheduler_->unscheduleUpdate(actionManager_);
    scheduler_->release();
    scheduler_ = scheduler;
    scheduler_->scheduleUpdate(actionManager_, Scheduler::PRIORITY_ACTIONS, false);
}

void Director::setActionManager(ActionManager* manager) {
    QORU_FAIL_IF_VOID(!manager, "Director::setActionManager: no action manager");
    if (manager == actionManager_)
        return;
    manager->retain();
    // Has to happen while actionManager_ still names the old manager, or the scheduler would keep
    // ticking that one.
    scheduler_->unscheduleUpdate(actionManager_);
    actionManager_->release();
    actionManager_ = manager;
    scheduler_->scheduleUpdate(actionManager_, Scheduler::PRIORITY_ACTIONS, false);
}

void Director::setNextScene() {
    Scene* next = nextScene_;
    // Cleared before any callback, so a scene change requested while the scenes exit or enter
    // waits for the next frame and is not lost. The guard below keeps the new scene alive even if
    // such a callback takes it off the stack.
    nextScene_ = nullptr;
    RefGuard<Scene> keepNext(next);
    // The old scene lives until the new one has entered.
    Scene* old = runningScene_;
    runningScene_ = nullptr;
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        if (sendCleanupToScene_)
            old->cleanup();
    }
    // Reset before the new scene enters, so that a replacement made in its onEnter can set the
    // flag again for the following frame.
    sendCleanupToScene_ = false;
    next->retain();
    runningScene_ = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
    if (old)
        old->release();
}

void Director::purgeScenes() {
    Scene* running = runningScene_;
    runningScene_ = nullptr;
    nextScene_ = nullptr;
    std::vector<Scene*> scenes;
    // Emptying the member first lets exit and cleanup callbacks change the stack without
    // disturbing the loop below.
    scenes.swap(scenes_);
    if (running) {
        running->onExitTransitionDidStart();
        running->onExit();
        running->cleanup();
        running->release();
    }
    for (Scene* scene : scenes) {
        // The running scene had its cleanup above, but the stack's own reference to it still has
        // to be released.
        if (scene != running && !scene->isRunning())
            scene->cleanup();
        scene->release();
    }
}

void Director::mainLoop(float dt) {
    if (!animating_)
        return;
    deltaTime_ = dt;
    // The ending frame does nothing but purge: no timers, tasks or draw, and the frame count stays
    // as it is.
    if (purgePending_) {
        purgePending_ = false;
        purgeScenes();
        animating_ = false;
        AutoreleasePool::drainCurrent();
        return;
    }
    if (nextScene_)
        setNextScene();
    if (!paused_) {
        // The first frame is 1, since totalFrames_ goes up only at the end. Back at 0 afterwards,
        // it leaves tasks, hooks and the draw outside the numbered part of the frame.
        frameInProgress_ = totalFrames_ + 1;
        scheduler_->update(dt);
        frameInProgress_ = 0;
    }
    TaskQueue::shared().runPending();
    FrameHooks::runAll();
    if (runningScene_)
        runningScene_->visit();
    ++totalFrames_;
    // Drained last, so objects autoreleased during the frame last through the draw.
    AutoreleasePool::drainCurrent();
}

void Director::mainLoop() { mainLoop(animationInterval_); }

void Director::reset() {
    // The scenes leave first, while the scheduler, actions and listeners their exit code may use
    // are still in place. The scheduler and action manager themselves are kept, including ones set
    // from outside.
    purgeScenes();
    scheduler_->unscheduleAll();
    scheduler_->setTimeScale(1);
    actionManager_->removeAllActions();
    // Clearing the scheduler takes the action manager's tick with it; without this line no action
    // would advance after a reset.
    scheduler_->scheduleUpdate(actionManager_, Scheduler::PRIORITY_ACTIONS, false);
    eventDispatcher_->removeAllEventListeners();
    eventDispatcher_->setEnabled(true);
    TaskQueue::shared().clear();
    setOpenGLView(nullptr);
    AutoreleasePool::drainSettled();
    sendCleanupToScene_ = false;
    animating_ = true;
    paused_ = false;
    endRequested_ = false;
    purgePending_ = false;
    displayStats_ = false;
    animationInterval_ = 1.0f / 60;
    contentScaleFactor_ = 1;
    deltaTime_ = 0;
    totalFrames_ = 0;
    frameInProgress_ = 0;
}

TextureCache* Director::getTextureCache() const { return TextureCache::getInstance(); }

} // namespace qoru
