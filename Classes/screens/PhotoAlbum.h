#pragma once

#include <vector>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/TableView.h"

namespace qoru {
class Scene;
} // namespace qoru

// The album: one row per person of the picture table, ascending from the top, with the portrait, the name
// plate and how many of the person's pictures are unlocked. A row opens the person's page; the back button
// returns to the title. The portraits slide in until the list is first scrolled.
class PhotoAlbum : public ELayer, public gameObject, public qoru::TableViewDataSource, public qoru::TableViewDelegate {
public:
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(PhotoAlbum)
    // The background and frame the album's two pages share.
    static void addAlbumFrame(qoru::Node* layer);

    bool init() override;
    virtual bool getIsScrolled() const { return isScrolled; }
    virtual void setIsScrolled(bool value) { isScrolled = value; }
    void scrollViewDidScroll(qoru::ScrollView* view) override { setIsScrolled(true); }
    void scrollViewDidZoom(qoru::ScrollView* view) override {}
    void tableCellTouched(qoru::TableView* table, qoru::TableViewCell* cell) override;
    qoru::Size cellSizeForTable(qoru::TableView* table) override;
    qoru::TableViewCell* tableCellAtIndex(qoru::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(qoru::TableView* table) override;

    // How many of the pictures the unlocked list holds; ids compare as text.
    static int unlockedCount(const qoru::ValueVector& pictures, const qoru::ValueVector& unlocked);

    const std::vector<int>& getPersonList() const { return personList; }
    qoru::TableView* getTable() const { return table; }

    static constexpr float cellHeight = 160;
    static constexpr int clickEffect = 18;

private:
    PhotoAlbum() = default;

    std::vector<int> personList;
    bool isScrolled = false;
    qoru::TableView* table = nullptr;
};
