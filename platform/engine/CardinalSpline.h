#pragma once

#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"
#include "platform/engine/Action.h"

namespace qoru {

// The control points of a spline. Indices outside the array read as its nearest end, which is how the
// spline actions see "the point before the first" and "the point after the last".
class PointArray : public Ref {
public:
    // Autoreleased; capacity only reserves room.
    static PointArray* create(size_t capacity = 0);

    void addControlPoint(const Vec2& point) { points_.push_back(point); }
    // Inserts before index; an index past the end appends.
    void insertControlPoint(const Vec2& point, size_t index);
    void replaceControlPoint(const Vec2& point, size_t index);
    void removeControlPointAtIndex(size_t index);
    // The point at index clamped into the array; (0, 0) when the array is empty.
    Vec2 getControlPointAtIndex(long index) const;
    size_t count() const { return points_.size(); }

    const std::vector<Vec2>& getControlPoints() const { return points_; }
    void setControlPoints(std::vector<Vec2> points) { points_ = std::move(points); }

    // Autoreleased copies.
    PointArray* clone() const;
    PointArray* reverse() const;
    void reverseInline();

private:
    PointArray() = default;

    std::vector<Vec2> points_;
};

// The point at t (0 to 1) of the cardinal spline segment from p1 to p2, with p0 and p3 its neighbours. Tension
// 0 is a Catmull-Rom curve, 1 straight lines.
Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t);

// Moves the target through the control points in equal parts of the duration per segment, along a cardinal
// spline. Another action moving the same target at the same time adds its movement on top.
class CardinalSplineTo : public ActionInterval {
public:
    // Autoreleased; null (and a log line) without points.
    static CardinalSplineTo* create(float duration, PointArray* points, float tension);
    ~CardinalSplineTo() override;

    bool initWithDuration(float duration, PointArray* points, float tension);

    PointArray* getPoints() const { return points_; }
    float getTension() const { return tension_; }

    CardinalSplineTo* clone() const override;
    CardinalSplineTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    CardinalSplineTo() = default;
    // Places the target for a point of the spline.
    virtual void updatePosition(const Vec2& point);

    PointArray* points_ = nullptr;
    float deltaT_ = 0;
    float tension_ = 0;
    Vec2 previousPosition_;
    Vec2 accumulatedDiff_;
};

// As CardinalSplineTo, with the control points taken relative to where the target stands when it starts.
class CardinalSplineBy : public CardinalSplineTo {
public:
    static CardinalSplineBy* create(float duration, PointArray* points, float tension);

    CardinalSplineBy* clone() const override;
    // Runs the same path backwards, from where this one ends.
    CardinalSplineBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    CardinalSplineBy() = default;
    void updatePosition(const Vec2& point) override;

    Vec2 startPosition_;
};

// Cardinal splines of tension 0.5, the engine's Catmull-Rom moves.
class CatmullRomTo : public CardinalSplineTo {
public:
    static CatmullRomTo* create(float duration, PointArray* points);

    CatmullRomTo* clone() const override;
    CatmullRomTo* reverse() const override;

private:
    CatmullRomTo() = default;
};

class CatmullRomBy : public CardinalSplineBy {
public:
    static CatmullRomBy* create(float duration, PointArray* points);

    CatmullRomBy* clone() const override;
    CatmullRomBy* reverse() const override;

private:
    CatmullRomBy() = default;
};

} // namespace qoru
