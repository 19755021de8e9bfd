/*
 * Maps linear progress onto easing curves and drives a wrapped interval action with the result. A
 * create() call passes a new ease through wrap(), which gives it the inner action's duration and a
 * retained reference to that action. Starting and stopping are forwarded to the inner action, and
 * update() bends t with the virtual ease() before passing it on. The inner action therefore has to
 * be started before the first update. The curves are pure functions of t and, for some, a rate or
 * period, so no progress is stored here.
 */
#include "platform/engine/ActionEase.h"

#include <cmath>
#include <numbers>

#include "platform/base/Log.h"

namespace qoru {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
// Sets how far the back curves swing past their ends. In EaseBackIn the value stays below zero
// until t reaches overshoot / (overshoot + 1), about 0.63.
constexpr float overshoot = 1.70158f;

// Four parabolas of the same steepness, each shifted to its own centre and raised so that
// neighbours meet at 1. As 7.5625 is 2.75 squared, the first reaches 1 at t = 1 / 2.75. For t =
// 0.5 the second applies: the shifted t is -0.125 / 2.75, which gives 0.015625 + 0.75 = 0.765625.
float bounceOut(float t) {
    if (t < 1 / 2.75f)
        return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// The bounce-out curve turned by half a turn, so the small bounces come first: t = 0.25 gives 1 -
// bounceOut(0.75), about 0.027.
float bounceIn(float t) { return 1 - bounceOut(1 - t); }

// Shared tail of the create() functions. A failed init deletes the new ease and yields null, so
// callers that set more fields must test the result. On success the ease is autoreleased, and
// whoever keeps it has to retain it.
template <class T> T* wrap(T* ease, ActionInterval* action) {
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

} // namespace

// inner_ is still null when initWithAction() refused its argument and wrap() deletes the ease.
ActionEase::~ActionEase() {
    if (inner_)
        inner_->release();
}

bool ActionEase::initWithAction(ActionInterval* action) {
    // Checked before anything is changed, so a refused ease holds no reference to give back.
    QORU_FAIL_IF(!action, false, "ActionEase: no action to ease");
    // Taking over the inner duration makes t mean the same fraction of time for both actions.
    initWithDuration(action->getDuration());
    action->retain();
    inner_ = action;
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// The end is forced to exactly 1, whatever rounding a curve has there, so the inner action gets
// its final state. Below that, the eased value may lie under 0 or above 1, and inner actions have
// to cope with it.
void ActionEase::update(float t) { inner_->update(t >= 1 ? 1 : ease(t)); }

EaseExponentialIn* EaseExponentialIn::create(ActionInterval* action) { return wrap(new EaseExponentialIn(), action); }

// The power alone would give 2^-10, about 0.001, at t = 0, so the start is pinned to 0. Halfway
// the result is 2^-5 = 0.03125.
float EaseExponentialIn::ease(float t) const { return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1)); }

// The out curve equals 1 - in(1 - t). Paired with the reversed inner action it retraces the same
// path backwards, which is why the in and out kinds swap here.
ActionEase* EaseExponentialIn::reverse() const { return EaseExponentialOut::create(inner_->reverse()); }

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* action) {
    return wrap(new EaseExponentialOut(), action);
}

// Without the special case the curve would stop at 1 - 2^-10, just short of the end.
float EaseExponentialOut::ease(float t) const { return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }

ActionEase* EaseExponentialOut::reverse() const { return EaseExponentialIn::create(inner_->reverse()); }

EaseExponentialInOut* EaseExponentialInOut::create(ActionInterval* action) {
    return wrap(new EaseExponentialInOut(), action);
}

// Runs the in curve at half height over the first half and the out curve over the second. Both
// meet at 0.5, and the two ends are pinned because the powers do not reach 0 or 1.
float EaseExponentialInOut::ease(float t) const {
    if (t == 0 || t == 1)
        return t;
    t *= 2;
    if (t < 1)
        return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
}

