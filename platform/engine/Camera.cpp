/*
 * Tests a screen point against a node's rect, through the one shared camera and then the node's
 * transform.
 */
#include "platform/engine/Camera.h"

namespace qoru {

Camera* Camera::getDefaultCamera() {
    static Camera* camera = new Camera();
    return camera;
}

const Camera* Camera::getVisitingCamera() { return getDefaultCamera(); }

bool isScreenPointInRect(const Vec2& point, const Camera* camera, const AffineTransform& worldToLocal, const Rect& rect,
                         Vec2* local) {
    // Returning here leaves *local untouched, while a point that merely misses the rect still
    // fills it.
    if (!camera || rect.size.width <= 0 || rect.size.height <= 0)
        return false;
    Vec2 inside = worldToLocal.apply(camera->screenToWorld(point));
    if (local)
        *local = inside;
    return rect.containsPoint(inside);
}

} // namespace qoru
