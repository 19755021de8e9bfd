#pragma once

#include <deque>
#include <set>
#include <sys/types.h>
#include <vector>

#include "platform/engine/ScrollView.h"

namespace qoru {

class TableView;

// A row (or column) of a table view. The table places it with its bottom-left corner at the cell's place and
// gives it the cell's size.
class TableViewCell : public Node {
public:
    static constexpr ssize_t INVALID_INDEX = -1;

    QORU_CREATE_FUNC(TableViewCell)
    bool init() override;

    ssize_t getIdx() const { return idx_; }
    void setIdx(ssize_t idx) { idx_ = idx; }
    // Forgets the index when the cell goes to the recycle queue.
    void reset() { idx_ = INVALID_INDEX; }

    std::string getDescription() const override;

protected:
    TableViewCell() = default;

    ssize_t idx_ = INVALID_INDEX;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of one cell; by default every cell has cellSizeForTable.
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView* table) { return Size::ZERO; }
    // A cell for the index: one from table->dequeueCell(), or a new one (autoreleased).
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

// Hears of taps on cells and, as a scroll-view delegate, of every scroll.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    // A finger went down on the cell; unhighlight follows when it moves away, lifts or is cancelled.
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
    // The cell leaves the view and goes to the recycle queue.
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {}
};

// A scroll view that shows a list of cells along one axis and keeps only the cells in view: cells that
// scroll out go to a recycle queue, and the data source takes them back with dequeueCell.
//
// The order of work the screens build on:
// - create(dataSource, size) lays the table out and builds the cells in view at once, before any delegate is
//   set; a vertical table's first layout shows its top (offset = minContainerOffset()), a horizontal one its
//   left end;
// - every offset change after the first layout tells the delegate scrollViewDidScroll first, then builds
//   the cells that came into view; the first layout itself is not reported;
// - reloadData recycles every cell and lays the table out again; it reports a scroll, before it builds the
//   cells, only when that moved the offset;
// - touches are taken without swallowing; a finger that goes down on a cell highlights it, and lifting it
//   within the view without having dragged reports tableCellTouched; a drag scrolls and touches nothing.
class TableView : public ScrollView, public ScrollViewDelegate {
public:
    // BOTTOM_UP puts cell 0 at the bottom (the default); TOP_DOWN at the top.
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    // Autoreleased; the cells in view are built before it returns.
    static TableView* create(TableViewDataSource* dataSource, const Size& size, Node* container = nullptr);
    bool initWithViewSize(const Size& size, Node* container = nullptr) override;
    ~TableView() override;

    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* delegate) { tableDelegate_ = delegate; }
    TableViewDelegate* getDelegate() const { return tableDelegate_; }

    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }
    // A change of direction lays the table out again.
    void setDirection(Direction direction) override;

    void reloadData();
    // A cell from the recycle queue, or null. Autoreleased: the caller keeps it by adding it somewhere.
    TableViewCell* dequeueCell();
    // The cell in use for the index, or null when it is not in view.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    // Asks the data source again for the cell of an index in view.
    void updateCellAtIndex(ssize_t idx);
    // The data source has one cell more at idx (already counted) or one fewer: the cells after it move.
    void insertCellAtIndex(ssize_t idx);
    void removeCellAtIndex(ssize_t idx);

    // The cells in use, in the order they were placed.
    std::vector<TableViewCell*> getCellsInUse() const;
    size_t getRecycledCellCount() const { return freedCells_.size(); }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // The scroll view's own notifications, on which the table lays out its cells.
    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView* view) override;

    std::string getDescription() const override;

protected:
    TableView() = default;

    ssize_t cellCount() const;
    // The start of each cell along the axis, one entry more than cells (the end of the last).
    void updateCellPositions();
    void updateContentSize();
    Vec2 offsetFromIndex(ssize_t idx) const;
    // The cell under a point of the container's space along the axis, or INVALID_INDEX.
    ssize_t indexFromOffset(Vec2 offset) const;
    void placeCell(TableViewCell* cell, ssize_t idx);
    void moveCellOutOfSight(TableViewCell* cell);
    void layoutCellsInView();
    // After cells took new indices: positions, content size and what is in view follow them.
    void relayoutRenumberedCells();
    void unhighlightTouchedCell();

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::BOTTOM_UP;
    Direction oldDirection_ = Direction::NONE;
    std::vector<float> cellPositions_;
    // Both hold a reference to each of their cells.
    std::vector<TableViewCell*> usedCells_;
    std::deque<TableViewCell*> freedCells_;
    std::set<ssize_t> indices_;
    TableViewCell* touchedCell_ = nullptr;
    bool layingOut_ = false;
    // The offset of the last layout; offset changes are reported once the table has been laid out.
    bool laidOut_ = false;
    Vec2 laidOutOffset_;
};

} // namespace qoru
