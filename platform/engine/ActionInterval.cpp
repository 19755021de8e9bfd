/*
 * Implements actions that change a node over time, and the containers that combine them. A run
 * starts with startWithTarget(), which records the node's state; update(t) then computes the new
 * state from that record and t, so the simple actions do not add up rounding errors from step to
 * step. Sequence, Spawn and Repeat turn their own t into time and hand each child its local
 * fraction, while RepeatForever and Speed pass on raw time through step(). Containers retain their
 * children and must start, finish and stop each of them in matching pairs.
 */
#include "platform/engine/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/engine/Node.h"

namespace qoru {

namespace {

// Sets the duration and autoreleases before the caller has filled in its own fields. That works
// because create() does so at once, before anyone can start the action.
template <class T> T* made(T* action, float duration) {
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

// The subtraction is done in int, so fading down works: 255 to 0 at t = 0.25 gives 191.25, rounded
// to 191. The clamp is needed because back and elastic eases pass t outside 0 to 1, and the cast
// would wrap round.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    return static_cast<uint8_t>(std::clamp(std::lround(from + (to - from) * t), 0L, 255L));
}

// Here the goal itself can lie outside a byte: 200 with a delta of 100 ends at 255 and not at 300.
uint8_t addByte(uint8_t from, int16_t delta, float t) {
    return static_cast<uint8_t>(std::clamp(std::lround(from + delta * t), 0L, 255L));
}

// Cubic Bezier curve for one coordinate. The four weights add up to 1; at t = 0.5 they are 0.125,
// 0.375, 0.375 and 0.125.
float bezierAt(float a, float b, float c, float d, float t) {
    const float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

// Treats null as the end of the list, so {a, null, b} keeps a alone. The containers can then use
// their children without null checks.
std::vector<FiniteTimeAction*> untilFirstNull(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept;
    for (FiniteTimeAction* action : actions) {
        if (!action)
            break;
        kept.push_back(action);
    }
    return kept;
}

} // namespace

// Moves.

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    auto* action = made(new MoveBy(), duration);
    action->delta_ = deltaPosition;
    return action;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both start out equal, so the first update finds no outside movement to add.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_)
        return;
    // Keep what others moved since the last step.
    start_ += target_->getPosition() - previous_;
    // If this action put the node at 50 and something else moved it to 60, start_ grows by 10 and
    // the whole remaining path shifts with it. Two moves can thus run on one node and add up.
    const Vec2 position = start_ + delta_ * t;
    target_->setPosition(position);
    previous_ = position;
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

MoveBy* MoveBy::reverse() const { return create(duration_, -delta_); }

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = made(new MoveTo(), duration);
    action->end_ = position;
    return action;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The base call must record the start first; then the distance is worked out from the node's
    // present place. It is done at each start, so the same action can run again from elsewhere.
    delta_ = end_ - target->getPosition();
}

// Copies the goal and not delta_, which depends on where the last run began.
MoveTo* MoveTo::clone() const { return create(duration_, end_); }

MoveTo* MoveTo::reverse() const {
    log("MoveTo::reverse: a move to a point has no reverse");
    return clone();
}

// Scales.

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = made(new ScaleTo(), duration);
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return action;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    // Writes an absolute scale, so changes others make to the scale during the run are
    // overwritten, unlike with the moves.
    if (target_)
        target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

