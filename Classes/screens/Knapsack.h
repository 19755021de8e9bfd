#pragma once

#include <string>
#include <vector>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/ScrollView.h"

namespace qoru {
class Ref;
class Scene;
} // namespace qoru

class BoScrollview;
class BoScrollviewMenu;

// The bag: the goods the player keeps, as a grid of icons with counts, four to a row and the first row at
// the top, under the resource bar with both its bars. Touching an icon opens the item details over the bag,
// which has the grid rebuilt after a use or an exchange.
class Knapsack : public ELayer, public gameObject, public qoru::ScrollViewDelegate {
public:
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(Knapsack)

    bool init() override;
    void scrollViewDidScroll(qoru::ScrollView* view) override {}
    void scrollViewDidZoom(qoru::ScrollView* view) override {}

    // Rebuilds the grid from the profile; reads it and writes nothing.
    void updateContainerNode();
    // The click of an icon: the item details of the icon's goods over the bag.
    void showItemDetailsLayer(qoru::Ref* sender);

    // The ids the bag shows, in grid order: the entries of the bag whose goods row has type 0, 1 or 2 (a
    // row without a type is type 0), by ascending id. An entry without a row is left out with a log line.
    static std::vector<std::string> listedIds(const qoru::ValueMap& bag, const qoru::ValueMap& goods);
    // The grid's height for n icons: only full rows count.
    static float contentHeightFor(int count) { return rowHeight * static_cast<float>(count / columns) + 112; }

    BoScrollview* getScrollView() const { return scrollView; }
    BoScrollviewMenu* getContainer() const { return container; }

    static constexpr int sceneTag = 4;
    static constexpr int columns = 4;
    static constexpr float columnWidth = 152;
    static constexpr float rowHeight = 144;
    static constexpr int detailsZ = 10;
    static constexpr int clickEffect = 18;

private:
    Knapsack() = default;

    BoScrollview* scrollView = nullptr;
    BoScrollviewMenu* container = nullptr;
};
