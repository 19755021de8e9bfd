/*
 * Declares actions that change a node or call a function at one moment, without a course over
 * time. The settings are stored by create(), and the effect happens in update(), which the code
 * that runs the action must call once per run. Copies are made from the settings alone, so a clone
 * can be taken at any time.
 */
#pragma once

#include <functional>

#include "platform/base/Geometry.h"
#include "platform/engine/Action.h"

namespace qoru {

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override { return create(); }
    ActionInstant* reverse() const override;
};

// Show and Hide reverse into each other. The reverse sets a fixed visibility and does not recall
// what the node had before.
class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override { return create(); }
    ActionInstant* reverse() const override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
    ToggleVisibility* clone() const override { return create(); }
    // Flipping is its own opposite, so an equal action serves as the reverse.
    ToggleVisibility* reverse() const override { return create(); }
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;
    Place* clone() const override { return create(position_); }
    // The earlier position of the node is not recorded, so the reverse places it at the same point
    // again.
    Place* reverse() const override { return create(position_); }

private:
    Vec2 position_;
};

// Takes its node off its parent; the node lives until the step that ran it is over.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool isNeedCleanUp = true);
    void update(float t) override;
    RemoveSelf* clone() const override { return create(cleanup_); }
    RemoveSelf* reverse() const override { return create(cleanup_); }

private:
    // Handed to the node when it is removed; clone and reverse keep it.
    bool cleanup_ = true;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& function);
    void update(float t) override;
    CallFunc* clone() const override { return create(function_); }
    CallFunc* reverse() const override { return create(function_); }

private:
    // May be empty, in which case the action does nothing. Clones copy the function object, and
    // whatever it captures by pointer or reference has to outlive them all.
    std::function<void()> function_;
};

// Calls back with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(const std::function<void(Node*)>& function);
    void update(float t) override;
    CallFuncN* clone() const override { return create(function_); }
    CallFuncN* reverse() const override { return create(function_); }

private:
    std::function<void(Node*)> function_;
};

} // namespace qoru
