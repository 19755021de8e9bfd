/*
 * Moves a node along a curve through a list of control points. Each update turns the progress into
 * a segment and a position inside it, has cardinalSplineAt blend the four points around that
 * segment, and passes the result to the virtual updatePosition, where the relative variants add
 * their start position. startWithTarget has to run before update, because it sets the segment
 * length that update divides by and the position it compares with.
 */
#include "platform/engine/CardinalSpline.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/engine/Node.h"

namespace qoru {

PointArray* PointArray::create(size_t capacity) {
    auto* array = new PointArray();
    array->points_.reserve(capacity);
    array->autorelease();
    return array;
}

void PointArray::insertControlPoint(const Vec2& point, size_t index) {
    // The min keeps the iterator valid: with 3 points, index 7 becomes 3, which is end().
    points_.insert(points_.begin() + static_cast<long>(std::min(index, points_.size())), point);
}

void PointArray::replaceControlPoint(const Vec2& point, size_t index) {
    QORU_FAIL_IF_VOID(index >= points_.size(), "PointArray: no control point %zu to replace", index);
    points_[index] = point;
}

void PointArray::removeControlPointAtIndex(size_t index) {
    QORU_FAIL_IF_VOID(index >= points_.size(), "PointArray: no control point %zu to remove", index);
    points_.erase(points_.begin() + static_cast<long>(index));
}

Vec2 PointArray::getControlPointAtIndex(long index) const {
    if (points_.empty())
        return Vec2::ZERO;
    // Signed arithmetic lets the spline ask for segment - 1 at the start: -1 becomes 0, and with 4
    // points index 5 becomes 3. The empty case is handled first because clamp needs an upper bound
    // that is not below the lower one.
    index = std::clamp(index, 0L, static_cast<long>(points_.size()) - 1);
    return points_[static_cast<size_t>(index)];
}

PointArray* PointArray::clone() const {
    PointArray* copy = create();
    copy->points_ = points_;
    return copy;
}

PointArray* PointArray::reverse() const {
    PointArray* copy = clone();
    copy->reverseInline();
    return copy;
}

void PointArray::reverseInline() { std::reverse(points_.begin(), points_.end()); }

Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t) {
    // Hermite form: the curve leaves p1 and reaches p2 with tangents scaled from the neighbours' chords.
    float t2 = t * t;
    float t3 = t2 * t;
    // Tension 0 gives 0.5, so a tangent is half the chord between the neighbours; tension 1 gives
    // 0 and the tangents vanish.
    float s = (1 - tension) / 2;
    Vec2 m1 = (p2 - p0) * s;
    Vec2 m2 = (p3 - p1) * s;
    // At t = 0 only h00 is 1 and the result is p1; at t = 1 only h01 is 1 and it is p2. Halfway
    // the weights are 0.5, 0.125, 0.5 and -0.125.
    float h00 = 2 * t3 - 3 * t2 + 1;
    float h10 = t3 - 2 * t2 + t;
    float h01 = -2 * t3 + 3 * t2;
    float h11 = t3 - t2;
    return p1 * h00 + m1 * h10 + p2 * h01 + m2 * h11;
}

