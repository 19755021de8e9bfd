#pragma once

#include <vector>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Geometry.h"
#include "platform/engine/TableView.h"

namespace qoru {
class Event;
class Ref;
class Touch;
} // namespace qoru

// The wardrobe: a panel over the lower part of the hub listing every cloth of the princess, two to a row.
// Owned clothes are shown in colour and dress the hub's princess (tag 1001) when chosen; the others are gray,
// cannot be chosen, and show how many of the hundred fragments the bag holds when fragments make them. A touch
// that begins and ends in the free band above the list closes the panel.
class reloadingLayer : public ELayer,
                       public gameObject,
                       public qoru::TableViewDataSource,
                       public qoru::TableViewDelegate {
public:
    // Autoreleased; null when the initialisation fails. Only the hub makes it.
    static reloadingLayer* createreloadingLayer();

    bool init() override;
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);
    virtual void onTouchEnded(qoru::Touch* touch, qoru::Event* event);
    void onEventFin(EventLayer* event) override {}
    void scrollViewDidScroll(qoru::ScrollView* view) override {}
    void scrollViewDidZoom(qoru::ScrollView* view) override {}
    void tableCellTouched(qoru::TableView* table, qoru::TableViewCell* cell) override {}
    qoru::Size cellSizeForTable(qoru::TableView* table) override;
    qoru::TableViewCell* tableCellAtIndex(qoru::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(qoru::TableView* table) override;

    // An owned cloth's click: the hub's princess wears it (her sprite saves the profile); the panel stays.
    void clothIconClicked(qoru::Ref* sender);

    const std::vector<int>& getClothList() const { return clothList; }
    qoru::TableView* getTable() const { return table; }

    static constexpr float cellHeight = 150;
    // Every cloth of the princess, in the order the wardrobe lists them.
    static constexpr int wardrobeClothes[] = {27, 28, 29, 30, 31, 32, 33, 42, 43, 44, 56, 58, 45,
                                              46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 65, 66, 68,
                                              72, 73, 74, 76, 78, 79, 80, 81, 83, 85, 87, 89, 91};

private:
    reloadingLayer() = default;
    void close();

    std::vector<int> clothList;
    qoru::Vec2 touchBeganPoint;
    qoru::TableView* table = nullptr;
};
