/*
 * Keeps two lists, timed callbacks in order of scheduling and per-frame updates sorted by
 * priority, and walks them once per update. Scheduling builds an entry and files it under its
 * target's address; update ages the timers, calls those that are due, then calls the per-frame
 * entries. Pausing is a set of target addresses kept apart from both lists, so one mark holds back
 * whatever a target has scheduled. Callbacks may schedule and unschedule freely while update runs,
 * because removal then just sets a flag and compact frees the flagged entries once the walk is
 * over.
 */
#include "platform/engine/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/engine/Director.h"

namespace qoru {

namespace {
// Sums of float frame times drift by a few ulps; a timer that is due within this margin runs now.
constexpr double kTimeTolerance = 1e-5;

// The number stamped on new entries; update treats 0 as no frame in progress.
unsigned int frameInProgress() { return Director::getFrameInProgress(); }
} // namespace

// One timed callback, of one of two kinds: a selector with an empty key and no function, or a key
// with a function and a null selector. Lookups tell the kinds apart by the selector.
struct Scheduler::Timer {
    // Compared as an address and used as the key into pausedTargets_; it is not dereferenced here.
    void* target = nullptr;
    // The same object as target when that is a Ref, else null. It is held just for the length of a
    // call, so a schedule does not keep its target alive.
    Ref* retained = nullptr;
    std::string key;
    SEL_SCHEDULE selector = nullptr;
    SchedulerFunc function;
    double interval = 0;
    double delay = 0;
    unsigned int repeat = REPEAT_FOREVER;
    bool useDelay = false;
    // Position within the current delay or interval; the part beyond a due time is carried into
    // the next one.
    double elapsed = 0;
    // Time to report to the callback. Kept apart from elapsed, which loses whole intervals and
    // keeps a remainder.
    double sinceLastCall = 0;
    unsigned int timesExecuted = 0;
    unsigned int createdInFrame = 0;
    // Set instead of erasing, since update may be walking the list; searches treat a flagged timer
    // as gone.
    bool removed = false;
};

// The per-frame counterpart of Timer. It has no clock of its own, as it gets the scaled dt of the
// update that calls it.
struct Scheduler::UpdateEntry {
    void* target = nullptr;
    Ref* retained = nullptr;
    SchedulerFunc function;
    int priority = 0;
    unsigned int createdInFrame = 0;
    bool removed = false;
};

Scheduler* Scheduler::create() {
    auto* scheduler = new Scheduler();
    scheduler->autorelease();
    return scheduler;
}

// Defined here, where Timer and UpdateEntry are complete types, because the unique_ptr lists must
// be able to delete them.
Scheduler::~Scheduler() = default;

// With a selector the key is ignored; without one, selector timers are passed over, so the two
// kinds cannot match each other.
Scheduler::Timer* Scheduler::findTimer(const void* target, const std::string& key, SEL_SCHEDULE selector) const {
    for (const auto& timer : timers_) {
        if (timer->removed || timer->target != target)
            continue;
        if (selector ? timer->selector == selector : (!timer->selector && timer->key == key))
            return timer.get();
    }
    return nullptr;
}

bool Scheduler::hasAnything(const void* target) const {
    for (const auto& timer : timers_)
        if (!timer->removed && timer->target == target)
            return true;
    return isUpdateScheduled(target);
}

// When the callback is already there, its delay, repeat count, pause state and elapsed time stay
// as they were. A timer 0.4 s into a 1.0 s interval that is rescheduled at 0.5 s therefore runs
// 0.1 s later.
void Scheduler::scheduleTimer(std::unique_ptr<Timer> timer, bool paused) {
    if (Timer* existing = findTimer(timer->target, timer->key, timer->selector)) {
        existing->interval = timer->interval;
        return;
    }
    // The pause mark belongs to the whole target. Passing paused as true holds its other callbacks
    // too; passing false lifts an old mark just when nothing else is scheduled, so a new timer on
    // a paused, busy target waits with the rest.
    if (paused)
        pausedTargets_.insert(timer->target);
    else if (!hasAnything(timer->target))
        pausedTargets_.erase(timer->target);
    timer->createdInFrame = frameInProgress();
    timers_.push_back(std::move(timer));
}

void Scheduler::scheduleKeyed(const SchedulerFunc& callback, void* target, Ref* retained, float interval,
                              unsigned int repeat, float delay, bool paused, const std::string& key) {
    QORU_FAIL_IF_VOID(!callback || !target, "Scheduler::schedule: callback or target missing for key \"%s\"",
                      key.c_str());
    QORU_FAIL_IF_VOID(key.empty(), "Scheduler::schedule: a keyed callback needs a key");
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->retained = retained;
    timer->key = key;
    timer->function = callback;
    // A negative interval becomes 0, which means every frame.
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->useDelay = delay > 0;
    timer->repeat = repeat;
    scheduleTimer(std::move(timer), paused);
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key) {
    scheduleKeyed(callback, target, nullptr, interval, repeat, delay, paused, key);
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    scheduleKeyed(callback, target, nullptr, interval, REPEAT_FOREVER, 0, paused, key);
}

// The Ref overloads pass the target twice, as the name to search by and as the object to retain
// during the call.
void Scheduler::schedule(const SchedulerFunc& callback, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key) {
    scheduleKeyed(callback, target, target, interval, repeat, delay, paused, key);
}

void Scheduler::schedule(const SchedulerFunc& callback, Ref* target, float interval, bool paused,
                         const std::string& key) {
    scheduleKeyed(callback, target, target, interval, REPEAT_FOREVER, 0, paused, key);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    QORU_FAIL_IF_VOID(!selector || !target, "Scheduler::schedule: selector or target missing");
    auto timer = std::make_unique<Timer>();
    timer->target = static_cast<void*>(target);
    timer->retained = target;
    timer->selector = selector;
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->useDelay = delay > 0;
    timer->repeat = repeat;
    scheduleTimer(std::move(timer), paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, REPEAT_FOREVER, 0, paused);
}

// During an update the timer stays in place, flagged, so the indices and pointers that update
// holds remain valid.
void Scheduler::removeTimerAt(size_t index) {
    timers_[index]->removed = true;
    if (!updating_)
        compact();
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (size_t i = 0; i < timers_.size(); ++i) {
        const Timer& timer = *timers_[i];
        if (!timer.removed && timer.target == target && !timer.selector && timer.key == key) {
            removeTimerAt(i);
            // Must leave at once: compact may have rebuilt timers_ and freed the timer that the
            // reference above points to.
            return;
        }
    }
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    for (size_t i = 0; i < timers_.size(); ++i) {
        const Timer& timer = *timers_[i];
        if (!timer.removed && timer.target == target && timer.selector == selector) {
            removeTimerAt(i);
            return;
        }
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(target, key, nullptr) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    // A null selector would turn findTimer into a search by key, so it is answered with false
    // first.
    return selector && findTimer(target, std::string(), selector) != nullptr;
}

// Asking again with the same priority changes nothing, the pause state included. With another
// priority the old entry is flagged before the pause check, so it no longer counts as something
// scheduled.
void Scheduler::scheduleUpdateFunction(SchedulerFunc function, void* target, Ref* retained, int priority, bool paused) {
    for (size_t i = 0; i < updates_.size(); ++i) {
        UpdateEntry& entry = *updates_[i];
        if (entry.removed || entry.target != target)
            continue;
        if (entry.priority == priority)
            return;
        // A new priority moves the entry: drop the old one, add it again below.
        entry.removed = true;
        break;
    }
    if (paused)
        pausedTargets_.insert(target);
    else if (!hasAnything(target))
        pausedTargets_.erase(target);
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->retained = retained;
    entry->function = std::move(function);
    entry->priority = priority;
    entry->createdInFrame = frameInProgress();
    if (!updating_)
        compact();
    // upper_bound places the entry after those of equal priority: adding 0 to -1, 0, 0, 5 puts it
    // just before the 5. Flagged entries keep their priority, so the list stays sorted even in
    // mid-update.
    auto position = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                     [](int value, const auto& other) { return value < other->priority; });
    updates_.insert(position, std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target) {
    for (size_t i = 0; i < updates_.size(); ++i) {
        if (!updates_[i]->removed && updates_[i]->target == target) {
            updates_[i]->removed = true;
            if (!updating_)
                compact();
            return;
        }
    }
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    for (const auto& entry : updates_)
        if (!entry->removed && entry->target == target)
            return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto& timer : timers_)
        if (timer->target == target)
            timer->removed = true;
    // Outside an update this may already compact the list, flagged timers included; the call below
    // covers a target that has no per-frame entry.
    unscheduleUpdate(target);
    // Drops the pause mark too, so a later schedule for this address does not start out paused.
    pausedTargets_.erase(target);
    if (!updating_)
        compact();
}

void Scheduler::unscheduleAll() {
    for (auto& timer : timers_)
        timer->removed = true;
    for (auto& entry : updates_)
        entry->removed = true;
    pausedTargets_.clear();
    if (!updating_)
        compact();
}

void Scheduler::pauseTarget(void* target) {
    if (target)
        pausedTargets_.insert(target);
}

// The timers continue from the elapsed time they had when paused.
void Scheduler::resumeTarget(void* target) { pausedTargets_.erase(target); }

bool Scheduler::isTargetPaused(const void* target) const {
    return pausedTargets_.count(const_cast<void*>(target)) != 0;
}

// The returned set also holds targets that were paused before the call, so giving it to
// resumeTargets resumes those as well.
std::set<void*> Scheduler::pauseAllTargets() {
    std::set<void*> paused;
    for (const auto& timer : timers_)
        if (!timer->removed)
            paused.insert(timer->target);
    for (const auto& entry : updates_)
        if (!entry->removed)
            paused.insert(entry->target);
    pausedTargets_.insert(paused.begin(), paused.end());
    return paused;
}

void Scheduler::resumeTargets(const std::set<void*>& targets) {
    for (void* target : targets)
        pausedTargets_.erase(target);
}

// Counts live timed callbacks; per-frame updates and flagged timers are left out.
size_t Scheduler::timerCount() const {
    size_t count = 0;
    for (const auto& timer : timers_)
        count += timer->removed ? 0 : 1;
    return count;
}

// Must not run while update walks the lists, which is why callers test updating_ first. Both loops
// preserve the order of the entries, on which the calling order depends.
void Scheduler::compact() {
    // Freeing a callback can free its target, whose destructor comes back here: the lists are put in order
    // first and the dead entries freed last.
    std::vector<std::unique_ptr<Timer>> deadTimers;
    std::vector<std::unique_ptr<Timer>> liveTimers;
    liveTimers.reserve(timers_.size());
    for (auto& timer : timers_)
        (timer->removed ? deadTimers : liveTimers).push_back(std::move(timer));
    timers_.swap(liveTimers);
    std::vector<std::unique_ptr<UpdateEntry>> deadUpdates;
    std::vector<std::unique_ptr<UpdateEntry>> liveUpdates;
    liveUpdates.reserve(updates_.size());
    for (auto& entry : updates_)
        (entry->removed ? deadUpdates : liveUpdates).push_back(std::move(entry));
    updates_.swap(liveUpdates);
}

void Scheduler::update(float dt) {
    QORU_FAIL_IF_VOID(updating_, "Scheduler::update: called again from inside its own update");
    // A callback may drop the last reference to this scheduler; the guard keeps it alive until the
    // lists have been tidied.
    RefGuard<Scheduler> self(this);
    dt *= timeScale_;
    updating_ = true;
    // What was scheduled earlier in this frame (by a scheduler that ticks this one) starts in the next frame.
    const unsigned int frame = frameInProgress();
    auto bornThisFrame = [frame](unsigned int createdInFrame) { return frame != 0 && createdInFrame == frame; };

    // Timers added by callbacks land beyond this count and wait for the next update. Nothing is
    // erased meanwhile, so each index stays good.
    const size_t timerCount = timers_.size();
    for (size_t i = 0; i < timerCount; ++i) {
        // The vector may reallocate when a callback adds a timer, but the Timer itself stays where
        // it is on the heap.
        Timer* timer = timers_[i].get();
        if (timer->removed || pausedTargets_.count(timer->target) || bornThisFrame(timer->createdInFrame))
            continue;
        timer->elapsed += dt;
        timer->sinceLastCall += dt;
        if (timer->useDelay) {
            if (timer->elapsed + kTimeTolerance < timer->delay)
                continue;
            // The overshoot counts towards the first interval: a delay of 0.5 s reached at 0.51 s
            // leaves 0.01 s.
            timer->elapsed -= timer->delay;
            timer->useDelay = false;
        } else if (timer->interval > 0) {
            if (timer->elapsed + kTimeTolerance < timer->interval)
                continue;
            // With an interval of 0.1 s and 0.25 s elapsed, 0.15 s is left here and the fmod below
            // brings it to 0.05 s: one call, which is told 0.25 s.
            timer->elapsed -= timer->interval;
        } else {
            timer->elapsed = 0;
        }
        // A frame longer than the interval gives one call, not a burst; the phase is kept.
        if (timer->interval > 0 && timer->elapsed + kTimeTolerance >= timer->interval)
            timer->elapsed = std::fmod(timer->elapsed, timer->interval);
        // A timer that ran slightly early, within the tolerance, would otherwise start its next
        // interval below zero.
        if (timer->elapsed < 0)
            timer->elapsed = 0;

        const float callDt = static_cast<float>(timer->sinceLastCall);
        timer->sinceLastCall = 0;
        ++timer->timesExecuted;
        // A repeat of 0 gives one call and 2 gives three. The flag is set before the last call, so
        // the callback can schedule the same key again and get a new timer.
        if (timer->repeat != REPEAT_FOREVER && timer->timesExecuted > timer->repeat)
            timer->removed = true;
        RefGuard<Ref> guard(timer->retained);
        if (timer->selector)
            (timer->retained->*(timer->selector))(callDt);
        else
            timer->function(callDt);
    }

    // Works on a copy of the pointers because a callback may insert into updates_ and shift its
    // positions. The entries outlive the loop, since they are freed in compact.
    std::vector<UpdateEntry*> entries;
    entries.reserve(updates_.size());
    for (const auto& entry : updates_)
        entries.push_back(entry.get());
    for (UpdateEntry* entry : entries) {
        // Tested when the entry's turn comes, so an earlier callback of this same update can still
        // remove or pause it.
        if (entry->removed || pausedTargets_.count(entry->target) || bornThisFrame(entry->createdInFrame))
            continue;
        RefGuard<Ref> guard(entry->retained);
        entry->function(dt);
    }

    // Cleared before compact, so that destructors which unschedule something while entries are
    // freed can compact the lists themselves.
    updating_ = false;
    compact();
}

} // namespace qoru
