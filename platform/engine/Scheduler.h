#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/base/Ref.h"

namespace qoru {

using SchedulerFunc = std::function<void(float dt)>;
// A member function of a Ref-derived target, called with the time since its last call.
using SEL_SCHEDULE = void (Ref::*)(float dt);
#define QORU_SCHEDULE_SELECTOR(selector) static_cast<::qoru::SEL_SCHEDULE>(&selector)

// Runs timed callbacks and per-frame updates for targets, once per call of update(dt).
//
// Timing rules (what the screens rely on):
// - A callback with interval 0 runs every frame and gets that frame's dt.
// - A callback whose interval is shorter than a frame runs once per frame, no more, and gets the time since
//   its last call. There is no catch-up burst.
// - A callback whose interval is longer than a frame runs in the frame in which the time since it was
//   scheduled (or last ran) reaches the interval; the remainder is carried over, so a 1.0 s timer runs
//   exactly 60 times over 60 s of 1/60 s frames. It gets the time since its last call.
// - A delay puts off the first call: it runs once the delay has passed, then every interval.
// - repeat counts the calls after the first; REPEAT_FOREVER never stops.
// - Scheduling a callback that is already scheduled (same key or selector, same target) only changes its
//   interval; it never adds a second one.
// Order within one update: the timed callbacks in the order they were scheduled, then the per-frame updates
// by priority (negative first, then 0, then positive; in order of scheduling within a priority). The
// director registers its action manager with PRIORITY_ACTIONS, so actions run after everything else.
// Callbacks scheduled during a frame (by callbacks of this scheduler, or of one that ticks it) first run in the
// next frame; callbacks unscheduled during an update (their own included) are not called again. A Ref target is
// retained while its callback runs. A scheduler is itself a target with update(dt), so one scheduler can tick another,
// under its own time scale.
class Scheduler : public Ref {
public:
    static constexpr unsigned int REPEAT_FOREVER = UINT_MAX - 1;
    static constexpr int PRIORITY_ACTIONS = INT_MAX;

    // Autoreleased.
    static Scheduler* create();
    ~Scheduler() override;

    // Every dt given to update is multiplied by the time scale (1 by default).
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);

    // Keyed callbacks: the key and the target together name the callback. A Ref target is retained while its
    // callback runs; any other target is only a name.
    void schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, void* target, float interval, bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, Ref* target, float interval, bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unschedule(const std::string& key, Ref* target) { unschedule(key, static_cast<void*>(target)); }
    bool isScheduled(const std::string& key, const void* target) const;
    bool isScheduled(const std::string& key, const Ref* target) const {
        return isScheduled(key, static_cast<const void*>(target));
    }

    // Member selectors of Ref targets.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay, bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;

    // Per-frame update(dt) of a target; scheduling it again changes its priority.
    template <class T> void scheduleUpdate(T* target, int priority, bool paused) {
        Ref* retained = nullptr;
        void* identity = target;
        if constexpr (std::is_base_of_v<Ref, T>) {
            retained = target;
            identity = retained;
        }
        scheduleUpdateFunction([target](float dt) { target->update(dt); }, identity, retained, priority, paused);
    }
    void unscheduleUpdate(void* target);
    void unscheduleUpdate(Ref* target) { unscheduleUpdate(static_cast<void*>(target)); }
    bool isUpdateScheduled(const void* target) const;
    bool isUpdateScheduled(const Ref* target) const { return isUpdateScheduled(static_cast<const void*>(target)); }

    // Targets are named by their address; a Ref target by the address of its Ref part, however it is passed.
    void unscheduleAllForTarget(void* target);
    void unscheduleAllForTarget(Ref* target) { unscheduleAllForTarget(static_cast<void*>(target)); }
    // Everything, per-frame updates included.
    void unscheduleAll();

    // Paused targets keep their schedules but are not called; the time of a paused target does not pass.
    void pauseTarget(void* target);
    void pauseTarget(Ref* target) { pauseTarget(static_cast<void*>(target)); }
    void resumeTarget(void* target);
    void resumeTarget(Ref* target) { resumeTarget(static_cast<void*>(target)); }
    bool isTargetPaused(const void* target) const;
    bool isTargetPaused(const Ref* target) const { return isTargetPaused(static_cast<const void*>(target)); }
    // Pauses every target that has something scheduled and returns them, for resumeTargets.
    std::set<void*> pauseAllTargets();
    void resumeTargets(const std::set<void*>& targets);

    size_t timerCount() const;

private:
    Scheduler() = default;

    struct Timer;
    struct UpdateEntry;

    void scheduleTimer(std::unique_ptr<Timer> timer, bool paused);
    void scheduleKeyed(const SchedulerFunc& callback, void* target, Ref* retained, float interval, unsigned int repeat,
                       float delay, bool paused, const std::string& key);
    void scheduleUpdateFunction(SchedulerFunc function, void* target, Ref* retained, int priority, bool paused);
    void removeTimerAt(size_t index);
    void compact();
    bool hasAnything(const void* target) const;
    Timer* findTimer(const void* target, const std::string& key, SEL_SCHEDULE selector) const;

    float timeScale_ = 1;
    bool updating_ = false;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<UpdateEntry>> updates_;
    std::set<void*> pausedTargets_;
};

// For code outside the scheduler: repeat for ever.
inline constexpr unsigned int REPEAT_FOREVER = Scheduler::REPEAT_FOREVER;

} // namespace qoru
