#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Scene;
} // namespace qoru

// Stand-in for the chapter map until that screen is built: an empty layer in its own scene, named "ChaptersList", that
// sets the scene tag as the screen does.
class ChaptersList : public ELayer, public gameObject {
public:
    static qoru::Scene* createScene();
    static ChaptersList* create();

private:
    ChaptersList() = default;
};
