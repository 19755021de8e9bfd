#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Scene;
} // namespace qoru

// Stand-in for the hub until that screen is built: an empty layer in its own scene, named "MainLayer", that
// sets the scene tag as the screen does.
class MainLayer : public ELayer, public gameObject {
public:
    static qoru::Scene* createScene();
    static MainLayer* create();

private:
    MainLayer() = default;
};