// An in-out curve is its own mirror image, so the same kind serves for the way back.
ActionEase* EaseExponentialInOut::reverse() const { return EaseExponentialInOut::create(inner_->reverse()); }

EaseSineIn* EaseSineIn::create(ActionInterval* action) { return wrap(new EaseSineIn(), action); }

float EaseSineIn::ease(float t) const { return 1 - std::cos(t * pi / 2); }

ActionEase* EaseSineIn::reverse() const { return EaseSineOut::create(inner_->reverse()); }

EaseSineOut* EaseSineOut::create(ActionInterval* action) { return wrap(new EaseSineOut(), action); }

float EaseSineOut::ease(float t) const { return std::sin(t * pi / 2); }

ActionEase* EaseSineOut::reverse() const { return EaseSineIn::create(inner_->reverse()); }

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) { return wrap(new EaseSineInOut(), action); }

float EaseSineInOut::ease(float t) const { return -0.5f * (std::cos(pi * t) - 1); }

ActionEase* EaseSineInOut::reverse() const { return EaseSineInOut::create(inner_->reverse()); }

EaseBackIn* EaseBackIn::create(ActionInterval* action) { return wrap(new EaseBackIn(), action); }

// At t = 0.5 this gives 0.25 * (1.35079 - 1.70158), about -0.088: the inner action first moves a
// little the wrong way.
float EaseBackIn::ease(float t) const { return t * t * ((overshoot + 1) * t - overshoot); }

ActionEase* EaseBackIn::reverse() const { return EaseBackOut::create(inner_->reverse()); }

EaseBackOut* EaseBackOut::create(ActionInterval* action) { return wrap(new EaseBackOut(), action); }

float EaseBackOut::ease(float t) const {
    t -= 1;
    return t * t * ((overshoot + 1) * t + overshoot) + 1;
}

ActionEase* EaseBackOut::reverse() const { return EaseBackIn::create(inner_->reverse()); }

EaseBackInOut* EaseBackInOut::create(ActionInterval* action) { return wrap(new EaseBackInOut(), action); }

float EaseBackInOut::ease(float t) const {
    // The larger factor deepens the swing, since each half of the curve is scaled to half height.
    const float s = overshoot * 1.525f;
    t *= 2;
    if (t < 1)
        return 0.5f * t * t * ((s + 1) * t - s);
    t -= 2;
    return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

ActionEase* EaseBackInOut::reverse() const { return EaseBackInOut::create(inner_->reverse()); }

EaseBounceIn* EaseBounceIn::create(ActionInterval* action) { return wrap(new EaseBounceIn(), action); }

float EaseBounceIn::ease(float t) const { return bounceIn(t); }

ActionEase* EaseBounceIn::reverse() const { return EaseBounceOut::create(inner_->reverse()); }

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) { return wrap(new EaseBounceOut(), action); }

float EaseBounceOut::ease(float t) const { return bounceOut(t); }

ActionEase* EaseBounceOut::reverse() const { return EaseBounceIn::create(inner_->reverse()); }

EaseBounceInOut* EaseBounceInOut::create(ActionInterval* action) { return wrap(new EaseBounceInOut(), action); }

float EaseBounceInOut::ease(float t) const {
    // For t = 0.75 the second half applies: 0.5 * bounceOut(0.5) + 0.5 = 0.8828125.
    return t < 0.5f ? 0.5f * bounceIn(2 * t) : 0.5f * bounceOut(2 * t - 1) + 0.5f;
}

ActionEase* EaseBounceInOut::reverse() const { return EaseBounceInOut::create(inner_->reverse()); }

EaseQuadraticActionIn* EaseQuadraticActionIn::create(ActionInterval* action) {
    return wrap(new EaseQuadraticActionIn(), action);
}

float EaseQuadraticActionIn::ease(float t) const { return t * t; }

ActionEase* EaseQuadraticActionIn::reverse() const { return EaseQuadraticActionIn::create(inner_->reverse()); }

EaseQuadraticActionOut* EaseQuadraticActionOut::create(ActionInterval* action) {
    return wrap(new EaseQuadraticActionOut(), action);
}

