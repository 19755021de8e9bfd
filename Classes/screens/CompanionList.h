#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Scene;
} // namespace qoru

// Stand-in for the companion list until that screen is built: an empty layer in its own scene, named "CompanionList",
// that sets the scene tag as the screen does.
class CompanionList : public ELayer, public gameObject {
public:
    static qoru::Scene* createScene();
    static CompanionList* create();

private:
    CompanionList() = default;
};
