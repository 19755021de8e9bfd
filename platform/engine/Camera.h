#pragma once

#include "platform/base/Geometry.h"

namespace qoru {

// The eye the scene is seen through. Headless there is one, showing the world one to one on the screen,
// so touch locations are world points.
class Camera {
public:
    static Camera* getDefaultCamera();
    // The camera of the touch or the drawing under way: the default one.
    static const Camera* getVisitingCamera();

    Vec2 screenToWorld(const Vec2& screenPoint) const { return screenPoint; }

private:
    Camera() = default;
};

// Whether a screen point seen through a camera falls in a rect of a node's space (given by the node's
// world-to-node transform); the point in that space goes to *local when asked. False without a camera.
bool isScreenPointInRect(const Vec2& point, const Camera* camera, const AffineTransform& worldToLocal, const Rect& rect,
                         Vec2* local);

} // namespace qoru