ScaleTo* ScaleTo::reverse() const {
    log("ScaleTo::reverse: a scale to a size has no reverse");
    return clone();
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* action = made(new ScaleBy(), duration);
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return action;
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // endX_ is a factor here, not a final size. A node at scale 2 with factor 1.5 gets a delta of
    // 1 and ends at 3.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

ScaleBy* ScaleBy::clone() const { return create(duration_, endX_, endY_); }

// Undoes a factor of 2 with 0.5. A factor of 0 has no inverse, so 0 is used to avoid the division.
ScaleBy* ScaleBy::reverse() const { return create(duration_, endX_ != 0 ? 1 / endX_ : 0, endY_ != 0 ? 1 / endY_ : 0); }

// Rotations.

RotateTo* RotateTo::create(float duration, float angle) {
    auto* action = made(new RotateTo(), duration);
    action->end_ = angle;
    return action;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Drops whole turns, keeping the sign: 370 becomes 10. Otherwise the node would first unwind
    // turns it has collected.
    start_ = std::fmod(target->getRotation(), 360.0f);
    delta_ = std::fmod(end_ - start_, 360.0f);
    // Picks the shorter way round. From 350 to 10 the difference is -340, which becomes 20, so the
    // node turns forward and ends at 370, the same direction as 10. Exactly 180 is left as it is.
    if (delta_ > 180)
        delta_ -= 360;
    if (delta_ < -180)
        delta_ += 360;
}

void RotateTo::update(float t) {
    if (target_)
        target_->setRotation(start_ + delta_ * t);
}

RotateTo* RotateTo::clone() const { return create(duration_, end_); }

RotateTo* RotateTo::reverse() const {
    log("RotateTo::reverse: a turn to an angle has no reverse");
    return clone();
}

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    auto* action = made(new RotateBy(), duration);
    action->delta_ = deltaAngle;
    return action;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The angle is not reduced here, and a delta of 720 really makes two full turns.
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_)
        target_->setRotation(start_ + delta_ * t);
}

RotateBy* RotateBy::clone() const { return create(duration_, delta_); }

RotateBy* RotateBy::reverse() const { return create(duration_, -delta_); }

// Skews.

SkewTo* SkewTo::create(float duration, float skewX, float skewY) {
    auto* action = made(new SkewTo(), duration);
    action->endX_ = skewX;
    action->endY_ = skewY;
    return action;
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void SkewTo::update(float t) {
    if (!target_)
        return;
    target_->setSkewX(startX_ + deltaX_ * t);
    target_->setSkewY(startY_ + deltaY_ * t);
}

SkewTo* SkewTo::clone() const { return create(duration_, endX_, endY_); }

SkewTo* SkewTo::reverse() const {
    log("SkewTo::reverse: a skew to an angle has no reverse");
    return clone();
}

SkewBy* SkewBy::create(float duration, float deltaSkewX, float deltaSkewY) {
    auto* action = made(new SkewBy(), duration);
    action->byX_ = deltaSkewX;
    action->byY_ = deltaSkewY;
    return action;
}

void SkewBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
    // The requested change is kept in byX_ and byY_, so clone() and reverse() do not depend on
    // whether the action has run.
    deltaX_ = byX_;
    deltaY_ = byY_;
    endX_ = startX_ + byX_;
    endY_ = startY_ + byY_;
}

SkewBy* SkewBy::clone() const { return create(duration_, byX_, byY_); }

SkewBy* SkewBy::reverse() const { return create(duration_, -byX_, -byY_); }

// Fades and tints.

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = made(new FadeTo(), duration);
    action->end_ = opacity;
    return action;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The fade begins at the node's present opacity, so a fade begun halfway through another
    // continues without a jump.
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_)
        target_->setOpacity(lerpByte(start_, end_, t));
}

FadeTo* FadeTo::clone() const { return create(duration_, end_); }

FadeTo* FadeTo::reverse() const {
    log("FadeTo::reverse: a fade to an opacity has no reverse");
    return clone();
}

FadeIn* FadeIn::create(float duration) {
    auto* action = made(new FadeIn(), duration);
    // Fixes the end alone. A node that is already opaque therefore shows no change; to see it
    // appear, its opacity must be lowered first.
    action->end_ = 255;
    return action;
}

FadeIn* FadeIn::clone() const { return create(duration_); }

FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) {
    auto* action = made(new FadeOut(), duration);
    action->end_ = 0;
    return action;
}

FadeOut* FadeOut::clone() const { return create(duration_); }

FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B(red, green, blue));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* action = made(new TintTo(), duration);
    action->end_ = color;
    return action;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    if (target_)
        target_->setColor(
            Color3B(lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t), lerpByte(start_.b, end_.b, t)));
}

TintTo* TintTo::clone() const { return create(duration_, end_); }

TintTo* TintTo::reverse() const {
    log("TintTo::reverse: a tint to a colour has no reverse");
    return clone();
}

// The deltas are signed and wider than a colour byte, since a channel may have to fall by as much
// as 255.
TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    auto* action = made(new TintBy(), duration);
    action->deltaR_ = deltaRed;
    action->deltaG_ = deltaGreen;
    action->deltaB_ = deltaBlue;
    return action;
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintBy::update(float t) {
    if (target_)
        target_->setColor(
            Color3B(addByte(start_.r, deltaR_, t), addByte(start_.g, deltaG_, t), addByte(start_.b, deltaB_, t)));
}

