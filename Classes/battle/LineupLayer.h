#pragma once

#include <vector>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Geometry.h"
#include "platform/base/Value.h"
#include "platform/engine/TableView.h"

namespace qoru {
class Event;
class Ref;
class Scene;
class Touch;
} // namespace qoru

class FriendCardObj;

// The lineup before a battle: four slots and a sideways table of the companions. Up to four living ones are
// tapped or dragged into the slots, rearranged or taken out, and the fight button stores the lineup in
// "teammatesList", saves, posts "attackBegin" and leaves. While the new-game guide runs it offers
// companion 4 only, stores nothing, and its fight button opens the tutorial battle.
class LineupLayer : public ELayer, public gameObject, public qoru::TableViewDataSource, public qoru::TableViewDelegate {
public:
    // Autoreleased; null when the layer cannot initialise.
    static LineupLayer* createWithIDs(int worldId, int sectionId);
    static qoru::Scene* createSceneWithMapId(int worldId, int sectionId);
    ~LineupLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onEventFin(EventLayer* event) override {}

    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);
    virtual void onTouchMoved(qoru::Touch* touch, qoru::Event* event);
    // Modifies: "teammatesList" (saved after a drop outside the guide).
    virtual void onTouchEnded(qoru::Touch* touch, qoru::Event* event);
    // A cancelled touch drops nothing: a card from a slot goes back to it, a card from the table goes.
    virtual void onTouchCancelled(qoru::Touch* touch, qoru::Event* event);

    // Table.
    void tableCellHighlight(qoru::TableView* table, qoru::TableViewCell* cell) override;
    void tableCellUnhighlight(qoru::TableView* table, qoru::TableViewCell* cell) override {}
    qoru::Size cellSizeForTable(qoru::TableView* table) override;
    void tableCellTouched(qoru::TableView* table, qoru::TableViewCell* cell) override {}
    qoru::TableViewCell* tableCellAtIndex(qoru::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(qoru::TableView* table) override;
    void scrollViewDidScroll(qoru::ScrollView* view) override {}
    void scrollViewDidZoom(qoru::ScrollView* view) override {}

    // Modifies: "teammatesList"; saves the profile and posts "attackBegin" on a commit.
    void fightItemClicked(qoru::Ref* sender);
    void guide_showFightBtn();
    // Modifies: "teammatesList", cleaned and saved (not in the guide).
    void initialData();
    void initUI();
    FriendCardObj* createCellUnit(int index);

    const qoru::ValueVector& getLineup() const { return lineupList; }
    const qoru::ValueVector& getTableRows() const { return tableRows; }
    FriendCardObj* getSlotCard(int slot) const { return slotCards[slot]; }
    // The table card of the companion, or null.
    FriendCardObj* tableCardOf(int id) const;
    qoru::TableView* getTableView() const { return tableView; }
    // The centre of slot k on screen.
    static qoru::Vec2 slotCentre(int slot);

    static constexpr int slotCount = 4;
    static constexpr int clickEffect = 18;
    static constexpr int fingerTag = 111;
    static constexpr int fingerActionTag = 112;

private:
    LineupLayer() = default;

    void commit();
    void emptySlot(int slot);
    void placeInSlot(int slot, FriendCardObj* card);
    void removeMovingCard();
    void storeLineup(bool save);
    void resetTouch();
    int slotAt(const qoru::Vec2& point) const;

    int worldId = 0;
    int sectionId = 0;
    qoru::ValueVector lineupList;
    qoru::ValueVector tableRows;
    FriendCardObj* slotCards[slotCount] = {nullptr, nullptr, nullptr, nullptr};
    std::vector<FriendCardObj*> tableCards;
    qoru::TableView* tableView = nullptr;
    FriendCardObj* movingCard = nullptr;
    qoru::Rect slotRects[slotCount];
    bool slotDrag = false;
    qoru::Vec2 moveStartPosition;
    int moveStartSlot = -1;
    qoru::Vec2 touchStart;
    qoru::Vec2 tableStartPosition;
    float offset = 0;
    bool tableDrag = false;
    bool tableScroll = false;
    int pendingRemovalId = -1;
    // The finger being followed; other fingers are ignored until it lifts.
    int trackedTouch = -1;
    bool guide = false;
};
