/*
 * Makes and moves touches; all three locations start equal, so a new touch has a zero delta.
 */
#include "platform/engine/Touch.h"

namespace qoru {

Touch* Touch::create(int id, const Vec2& location) {
    auto* touch = new Touch();
    touch->id_ = id;
    touch->location_ = location;
    touch->previousLocation_ = location;
    touch->startLocation_ = location;
    touch->autorelease();
    return touch;
}

void Touch::setTouchInfo(int id, const Vec2& location) {
    id_ = id;
    // Must precede the overwrite of location_.
    previousLocation_ = location_;
    location_ = location;
}

} // namespace qoru
