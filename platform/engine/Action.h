#pragma once

#include <string>

#include "platform/base/Ref.h"

namespace qoru {

class Node;

// Something done to a node over time, run by an ActionManager.
//
// Life of an action: the manager calls startWithTarget(node) once, then step(dt) once a frame until isDone(),
// then stop(). step turns elapsed time into update(t), t from 0 to 1, which is where a derived action does its
// work. An action must not be run on two nodes at once: run a clone() instead.
//
// To write a new action, derive from ActionInterval (it has a duration) or ActionInstant (it happens at once),
// give it a static create(...) that news, initialises and autoreleases it, and override:
// - startWithTarget(target): call the base first, then read the starting state from the target;
// - update(t): set the target's state for t (0 at the start, 1 at the end; easings may overshoot);
// - clone() and reverse(): both return new autoreleased actions (reverse may log and return a clone when
//   the action has no meaningful reverse).
// Sequence, Spawn, Repeat and the easings drive their children through startWithTarget, update and stop, never
// through step (RepeatForever and Speed do step theirs), so an action's work belongs in update.
class Action : public Ref {
public:
    static const int INVALID_TAG = -1;

    virtual Action* clone() const = 0;
    virtual Action* reverse() const = 0;

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Called once when the action finishes or is stopped by its container; the target is forgotten.
    virtual void stop();
    virtual void step(float dt);
    virtual void update(float t);

    Node* getTarget() const { return target_; }
    void setTarget(Node* target) { target_ = target; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setOriginalTarget(Node* target) { originalTarget_ = target; }

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    virtual std::string getDescription() const;

protected:
    Action() = default;

    Node* originalTarget_ = nullptr;
    Node* target_ = nullptr;
    int tag_ = INVALID_TAG;
};

// An action with a duration in seconds (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    float duration_ = 0;
};

// An action that lasts a given time. step(dt) adds dt to the elapsed time and calls update(elapsed / duration),
// so an action started before a frame of dt has advanced by dt after it; it is done, with update(1) called,
// in the frame in which the elapsed time reaches the duration.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);

    float getElapsed() const { return elapsed_; }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

    // The sums of float frame times drift by a few ulps; an elapsed time this close to the duration counts as
    // reaching it.
    static constexpr float TIME_TOLERANCE = 1e-5f;

protected:
    float elapsed_ = 0;
    bool firstTick_ = true;
};

// An action that happens at once: its first step calls update(1), and then it is done.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

protected:
    bool done_ = false;
};

} // namespace qoru
