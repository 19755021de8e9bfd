/*
 * Turns an orbit into two scale factors: at each step the radius and both angles are set to start
 * plus delta times progress, and the cosines of the angles multiply the target's own scale. That
 * scale is read in startWithTarget, so the action must be started before update, and stop writes
 * it back. The radius is only kept for readers and has no effect on the node.
 */
#include "platform/engine/OrbitCamera.h"

#include <cmath>

#include "platform/engine/Node.h"

namespace qoru {

namespace {

// The cosine of an angle in degrees, exact at the quarter turns, so that an edge-on side is exactly flat and
// a side turned back to face the camera has exactly its own size.
float cosineOfDegrees(float degrees) {
    // fmod keeps the sign of its input, so a negative remainder is lifted by a full turn: -90
    // becomes 270 and gives 0, and 450 becomes 90 and also gives 0. The comparisons below then
    // need only the range from 0 to 360.
    float turned = std::fmod(degrees, 360.0f);
    if (turned < 0)
        turned += 360;
    if (turned == 0)
        return 1;
    if (turned == 90 || turned == 270)
        return 0;
    if (turned == 180)
        return -1;
    return std::cos(turned * static_cast<float>(M_PI) / 180);
}

} // namespace

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    auto* action = new OrbitCamera();
    action->initWithDuration(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    action->autorelease();
    return action;
}

bool OrbitCamera::initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                   float angleX, float deltaAngleX) {
    ActionInterval::initWithDuration(duration);
    startRadius_ = radius;
    deltaRadius_ = deltaRadius;
    startAngleZ_ = angleZ;
    deltaAngleZ_ = deltaAngleZ;
    startAngleX_ = angleX;
    deltaAngleX_ = deltaAngleX;
    radius_ = radius;
    angleZ_ = angleZ;
    angleX_ = angleX;
    return true;
}

OrbitCamera* OrbitCamera::clone() const {
    return create(duration_, startRadius_, deltaRadius_, startAngleZ_, deltaAngleZ_, startAngleX_, deltaAngleX_);
}

OrbitCamera* OrbitCamera::reverse() const {
    // A swing from 0 by 90 becomes one from 90 by -90, so played after the original it begins
    // where that one ended.
    return create(duration_, startRadius_ + deltaRadius_, -deltaRadius_, startAngleZ_ + deltaAngleZ_, -deltaAngleZ_,
                  startAngleX_ + deltaAngleX_, -deltaAngleX_);
}

void OrbitCamera::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start rather than at creation, so scale changes made by earlier actions are kept.
    ownScaleX_ = target->getScaleX();
    ownScaleY_ = target->getScaleY();
    radius_ = startRadius_;
    angleZ_ = startAngleZ_;
    angleX_ = startAngleX_;
}

void OrbitCamera::update(float t) {
    // Computed from the start values, not added to the last step, so rounding does not build up
    // and t may go back or repeat.
    radius_ = startRadius_ + deltaRadius_ * t;
    angleZ_ = startAngleZ_ + deltaAngleZ_ * t;
    angleX_ = startAngleX_ + deltaAngleX_ * t;
    target_->setScaleX(ownScaleX_ * cosineOfDegrees(angleZ_));
    target_->setScaleY(ownScaleY_ * cosineOfDegrees(angleX_));
}

void OrbitCamera::stop() {
    // Without a target there is no saved scale to give back and no node to write to.
    if (target_) {
        target_->setScaleX(ownScaleX_);
        target_->setScaleY(ownScaleY_);
    }
    ActionInterval::stop();
}

} // namespace qoru