TintBy* TintBy::clone() const { return create(duration_, deltaR_, deltaG_, deltaB_); }

TintBy* TintBy::reverse() const {
    // Negating an int16_t yields an int, hence the casts back.
    return create(duration_, static_cast<int16_t>(-deltaR_), static_cast<int16_t>(-deltaG_),
                  static_cast<int16_t>(-deltaB_));
}

// Curves and jumps.

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    auto* action = made(new BezierBy(), duration);
    action->config_ = config;
    return action;
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_)
        return;
    // The curve is relative and begins at 0, so the result is an offset to add to start_.
    const Vec2 offset(bezierAt(0, config_.controlPoint_1.x, config_.controlPoint_2.x, config_.endPosition.x, t),
                      bezierAt(0, config_.controlPoint_1.y, config_.controlPoint_2.y, config_.endPosition.y, t));
    // Takes in movement by others since the last step, as MoveBy does, before the new position is
    // set.
    start_ += target_->getPosition() - previous_;
    const Vec2 position = start_ + offset;
    target_->setPosition(position);
    previous_ = position;
}

BezierBy* BezierBy::clone() const { return create(duration_, config_); }

BezierBy* BezierBy::reverse() const {
    BezierConfig back;
    // Describes the same curve as seen from its end, with the control points swapped. With end
    // (100, 0) and points (20, 50) and (80, 50), the way back has end (-100, 0) and points (-20,
    // 50) and (-80, 50).
    back.endPosition = -config_.endPosition;
    back.controlPoint_1 = config_.controlPoint_2 - config_.endPosition;
    back.controlPoint_2 = config_.controlPoint_1 - config_.endPosition;
    return create(duration_, back);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* action = made(new BezierTo(), duration);
    action->toConfig_ = config;
    return action;
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // Turns the absolute points into offsets from the node. toConfig_ stays untouched, so a later
    // run or a clone can start from another place.
    const Vec2 from = target->getPosition();
    config_.endPosition = toConfig_.endPosition - from;
    config_.controlPoint_1 = toConfig_.controlPoint_1 - from;
    config_.controlPoint_2 = toConfig_.controlPoint_2 - from;
}

BezierTo* BezierTo::clone() const { return create(duration_, toConfig_); }

BezierTo* BezierTo::reverse() const {
    log("BezierTo::reverse: a curve to a point has no reverse");
    return clone();
}

JumpBy* JumpBy::create(float duration, const Vec2& deltaPosition, float height, int jumps) {
    auto* action = made(new JumpBy(), duration);
    action->delta_ = deltaPosition;
    action->height_ = height;
    // At least one hop, so that the phase in update() has a meaning.
    action->jumps_ = std::max(1, jumps);
    return action;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_)
        return;
    // Position within the current hop, from 0 to 1. With 2 jumps, t = 0.25 gives 0.5, the top of
    // the first hop. From t = 1 on it is 0, so an ease that overshoots does not begin another hop.
    const float phase = t >= 1 ? 0 : std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // A parabola that is 0 at both ends of a hop and height_ in the middle, where 4 * 0.5 * 0.5 =
    // 1.
    const float lift = height_ * 4 * phase * (1 - phase);
    start_ += target_->getPosition() - previous_;
    const Vec2 position = start_ + Vec2(delta_.x * t, delta_.y * t + lift);
    target_->setPosition(position);
    previous_ = position;
}

JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }

// The height keeps its sign: the way is reversed, but the hops still go up.
JumpBy* JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* action = made(new JumpTo(), duration);
    action->end_ = position;
    action->height_ = height;
    action->jumps_ = std::max(1, jumps);
    return action;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Replaces the distance on each start, after the base class has recorded the start position.
    delta_ = end_ - target->getPosition();
}

JumpTo* JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }

JumpTo* JumpTo::reverse() const {
    log("JumpTo::reverse: a jump to a point has no reverse");
    return clone();
}

