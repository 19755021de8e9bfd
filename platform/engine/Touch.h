#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

namespace qoru {

// One finger on the screen. Locations are in design-space points (the space nodes live in).
class Touch : public Ref {
public:
    // Autoreleased.
    static Touch* create(int id, const Vec2& location);

    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previousLocation_; }
    Vec2 getStartLocation() const { return startLocation_; }
    Vec2 getDelta() const { return location_ - previousLocation_; }

    // Moves the finger: the current location becomes the previous one.
    void setTouchInfo(int id, const Vec2& location);

private:
    Touch() = default;

    int id_ = 0;
    Vec2 location_;
    Vec2 previousLocation_;
    Vec2 startLocation_;
};

} // namespace qoru
