#pragma once

#include <vector>

#include "platform/base/Geometry.h"

namespace qoru {

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;
class TextureCache;

// The frame loop and the scene stack. One per process, never destroyed.
//
// mainLoop(dt) does, in order: a pending scene change (or the end), the scheduler (timers, per-frame updates,
// then the action manager, which the scheduler ticks), the task queue and the frame hooks (deliveries from
// other threads, the HTTP client, the Java side), the draw (a visit of the running scene), then the drain of
// the autorelease pool. A stopped loop runs nothing.
class Director {
public:
    static Director* getInstance();

    // The view is retained.
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }

    // The design size (the window's size in points); zero without a view.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // Starts the first scene at once: it is running when the call returns.
    void runWithScene(Scene* scene);
    // Takes effect at the start of the next frame; until then the old scene runs and stays alive. Several
    // replacements in one frame are safe: the last one wins.
    void replaceScene(Scene* scene);
    // Covers the running scene with another one at the next frame; popScene goes back to it.
    void pushScene(Scene* scene);
    // Popping the last scene ends the director.
    void popScene();
    void popToRootScene();
    Scene* getRunningScene() const { return runningScene_; }
    size_t getSceneCount() const { return scenes_.size(); }

    // Ends at the next frame: the scenes leave the stage and the loop stops; hasEnded() tells the host to quit.
    void end();
    bool hasEnded() const { return endRequested_; }

    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Pauses the timers and actions (the loop keeps running deliveries and draws).
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    void setAnimationInterval(float interval);
    float getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool displayStats) { displayStats_ = displayStats; }
    bool isDisplayStats() const { return displayStats_; }

    Scheduler* getScheduler() const { return scheduler_; }
    // Replaces the scheduler everything new uses (retained); the action manager moves along with it.
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return actionManager_; }
    void setActionManager(ActionManager* manager);
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    // The process's one picture cache (TextureCache::getInstance()).
    TextureCache* getTextureCache() const;

    // Picture pixels per design point; 1, as the assets are made for the design size.
    void setContentScaleFactor(float factor) { contentScaleFactor_ = factor > 0 ? factor : 1; }
    float getContentScaleFactor() const { return contentScaleFactor_; }

    unsigned int getTotalFrames() const { return totalFrames_; }
    // While a frame's timers and actions run, the number of that frame (from 1); 0 otherwise. Schedulers and
    // action managers use it so that what is scheduled or run during a frame starts counting in the next one.
    static unsigned int getFrameInProgress() { return frameInProgress_; }
    // The dt of the frame being run (or of the last one).
    float getDeltaTime() const { return deltaTime_; }

    void mainLoop(float dt);
    // One frame of the animation interval.
    void mainLoop();

    // For tests: ends the scenes at once, clears the scheduler, the actions, the listeners, the task queue and
    // the pool, forgets the view, and restores the defaults (interval 1/60, running loop, time scale 1).
    void reset();

private:
    Director();
    void setNextScene();
    void purgeScenes();

    GLView* view_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    EventDispatcher* eventDispatcher_ = nullptr;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    bool sendCleanupToScene_ = false;
    std::vector<Scene*> scenes_;
    bool animating_ = true;
    bool paused_ = false;
    bool endRequested_ = false;
    bool purgePending_ = false;
    bool displayStats_ = false;
    float animationInterval_ = 1.0f / 60;
    float contentScaleFactor_ = 1;
    float deltaTime_ = 0;
    unsigned int totalFrames_ = 0;
    static inline unsigned int frameInProgress_ = 0;
};

} // namespace qoru