Blink* Blink::create(float duration, int blinks) {
    auto* action = made(new Blink(), duration);
    // Keeps the divisor in update() from being zero.
    action->times_ = std::max(1, blinks);
    return action;
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_)
        return;
    if (t >= 1) {
        // Ends with the visibility found at the start, so a hidden node is hidden again.
        target_->setVisible(originalVisible_);
        return;
    }
    const float slice = 1.0f / static_cast<float>(times_);
    // Each blink is hidden for its first half and visible for the second. With 2 blinks the node
    // is hidden up to t = 0.25, shown up to 0.5, and so on.
    target_->setVisible(std::fmod(t, slice) > slice / 2);
}

void Blink::stop() {
    // Covers a blink cut short while the node is hidden. It comes before the base stop because it
    // still needs target_.
    if (target_)
        target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

Blink* Blink::clone() const { return create(duration_, times_); }

Blink* Blink::reverse() const { return clone(); }

// Changes nothing on the node; its duration makes a gap between the actions of a Sequence.
DelayTime* DelayTime::create(float duration) { return made(new DelayTime(), duration); }

DelayTime* DelayTime::clone() const { return create(duration_); }

DelayTime* DelayTime::reverse() const { return create(duration_); }

// Sequence.

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    // A list without usable actions is logged but still gives a valid sequence of duration 0.
    auto* sequence = new Sequence();
    sequence->actions_ = untilFirstNull(actions);
    if (sequence->actions_.empty())
        log("Sequence::create: no actions");
    float total = 0;
    for (FiniteTimeAction* action : sequence->actions_) {
        action->retain();
        // Start time of each action within the sequence. Durations 1, 0 and 2 give the starts 0, 1
        // and 1 and a total of 3. They are read once, so children must not change their duration
        // afterwards.
        sequence->starts_.push_back(total);
        total += action->getDuration();
    }
    sequence->initWithDuration(total);
    sequence->autorelease();
    return sequence;
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : actions_)
        action->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No child is started yet. Each starts when its turn comes, so it reads the node as its
    // predecessor left it.
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::update(float t) {
    const float now = t * duration_;
    // One call may finish several children after a long frame, in order and each with its final
    // update. With durations 1 and 2, t = 0.5 means time 1.5: the first is completed, and the
    // second starts and gets 0.25. current_ moves forward only, so a t that falls back does not
    // reopen a finished child.
    while (current_ < actions_.size()) {
        FiniteTimeAction* action = actions_[current_];
        if (!currentStarted_) {
            action->startWithTarget(target_);
            currentStarted_ = true;
        }
        const float length = action->getDuration();
        const float end = starts_[current_] + length;
        // At t = 1 all the rest is finished regardless of rounding in the summed times. The
        // tolerance lets a child end on the frame that reaches its end almost exactly.
        if (t >= 1 || now + TIME_TOLERANCE >= end) {
            action->update(1);
            action->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        action->update(length > 0 ? (now - starts_[current_]) / length : 1);
        break;
    }
}

void Sequence::stop() {
    // Finished children were stopped in update() and later ones were not started, so at most the
    // current one needs a stop.
    if (current_ < actions_.size() && currentStarted_)
        actions_[current_]->stop();
    ActionInterval::stop();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* action : actions_)
        copies.push_back(action->clone());
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    // Both the order and each single action are turned round, so the last change is undone first.
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it)
        reversed.push_back((*it)->reverse());
    return create(reversed);
}

// Spawn.

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* spawn = new Spawn();
    spawn->actions_ = untilFirstNull(actions);
    if (spawn->actions_.empty())
        log("Spawn::create: no actions");
    float longest = 0;
    for (FiniteTimeAction* action : spawn->actions_) {
        action->retain();
        // The spawn lasts as long as its longest child; shorter ones finish earlier within
        // update().
        longest = std::max(longest, action->getDuration());
    }
    spawn->finished_.assign(spawn->actions_.size(), false);
    spawn->initWithDuration(longest);
    spawn->autorelease();
    return spawn;
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

Spawn::~Spawn() {
    for (FiniteTimeAction* action : actions_)
        action->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Clears the marks of an earlier run, or the children would be skipped when the spawn is
    // repeated.
    finished_.assign(actions_.size(), false);
    for (FiniteTimeAction* action : actions_)
        action->startWithTarget(target);
}

