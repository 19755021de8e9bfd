/*
 * Declares the easing wrappers around interval actions. ActionEase holds the inner action and
 * forwards start, stop and update to it, while each concrete class supplies a curve in ease(). Two
 * intermediate bases add a tunable rate or period. Objects come from the static create()
 * functions, and clone() and reverse() build a new ease around a cloned or reversed inner action,
 * so the copy shares no running state with the original.
 */
#pragma once

#include "platform/engine/Action.h"

namespace qoru {

// Changes the pace of an interval action: update(t) runs the inner action at ease(t). Ease functions map 0 to 0
// and 1 to 1; in between some overshoot (back, elastic).
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    // Must succeed before the ease is started, since start, stop and update use inner_ without a
    // null check. Returns false for a null action and otherwise retains it.
    bool initWithAction(ActionInterval* action);
    // The pointer is borrowed: the ease keeps its own reference and releases it on destruction, so
    // retain the action to use it beyond that.
    ActionInterval* getInnerAction() const { return inner_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionEase* clone() const override = 0;
    ActionEase* reverse() const override = 0;

    // The pace: t from 0 to 1 in, eased time out.
    virtual float ease(float t) const = 0;

protected:
    // Retained reference, set by initWithAction() and released in the destructor. It is null just
    // for an ease that was not initialised.
    ActionInterval* inner_ = nullptr;
};

// An ease with a rate (the power of the curve).
class EaseRateAction : public ActionEase {
public:
    float getRate() const { return rate_; }
    // ease() reads the rate afresh at each update, so a change during a run shows at the next step
    // and can make the node jump.
    void setRate(float rate) { rate_ = rate; }

protected:
    // The create() functions of the derived classes replace this start value with their argument.
    float rate_ = 2;
};

// An elastic ease with a period (0.3 by default).
class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return period_; }
    // A shorter period gives more swings in the same time. The curves divide by it, so zero is not
    // usable.
    void setPeriod(float period) { period_ = period; }

protected:
    float period_ = 0.3f;
};

// Starts very slowly and speeds up steeply: after half the time it has covered about 3 percent of
// the way.
class EaseExponentialIn : public ActionEase {
public:
    static EaseExponentialIn* create(ActionInterval* action);
    float ease(float t) const override;
    // The inner action is cloned as well, because it holds the state of its own run and cannot
    // serve two eases at once.
    EaseExponentialIn* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

// Mirror of the exponential in curve: about 97 percent of the way is covered in the first half of
// the time.
class EaseExponentialOut : public ActionEase {
public:
    static EaseExponentialOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseExponentialOut* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

class EaseExponentialInOut : public ActionEase {
public:
    static EaseExponentialInOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseExponentialInOut* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

// Follows a quarter of a cosine wave, a mild start: t = 0.5 gives about 0.29.
class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    float ease(float t) const override;
    EaseSineIn* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

// Follows a quarter of a sine wave, a mild stop: t = 0.5 gives about 0.71.
class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseSineOut* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseSineInOut* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

// Pulls back below 0 before it goes forward, so the inner action receives negative progress early
// in the run.
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBackIn* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

// Goes past 1 and comes back, so the inner action receives progress above 1 before the end.
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBackOut* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBackInOut* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

class EaseBounceIn : public ActionEase {
public:
    static EaseBounceIn* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBounceIn* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

// Hits the end value several times, falling back less after each hit. It stays between 0 and 1,
// unlike the back and elastic curves.
class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBounceOut* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

class EaseBounceInOut : public ActionEase {
public:
    static EaseBounceInOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBounceInOut* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

class EaseQuadraticActionIn : public ActionEase {
public:
    static EaseQuadraticActionIn* create(ActionInterval* action);
    float ease(float t) const override;
    EaseQuadraticActionIn* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

// Slows down towards the end: t = 0.5 gives 0.75.
class EaseQuadraticActionOut : public ActionEase {
public:
    static EaseQuadraticActionOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseQuadraticActionOut* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

class EaseQuadraticActionInOut : public ActionEase {
public:
    static EaseQuadraticActionInOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseQuadraticActionInOut* clone() const override { return create(inner_->clone()); }
    ActionEase* reverse() const override;
};

// Raises t to the power of the rate. Rate 1 is linear, and rate 2 gives 0.25 at half time.
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    float ease(float t) const override;
    // Hands over the present rate_, so a value set later through setRate() survives the copy.
    EaseIn* clone() const override { return create(inner_->clone(), rate_); }
    ActionEase* reverse() const override;
};

// Raises t to the power 1 / rate, so the rate must not be zero. Rate 2 gives about 0.71 at half
// time.
class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    float ease(float t) const override;
    EaseOut* clone() const override { return create(inner_->clone(), rate_); }
    ActionEase* reverse() const override;
};

class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    float ease(float t) const override;
    EaseInOut* clone() const override { return create(inner_->clone(), rate_); }
    ActionEase* reverse() const override;
};

// Swings with growing strength around 0 and then shoots to 1.
class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;
    EaseElasticIn* clone() const override { return create(inner_->clone(), period_); }
    ActionEase* reverse() const override;
};

class EaseElasticOut : public EaseElastic {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;
    EaseElasticOut* clone() const override { return create(inner_->clone(), period_); }
    ActionEase* reverse() const override;
};

// Swings up in the first half and dies down in the second, passing 0.5 at half time.
class EaseElasticInOut : public EaseElastic {
public:
    static EaseElasticInOut* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;
    EaseElasticInOut* clone() const override { return create(inner_->clone(), period_); }
    ActionEase* reverse() const override;
};

} // namespace qoru
