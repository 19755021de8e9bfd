#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/TableView.h"

namespace qoru {
class Scene;
} // namespace qoru

// The companion list: one row per companion the player has, a portrait with its name plate, level and a
// mark (hurt, or in the lineup). A touched row opens the details screen over the list on that companion.
// The rows slide in from the left until the table has been scrolled once.
class CompanionList : public ELayer,
                      public gameObject,
                      public qoru::TableViewDataSource,
                      public qoru::TableViewDelegate {
public:
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(CompanionList)

    bool init() override;

    virtual bool getIsScrolled() const { return isScrolled; }
    virtual void setIsScrolled(bool value) { isScrolled = value; }

    void scrollViewDidScroll(qoru::ScrollView* view) override;
    void scrollViewDidZoom(qoru::ScrollView* view) override {}
    void tableCellTouched(qoru::TableView* table, qoru::TableViewCell* cell) override;
    qoru::Size cellSizeForTable(qoru::TableView* table) override;
    qoru::TableViewCell* tableCellAtIndex(qoru::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(qoru::TableView* table) override;

    qoru::TableView* getTableView() const { return tableView; }
    const qoru::ValueVector& getCompanionIds() const { return companionIds; }

    static constexpr int sceneTagOfList = 2;
    static constexpr int clickEffect = 18;
    static constexpr float rowHeight = 160;
    // The sheet of the name plates "arttrait_n_%d.png" and the treatment prompt's picture.
    static constexpr const char* namePlateSheet = "companion/companionUI.plist";

private:
    CompanionList() = default;

    qoru::ValueVector companionIds;
    bool isScrolled = false;
    qoru::TableView* tableView = nullptr;
};
