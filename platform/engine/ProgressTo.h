#pragma once

#include "platform/engine/Action.h"

namespace qoru {

// Moves a progress timer's percentage to a value over a time, from wherever it stands when started.
// On a node that is not a progress timer it logs once and does nothing.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    bool initWithDuration(float duration, float percent);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressTo* clone() const override;
    // A move to a fixed value has no reverse: a copy.
    ProgressTo* reverse() const override;

protected:
    ProgressTo() = default;

    float to_ = 0;
    float from_ = 0;
};

// Moves a progress timer's percentage from one value to another over a time.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;

protected:
    ProgressFromTo() = default;

    float from_ = 0;
    float to_ = 0;
};

} // namespace qoru