CardinalSplineTo* CardinalSplineTo::create(float duration, PointArray* points, float tension) {
    auto* action = new CardinalSplineTo();
    if (!action->initWithDuration(duration, points, tension)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

CardinalSplineTo::~CardinalSplineTo() {
    // Balances the retain in initWithDuration; the pointer is still null when that failed.
    if (points_)
        points_->release();
}

bool CardinalSplineTo::initWithDuration(float duration, PointArray* points, float tension) {
    QORU_FAIL_IF(!points || points->count() == 0, false, "CardinalSplineTo: a spline needs control points");
    if (!ActionInterval::initWithDuration(duration))
        return false;
    // Retaining before releasing keeps the array alive when the action is initialised again with
    // the one it already holds.
    points->retain();
    if (points_)
        points_->release();
    points_ = points;
    tension_ = tension;
    return true;
}

// The copy gets its own array, so editing the points of one action does not bend the path of the
// other.
CardinalSplineTo* CardinalSplineTo::clone() const { return create(duration_, points_->clone(), tension_); }

CardinalSplineTo* CardinalSplineTo::reverse() const { return create(duration_, points_->reverse(), tension_); }

void CardinalSplineTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Four points make 3 segments of a third each. A single point counts as one segment, which
    // avoids dividing by zero.
    size_t segments = points_->count() > 1 ? points_->count() - 1 : 1;
    deltaT_ = 1.0f / static_cast<float>(segments);
    previousPosition_ = target->getPosition();
    accumulatedDiff_ = Vec2::ZERO;
}

void CardinalSplineTo::update(float t) {
    long segment;
    float local;
    // At the end segment and segment + 1 both clamp to the last point, so the curve lands exactly
    // on it, free of rounding; a t above 1 stops there too.
    if (t >= 1) {
        segment = static_cast<long>(points_->count()) - 1;
        local = 1;
    } else {
        // With 4 points, t = 0.5 gives 0.5 / 0.333 = 1.5: segment 1 with local 0.5, halfway from
        // point 1 to point 2.
        segment = static_cast<long>(t / deltaT_);
        local = (t - deltaT_ * static_cast<float>(segment)) / deltaT_;
    }
    Vec2 point = cardinalSplineAt(
        points_->getControlPointAtIndex(segment - 1), points_->getControlPointAtIndex(segment),
        points_->getControlPointAtIndex(segment + 1), points_->getControlPointAtIndex(segment + 2), tension_, local);
    // Whatever else moved the target since the last step stays added to the path.
    Vec2 moved = target_->getPosition() - previousPosition_;
    // If the action last set (10, 0) and finds (10, 5), then (0, 5) is added to this and every
    // later point of the run.
    if (moved != Vec2::ZERO) {
        accumulatedDiff_ += moved;
    }
    updatePosition(point + accumulatedDiff_);
}

void CardinalSplineTo::updatePosition(const Vec2& point) {
    target_->setPosition(point);
    previousPosition_ = point;
}

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension) {
    auto* action = new CardinalSplineBy();
    if (!action->initWithDuration(duration, points, tension)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

CardinalSplineBy* CardinalSplineBy::clone() const { return create(duration_, points_->clone(), tension_); }

CardinalSplineBy* CardinalSplineBy::reverse() const {
    // The path back starts where this one ends: each point relative to the last one, in reverse order.
    const std::vector<Vec2>& points = points_->getControlPoints();
    // Points (0, 0), (10, 0), (10, 5) become (0, 0), (0, -5), (-10, -5).
    PointArray* back = PointArray::create(points.size());
    Vec2 end = points.back();
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        back->addControlPoint(*it - end);
    return create(duration_, back, tension_);
}

void CardinalSplineBy::startWithTarget(Node* target) {
    CardinalSplineTo::startWithTarget(target);
    startPosition_ = target->getPosition();
}

void CardinalSplineBy::updatePosition(const Vec2& point) {
    Vec2 position = point + startPosition_;
    target_->setPosition(position);
    // The stored position includes the start; storing the bare point would make update take the
    // start offset for outside movement and add it again at each step.
    previousPosition_ = position;
}

CatmullRomTo* CatmullRomTo::create(float duration, PointArray* points) {
    auto* action = new CatmullRomTo();
    // The fixed tension makes the tangent scale in cardinalSplineAt 0.25.
    if (!action->initWithDuration(duration, points, 0.5f)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

CatmullRomTo* CatmullRomTo::clone() const { return create(duration_, points_->clone()); }

CatmullRomTo* CatmullRomTo::reverse() const { return create(duration_, points_->reverse()); }

CatmullRomBy* CatmullRomBy::create(float duration, PointArray* points) {
    auto* action = new CatmullRomBy();
    if (!action->initWithDuration(duration, points, 0.5f)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

CatmullRomBy* CatmullRomBy::clone() const { return create(duration_, points_->clone()); }

CatmullRomBy* CatmullRomBy::reverse() const {
    // Only the converted points are wanted from this temporary action; the new one retains the
    // same array and has the Catmull-Rom type.
    CardinalSplineBy* back = CardinalSplineBy::reverse();
    return create(duration_, back->getPoints());
}

} // namespace qoru
