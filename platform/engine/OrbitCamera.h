#pragma once

#include "platform/base/Geometry.h"
#include "platform/engine/Action.h"

namespace qoru {

// Swings the camera that looks at the target around it on a sphere: the radius, the angle Z (about the
// target's vertical axis) and the angle X (about its horizontal axis) go from their start values by their
// deltas over the duration. Angles are in degrees.
//
// Nothing is drawn in 3D here. What the action keeps, and what it does to the node:
// - the current radius and angles, readable from the action while it runs and after it ends;
// - while it runs, the node's width shows the turn: scale-x is the node's own scale-x times cos(angle Z), and
//   scale-y its own scale-y times cos(angle X), so a side seen edge-on is flat and a side turned past 90
//   degrees reads mirrored;
// - when it ends (or a container such as a sequence stops it), the node's own scale comes back. Visibility is left to
// the actions around
//   it: a card flip hides the side that turned away and shows the one that turns in.
class OrbitCamera : public ActionInterval {
public:
    // Autoreleased.
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);

    bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);

    float getRadius() const { return radius_; }
    float getAngleZ() const { return angleZ_; }
    float getAngleX() const { return angleX_; }

    OrbitCamera* clone() const override;
    // The same swing backwards: from the end angles by the negated deltas.
    OrbitCamera* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    OrbitCamera() = default;

    float startRadius_ = 0, deltaRadius_ = 0;
    float startAngleZ_ = 0, deltaAngleZ_ = 0;
    float startAngleX_ = 0, deltaAngleX_ = 0;
    float radius_ = 0, angleZ_ = 0, angleX_ = 0;
    float ownScaleX_ = 1, ownScaleY_ = 1;
};

} // namespace qoru
