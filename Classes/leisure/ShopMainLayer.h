#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Scene;
} // namespace qoru

// Stand-in for the shop until that screen is built: an empty layer in its own scene, named "ShopMainLayer", that
// sets the scene tag as the screen does and keeps the page it was opened on.
class ShopMainLayer : public ELayer, public gameObject {
public:
    static qoru::Scene* createScene(int page);
    static ShopMainLayer* create(int page);

    int getPage() const { return page_; }

private:
    ShopMainLayer() = default;
    int page_ = 0;
};
