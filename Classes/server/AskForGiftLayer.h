#pragma once

#include <string>
#include <vector>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/engine/TableView.h"

// The pop-up in which the player picks the item to ask friends for, four icons to a row. A press hands the
// goods id to the friends screen below, which confirms and sends the request.
class AskForGiftLayer : public ELayer,
                        public gameObject,
                        public qoru::TableViewDataSource,
                        public qoru::TableViewDelegate {
public:
    QORU_CREATE_FUNC(AskForGiftLayer)

    bool init() override;
    // The ids 12 to 22, 62 and 63, then every goods-table row of type 2 by id.
    void initData();
    void itemClicked(qoru::Ref* sender);

    qoru::Size tableCellSizeForIndex(qoru::TableView* table, ssize_t idx) override;
    qoru::TableViewCell* tableCellAtIndex(qoru::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(qoru::TableView* table) override;
    void tableCellTouched(qoru::TableView* table, qoru::TableViewCell* cell) override {}

    const std::vector<std::string>& getItems() const { return items; }

private:
    AskForGiftLayer() = default;

    std::vector<std::string> items;
};
