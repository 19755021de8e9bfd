#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Scene;
} // namespace qoru

// Stand-in for the bag until that screen is built: an empty layer in its own scene, named "Knapsack", that
// sets the scene tag as the screen does.
class Knapsack : public ELayer, public gameObject {
public:
    static qoru::Scene* createScene();
    static Knapsack* create();

private:
    Knapsack() = default;
};
