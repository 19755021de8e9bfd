/*
 * Time drives the work here: step() moves a clock and passes update() a fraction of the duration,
 * while an instant action passes 1 just once. startWithTarget() rewinds that state, so an action
 * can be run again after it ends.
 */
#include "platform/engine/Action.h"

#include <algorithm>

#include "platform/base/Format.h"

namespace qoru {

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

// originalTarget_ is kept, so getOriginalTarget() still answers after the stop.
void Action::stop() { target_ = nullptr; }

void Action::step(float dt) {}

void Action::update(float t) {}

std::string Action::getDescription() const { return formatted("<Action | tag = %d>", tag_); }

bool ActionInterval::initWithDuration(float duration) {
    duration_ = std::max(0.0f, duration);
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

bool ActionInterval::isDone() const { return elapsed_ + TIME_TOLERANCE >= duration_; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = std::max(0.0f, dt);
    } else {
        elapsed_ += dt;
    }
    // A zero duration counts as complete at once, which avoids a division by zero.
    float t = duration_ > 0 ? elapsed_ / duration_ : 1.0f;
    // Forces exactly 1 at the end: with a duration of 1, an elapsed 0.999995 already finishes.
    if (elapsed_ + TIME_TOLERANCE >= duration_)
        t = 1;
    update(std::clamp(t, 0.0f, 1.0f));
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) {
    if (done_)
        return;
    done_ = true;
    update(1);
}

} // namespace qoru