float EaseQuadraticActionOut::ease(float t) const { return -t * (t - 2); }

ActionEase* EaseQuadraticActionOut::reverse() const { return EaseQuadraticActionOut::create(inner_->reverse()); }

EaseQuadraticActionInOut* EaseQuadraticActionInOut::create(ActionInterval* action) {
    return wrap(new EaseQuadraticActionInOut(), action);
}

float EaseQuadraticActionInOut::ease(float t) const {
    t *= 2;
    if (t < 1)
        return 0.5f * t * t;
    t -= 1;
    return -0.5f * (t * (t - 2) - 1);
}

ActionEase* EaseQuadraticActionInOut::reverse() const { return EaseQuadraticActionInOut::create(inner_->reverse()); }

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    auto* ease = wrap(new EaseIn(), action);
    // wrap() returns null for a null action, and that null is passed on to the caller.
    if (ease)
        ease->rate_ = rate;
    return ease;
}

float EaseIn::ease(float t) const { return std::pow(t, rate_); }

// The power 1 / rate_ gives the curve that an EaseOut with the unchanged rate_ has.
ActionEase* EaseIn::reverse() const { return EaseIn::create(inner_->reverse(), 1 / rate_); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    auto* ease = wrap(new EaseOut(), action);
    if (ease)
        ease->rate_ = rate;
    return ease;
}

float EaseOut::ease(float t) const { return std::pow(t, 1 / rate_); }

ActionEase* EaseOut::reverse() const { return EaseOut::create(inner_->reverse(), 1 / rate_); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    auto* ease = wrap(new EaseInOut(), action);
    if (ease)
        ease->rate_ = rate;
    return ease;
}

float EaseInOut::ease(float t) const {
    t *= 2;
    if (t < 1)
        return 0.5f * std::pow(t, rate_);
    // Measures from the far end, so the second half mirrors the first. With rate 2, t = 0.75
    // becomes 1.5 and gives 1 - 0.5 * 0.25 = 0.875.
    return 1 - 0.5f * std::pow(2 - t, rate_);
}

ActionEase* EaseInOut::reverse() const { return EaseInOut::create(inner_->reverse(), rate_); }

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    auto* ease = wrap(new EaseElasticIn(), action);
    if (ease)
        ease->period_ = period;
    return ease;
}

float EaseElasticIn::ease(float t) const {
    if (t == 0 || t == 1)
        return t;
    // A quarter period of phase shift puts the sine at -1 where the exponential is 1, so the curve
    // lands on 1 at the end. period_ is a divisor below and must not be zero.
    const float s = period_ / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * pi / period_);
}

ActionEase* EaseElasticIn::reverse() const { return EaseElasticOut::create(inner_->reverse(), period_); }

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    auto* ease = wrap(new EaseElasticOut(), action);
    if (ease)
        ease->period_ = period;
    return ease;
}

float EaseElasticOut::ease(float t) const {
    if (t == 0 || t == 1)
        return t;
    const float s = period_ / 4;
    // A decaying wave around 1. With period 0.3 and t = 0.15 the sine is at its peak, and the
    // result is 1 + 2^-1.5, about 1.35.
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * pi / period_) + 1;
}

ActionEase* EaseElasticOut::reverse() const { return EaseElasticIn::create(inner_->reverse(), period_); }

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period) {
    auto* ease = wrap(new EaseElasticInOut(), action);
    if (ease)
        ease->period_ = period;
    return ease;
}

float EaseElasticInOut::ease(float t) const {
    if (t == 0 || t == 1)
        return t;
    const float s = period_ / 4;
    // Moves t to the range -1 to 1, with the swing strongest around 0. Both branches give 0.5
    // there.
    t = t * 2 - 1;
    if (t < 0)
        return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * pi / period_);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * pi / period_) * 0.5f + 1;
}

ActionEase* EaseElasticInOut::reverse() const { return EaseElasticInOut::create(inner_->reverse(), period_); }

} // namespace qoru
