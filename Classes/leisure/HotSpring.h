#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Scene;
} // namespace qoru

// Stand-in for the hot spring until that screen is built: an empty layer in its own scene, named "HotSpring", that
// sets the scene tag as the screen does.
class HotSpring : public ELayer, public gameObject {
public:
    static qoru::Scene* createScene();
    static HotSpring* create();

private:
    HotSpring() = default;
};