void Spawn::update(float t) {
    const float now = t * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i])
            continue;
        FiniteTimeAction* action = actions_[i];
        const float length = action->getDuration();
        // Each child gets its own fraction. With durations 1 and 2, t = 0.25 means time 0.5, so
        // they receive 0.5 and 0.25. A child without length goes straight to 1, which also avoids
        // dividing by zero.
        float local = length > 0 ? std::min(1.0f, now / length) : 1.0f;
        if (t >= 1 || now + TIME_TOLERANCE >= length)
            local = 1;
        action->update(local);
        if (local >= 1) {
            // The mark ensures one final update and one stop for each child per run, here or in
            // stop().
            finished_[i] = true;
            action->stop();
        }
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i])
            actions_[i]->stop();
    ActionInterval::stop();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* action : actions_)
        copies.push_back(action->clone());
    return create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* action : actions_)
        reversed.push_back(action->reverse());
    return create(reversed);
}

// Repeats.

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    // Tested before the object is made, because the destructor releases inner_ without a null
    // check.
    QORU_FAIL_IF(!action, nullptr, "Repeat::create: no action");
    auto* repeat = new Repeat();
    action->retain();
    repeat->inner_ = action;
    repeat->times_ = times;
    repeat->initWithDuration(action->getDuration() * static_cast<float>(times));
    repeat->autorelease();
    return repeat;
}

Repeat::~Repeat() { inner_->release(); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    // With zero rounds the inner action is not started, and the conditions in update() and stop()
    // then leave it alone too.
    if (times_ > 0)
        inner_->startWithTarget(target);
}

void Repeat::update(float t) {
    const float length = inner_->getDuration();
    const float now = t * duration_;
    // Completes each round whose end has passed. With length 2 and 3 rounds, t = 0.75 means time
    // 4.5: two rounds are done and the third gets 0.25. An inner action without length runs all
    // its rounds in one call.
    while (completed_ < times_ && (t >= 1 || now + TIME_TOLERANCE >= length * static_cast<float>(completed_ + 1))) {
        inner_->update(1);
        inner_->stop();
        ++completed_;
        // Starts the next round only if there is one, so after the last round stop() has nothing
        // left to stop.
        if (completed_ < times_)
            inner_->startWithTarget(target_);
    }
    if (completed_ < times_ && length > 0)
        inner_->update((now - length * static_cast<float>(completed_)) / length);
}

void Repeat::stop() {
    if (completed_ < times_)
        inner_->stop();
    ActionInterval::stop();
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const { return create(inner_->reverse(), times_); }

// Sets no duration of its own: the inner action's clock decides when a round is over.
RepeatForever* RepeatForever::create(ActionInterval* action) {
    QORU_FAIL_IF(!action, nullptr, "RepeatForever::create: no action");
    auto* repeat = new RepeatForever();
    action->retain();
    repeat->inner_ = action;
    repeat->autorelease();
    return repeat;
}

RepeatForever::~RepeatForever() { inner_->release(); }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    // A long frame may finish several rounds; each round starts where the time of the last one ended.
    for (int round = 0; round < 100 && inner_->isDone() && target_; ++round) {
        // Time beyond the end of the round, read before the restart. An inner duration of 1 with
        // 2.5 elapsed leaves 1.5 for the rounds that follow. The loop is capped at 100 rounds per
        // step and ends when the target is gone.
        const float overflow = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        // An inner action without length would be done again at once, so it gets one round per
        // step.
        if (inner_->getDuration() <= 0 || overflow <= ActionInterval::TIME_TOLERANCE)
            break;
        inner_->step(overflow);
    }
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const { return create(inner_->reverse()); }

// Speed.

Speed* Speed::create(ActionInterval* action, float speed) {
    QORU_FAIL_IF(!action, nullptr, "Speed::create: no action");
    auto* wrapper = new Speed();
    action->retain();
    wrapper->inner_ = action;
    wrapper->speed_ = speed;
    wrapper->autorelease();
    return wrapper;
}

Speed::~Speed() { inner_->release(); }

// The inner action's clock runs at the changed speed, so it alone can tell when the end is
// reached.
bool Speed::isDone() const { return inner_->isDone(); }

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

// Scales the time and not the duration: at speed 2 an action of 3 seconds takes 1.5. At speed 0 it
// stands still and does not finish.
void Speed::step(float dt) { inner_->step(dt * speed_); }

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

Speed* Speed::clone() const { return create(inner_->clone(), speed_); }

// The speed is kept as it is; the direction changes through the reversed inner action.
Speed* Speed::reverse() const { return create(inner_->reverse(), speed_); }

} // namespace qoru
