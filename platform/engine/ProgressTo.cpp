/*
 * Animates a progress timer's percentage by linear interpolation over an action's duration.
 * Starting an action passes the target to ActionInterval and checks its type; each update then
 * computes a percentage from t and sets it on the timer. ProgressTo reads its start value from the
 * timer at that moment, while ProgressFromTo gets both ends at creation.
 */
#include "platform/engine/ProgressTo.h"

#include "platform/base/Log.h"
#include "platform/engine/ProgressTimer.h"

namespace qoru {

namespace {

ProgressTimer* timerOf(Node* target) {
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    // A null target returns null without a log line; only a node of another type is reported.
    if (target && !timer)
        log("ProgressTo: %s is not a progress timer", target->getDescription().c_str());
    return timer;
}

template <class T> T* finish(T* action, bool ok) {
    if (!ok) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

} // namespace

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* action = new ProgressTo();
    return finish(action, action->initWithDuration(duration, percent));
}

bool ProgressTo::initWithDuration(float duration, float percent) {
    to_ = percent;
    return ActionInterval::initWithDuration(duration);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (ProgressTimer* timer = timerOf(target))
        from_ = timer->getPercentage();
}

void ProgressTo::update(float t) {
    // Casts directly instead of through timerOf, so a wrong target is not logged again at every
    // update. Going from 20 to 80, t = 0.5 sets 50.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_))
        timer->setPercentage(from_ + (to_ - from_) * t);
}

// from_ is left out because startWithTarget reads it afresh for the copy.
ProgressTo* ProgressTo::clone() const { return create(duration_, to_); }

ProgressTo* ProgressTo::reverse() const {
    log("ProgressTo: has no reverse; a copy runs instead");
    return clone();
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    auto* action = new ProgressFromTo();
    return finish(action, action->initWithDuration(duration, fromPercentage, toPercentage));
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage) {
    from_ = fromPercentage;
    to_ = toPercentage;
    return ActionInterval::initWithDuration(duration);
}

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Called only for its log line; the start value is already in from_.
    timerOf(target);
}

void ProgressFromTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_))
        timer->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, from_, to_); }

ProgressFromTo* ProgressFromTo::reverse() const { return create(duration_, to_, from_); }

} // namespace qoru
