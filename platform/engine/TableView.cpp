/*
 * Shows a long list through a small window by keeping nodes only for cells in view. The data
 * source gives the count, sizes and cells; updateCellPositions turns the sizes into running sums,
 * updateContentSize sizes the list from them, and layoutCellsInView picks the range in view. Cells
 * that leave it pass through moveCellOutOfSight into a queue, from which dequeueCell hands them
 * out again, and placeCell puts cells in. usedCells_ and indices_ describe the same cells and must
 * change together. The sums must be current before the content size, and both before cells are
 * placed.
 */
#include "platform/engine/TableView.h"

#include <algorithm>

#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/Touch.h"

namespace qoru {

bool TableViewCell::init() { return Node::init(); }

std::string TableViewCell::getDescription() const { return formatted("<TableViewCell | idx = %zd>", idx_); }

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size, Node* container) {
    auto* table = new TableView();
    if (!table->initWithViewSize(size, container)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    table->setDataSource(dataSource);
    table->updateCellPositions();
    table->updateContentSize();
    return table;
}

bool TableView::initWithViewSize(const Size& size, Node* container) {
    if (!ScrollView::initWithViewSize(size, container))
        return false;
    // The table listens to its own scrolling and passes the events on to tableDelegate_, so the
    // delegate of the base class has to be the table itself.
    ScrollView::setDelegate(this);
    fillOrder_ = VerticalFillOrder::BOTTOM_UP;
    direction_ = Direction::VERTICAL;
    // NONE marks a table not laid out yet, which makes updateContentSize move to the start of the
    // list.
    oldDirection_ = Direction::NONE;
    return true;
}

TableView::~TableView() {
    for (TableViewCell* cell : usedCells_)
        cell->release();
    for (TableViewCell* cell : freedCells_)
        cell->release();
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (order == fillOrder_)
        return;
    fillOrder_ = order;
    if (!usedCells_.empty())
        reloadData();
}

void TableView::setDirection(Direction direction) {
    if (direction == direction_)
        return;
    ScrollView::setDirection(direction);
    // Cells laid out along the other axis would stand in the wrong places. With none in use there is
    // nothing to move, and the delegate hears of no scroll: the next reload lays the list out afresh.
    if (dataSource_ && oldDirection_ != Direction::NONE && !usedCells_.empty())
        reloadData();
}

ssize_t TableView::cellCount() const {
    if (!dataSource_)
        return 0;
    return std::max<ssize_t>(0, dataSource_->numberOfCellsInTableView(const_cast<TableView*>(this)));
}

// Stores where each cell starts, plus the end of the list as one more entry: sizes 10, 20 and 30
// give {0, 10, 30, 60}. The extent of cell i is then entry i + 1 minus entry i, for the last cell
// too.
void TableView::updateCellPositions() {
    ssize_t count = cellCount();
    cellPositions_.assign(static_cast<size_t>(count) + 1, 0);
    float position = 0;
    bool horizontal = direction_ == Direction::HORIZONTAL;
    for (ssize_t i = 0; i < count; ++i) {
        cellPositions_[static_cast<size_t>(i)] = position;
        Size size = dataSource_->tableCellSizeForIndex(this, i);
        position += horizontal ? size.width : size.height;
    }
    cellPositions_[static_cast<size_t>(count)] = position;
}

void TableView::updateContentSize() {
    ssize_t count = static_cast<ssize_t>(cellPositions_.size()) - 1;
    Size size = Size::ZERO;
    if (count > 0) {
        float end = cellPositions_.back();
        size = direction_ == Direction::HORIZONTAL ? Size(end, viewSize_.height) : Size(viewSize_.width, end);
    }
    setContentSize(size);
    // Holds on the first layout, after reloadData has reset oldDirection_, and after a change of
    // direction; otherwise no new offset is set here.
    if (oldDirection_ != direction_) {
        oldDirection_ = direction_;
        // A fresh layout shows the start of the list: the left end, or the top of a vertical table.
        if (direction_ == Direction::HORIZONTAL)
            setContentOffset(Vec2::ZERO);
        else
            setContentOffset(Vec2(0, minContainerOffset().y));
    }
}

// Needs an index from 0 to count - 1, as it may read the entry after it. For sizes 10, 20 and 30,
// cell 1 sits at y = 10 when filled from the bottom, and at 60 - 10 - 20 = 30 when filled from the
// top.
Vec2 TableView::offsetFromIndex(ssize_t idx) const {
    auto index = static_cast<size_t>(idx);
    float start = cellPositions_[index];
    if (direction_ == Direction::HORIZONTAL)
        return Vec2(start, 0);
    if (fillOrder_ == VerticalFillOrder::TOP_DOWN) {
        float height = cellPositions_[index + 1] - start;
        return Vec2(0, getContentSize().height - start - height);
    }
    return Vec2(0, start);
}

ssize_t TableView::indexFromOffset(Vec2 offset) const {
    ssize_t count = static_cast<ssize_t>(cellPositions_.size()) - 1;
    if (count <= 0)
        return TableViewCell::INVALID_INDEX;
    bool horizontal = direction_ == Direction::HORIZONTAL;
    float position = horizontal ? offset.x : offset.y;
    // Filled from the top, y = 35 in a list 60 high lies 25 from the start. With entries 0, 10, 30
    // and 60 the first one past 25 is entry 2, so the cell is 1.
    if (!horizontal && fillOrder_ == VerticalFillOrder::TOP_DOWN)
        position = getContentSize().height - position;
    if (position < 0 || position >= cellPositions_.back())
        return TableViewCell::INVALID_INDEX;
    auto after = std::upper_bound(cellPositions_.begin(), cellPositions_.end(), position);
    ssize_t idx = (after - cellPositions_.begin()) - 1;
    return std::clamp<ssize_t>(idx, 0, count - 1);
}

void TableView::placeCell(TableViewCell* cell, ssize_t idx) {
    auto used = std::find(usedCells_.begin(), usedCells_.end(), cell);
    if (used != usedCells_.end()) {
        // The data source handed back a cell still shown for another index: it moves.
        indices_.erase(cell->getIdx());
    } else {
        // The used list takes its own reference before the queue's is given up, so a cell handed
        // back without dequeueCell survives the move.
        cell->retain();
        usedCells_.push_back(cell);
        auto freed = std::find(freedCells_.begin(), freedCells_.end(), cell);
        if (freed != freedCells_.end()) {
            freedCells_.erase(freed);
            cell->release();
        }
    }
    cell->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    cell->setPosition(offsetFromIndex(idx));
    // The cell's box is its share of the list, so that hit tests and visibility checks see its extent.
    auto index = static_cast<size_t>(idx);
    float extent = cellPositions_[index + 1] - cellPositions_[index];
    cell->setContentSize(direction_ == Direction::HORIZONTAL ? Size(extent, viewSize_.height)
                                                             : Size(viewSize_.width, extent));
    cell->setIdx(idx);
    indices_.insert(idx);
    if (cell->getParent() != container_) {
        RefGuard<TableViewCell> keep(cell);
        if (cell->getParent())
            cell->removeFromParentAndCleanup(false);
        container_->addChild(cell);
    }
}

void TableView::moveCellOutOfSight(TableViewCell* cell) {
    RefGuard<TableViewCell> keep(cell);
    // Ends the highlight while the cell still stands for its index, so a touch cannot carry over
    // to another index when the cell is reused.
    if (touchedCell_ == cell)
        unhighlightTouchedCell();
    // The delegate hears of it while the cell still has its index. The used list is searched only
    // after the callbacks, since they may have changed it.
    if (tableDelegate_)
        tableDelegate_->tableCellWillRecycle(this, cell);
    auto used = std::find(usedCells_.begin(), usedCells_.end(), cell);
    if (used == usedCells_.end())
        return;
    usedCells_.erase(used);
    // The reference the used list held passes to the recycle queue.
    freedCells_.push_back(cell);
    indices_.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == container_)
        container_->removeChild(cell, true);
}

// The queue's reference passes to the autorelease pool, and placeCell takes a new one when the
// cell is used again. On null the data source has to make a cell itself.
TableViewCell* TableView::dequeueCell() {
    if (freedCells_.empty())
        return nullptr;
    TableViewCell* cell = freedCells_.front();
    freedCells_.pop_front();
    cell->autorelease();
    return cell;
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    if (indices_.count(idx) == 0)
        return nullptr;
    for (TableViewCell* cell : usedCells_) {
        if (cell->getIdx() == idx)
            return cell;
    }
    return nullptr;
}

std::vector<TableViewCell*> TableView::getCellsInUse() const { return usedCells_; }

void TableView::updateCellAtIndex(ssize_t idx) {
    ssize_t count = static_cast<ssize_t>(cellPositions_.size()) - 1;
    QORU_FAIL_IF_VOID(idx < 0 || idx >= count, "TableView: no cell %zd to update (%zd cells)", idx, count);
    // The old cell is queued before the data source is asked, so it can be dequeued and filled
    // again for the same index.
    if (TableViewCell* old = cellAtIndex(idx))
        moveCellOutOfSight(old);
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    // Without a cell the index stays out of indices_, so the next layout that has it in view asks
    // again.
    QORU_FAIL_IF_VOID(!cell, "TableView: the data source gave no cell for index %zd", idx);
    placeCell(cell, idx);
}

// Expects the used cells to carry their new indices already. indices_ is rebuilt from them, cells
// are moved once the new sums and content size are known, and gaps in view are filled last.
void TableView::relayoutRenumberedCells() {
    indices_.clear();
    for (TableViewCell* cell : usedCells_)
        indices_.insert(cell->getIdx());
    updateCellPositions();
    updateContentSize();
    for (TableViewCell* cell : usedCells_)
        cell->setPosition(offsetFromIndex(cell->getIdx()));
    layoutCellsInView();
}

// The data source must already count the new item. With cells 1, 2 and 3 in use, inserting at 2
// renumbers them to 1, 3 and 4; if 2 is in view, the relayout then asks for it.
void TableView::insertCellAtIndex(ssize_t idx) {
    ssize_t count = cellCount();
    QORU_FAIL_IF_VOID(idx < 0 || idx >= count, "TableView: cannot insert cell %zd (%zd cells)", idx, count);
    for (TableViewCell* cell : usedCells_) {
        if (cell->getIdx() >= idx)
            cell->setIdx(cell->getIdx() + 1);
    }
    relayoutRenumberedCells();
}

void TableView::removeCellAtIndex(ssize_t idx) {
    ssize_t count = cellCount();
    // The item is already gone from the data source, so idx may equal count: removing the last of
    // five cells passes 4 with 4 left.
    QORU_FAIL_IF_VOID(idx < 0 || idx > count, "TableView: cannot remove cell %zd (%zd cells left)", idx, count);
    // Goes before the renumbering, which gives its index to the next cell.
    if (TableViewCell* cell = cellAtIndex(idx))
        moveCellOutOfSight(cell);
    for (TableViewCell* cell : usedCells_) {
        if (cell->getIdx() > idx)
            cell->setIdx(cell->getIdx() - 1);
    }
    relayoutRenumberedCells();
}

void TableView::reloadData() {
    RefGuard<TableView> alive(this);
    oldDirection_ = Direction::NONE;
    // A copy, since moveCellOutOfSight takes entries out of usedCells_.
    std::vector<TableViewCell*> shown = usedCells_;
    for (TableViewCell* cell : shown)
        moveCellOutOfSight(cell);
    indices_.clear();
    updateCellPositions();
    updateContentSize();
    if (cellCount() > 0)
        scrollViewDidScroll(this);
}

void TableView::scrollViewDidScroll(ScrollView* view) {
    if (cellCount() == 0)
        return;
    RefGuard<TableView> alive(this);
    // Laying the table out, at its creation or on a reload, is no scroll: only a change of the offset
    // after the first layout is reported, so a screen can tell whether the player has scrolled yet.
    Vec2 offset = getContentOffset();
    bool moved = laidOut_ && offset != laidOutOffset_;
    laidOut_ = true;
    // Stored before the delegate is called, so a nested call at the same offset reports nothing.
    // The layout afterwards reads the offset again and so follows a move made by the delegate.
    laidOutOffset_ = offset;
    if (moved && tableDelegate_)
        tableDelegate_->scrollViewDidScroll(this);
    layoutCellsInView();
}

void TableView::scrollViewDidZoom(ScrollView* view) {
    if (tableDelegate_)
        tableDelegate_->scrollViewDidZoom(this);
}

void TableView::layoutCellsInView() {
    // The data source may have changed since the sums were computed; the smaller count stays in
    // range for both.
    ssize_t count = std::min(cellCount(), static_cast<ssize_t>(cellPositions_.size()) - 1);
    if (count <= 0)
        return;
    // The part of the list in view, as distances from the start of cell 0 along the fill direction.
    Vec2 offset = getContentOffset();
    float scale = getZoomScale();
    float low, high;
    if (direction_ == Direction::HORIZONTAL) {
        low = -offset.x / scale;
        high = low + viewSize_.width / scale;
    } else {
        float bottom = -offset.y / scale;
        float top = bottom + viewSize_.height / scale;
        if (fillOrder_ == VerticalFillOrder::TOP_DOWN) {
            float height = getContentSize().height;
            low = height - top;
            high = height - bottom;
        } else {
            low = bottom;
            high = top;
        }
    }
    // With entries 0, 10, 30 and 60, a window from 15 to 40 gives first = 1 and last = 2.
    // lower_bound leaves out a cell that starts exactly at the window's end: if that end is 30,
    // last is 1. A window wholly past either end of the list makes first greater than last, and no
    // cell is kept.
    auto first = std::upper_bound(cellPositions_.begin(), cellPositions_.end(), low) - cellPositions_.begin() - 1;
    auto last = std::lower_bound(cellPositions_.begin(), cellPositions_.end(), high) - cellPositions_.begin() - 1;
    first = std::max<ssize_t>(first, 0);
    last = std::min<ssize_t>(last, count - 1);

    std::vector<TableViewCell*> shown = usedCells_;
    // Cells are recycled before new ones are asked for, so the data source finds them in the
    // queue.
    for (TableViewCell* cell : shown) {
        if (cell->getIdx() < first || cell->getIdx() > last)
            moveCellOutOfSight(cell);
    }
    for (ssize_t idx = first; idx <= last; ++idx) {
        if (indices_.count(idx) == 0)
            updateCellAtIndex(idx);
    }
}

void TableView::unhighlightTouchedCell() {
    TableViewCell* cell = touchedCell_;
    // Cleared before the callback, so that a nested call does not report the same cell twice.
    touchedCell_ = nullptr;
    if (cell && tableDelegate_) {
        RefGuard<TableViewCell> keep(cell);
        tableDelegate_->tableCellUnhighlight(this, cell);
    }
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!ScrollView::onTouchBegan(touch, event))
        return false;
    // Only a lone finger can pick a cell; a further one ends the highlight, and with it the tap.
    if (touches_.size() == 1) {
        ssize_t idx = indexFromOffset(container_->convertTouchToNodeSpace(touch));
        TableViewCell* cell = idx == TableViewCell::INVALID_INDEX ? nullptr : cellAtIndex(idx);
        if (cell) {
            touchedCell_ = cell;
            if (tableDelegate_) {
                RefGuard<TableView> alive(this);
                tableDelegate_->tableCellHighlight(this, cell);
            }
        }
    } else if (touchedCell_) {
        unhighlightTouchedCell();
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    ScrollView::onTouchMoved(touch, event);
    // Checked after the base class has handled the move. A drag drops the touched cell, so
    // onTouchEnded reports no tap for it.
    if (touchedCell_ && isTouchMoved())
        unhighlightTouchedCell();
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    RefGuard<TableView> alive(this);
    if (touchedCell_ && isTracked(touch)) {
        // Kept in a local because unhighlighting clears touchedCell_. The tap counts only when the
        // finger lifts inside the view of a visible table.
        TableViewCell* cell = touchedCell_;
        RefGuard<TableViewCell> keep(cell);
        unhighlightTouchedCell();
        if (tableDelegate_ && hasVisibleAncestry() && getViewRect().containsPoint(touch->getLocation()))
            tableDelegate_->tableCellTouched(this, cell);
    }
    ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    ScrollView::onTouchCancelled(touch, event);
    if (touchedCell_)
        unhighlightTouchedCell();
}

std::string TableView::getDescription() const {
    Vec2 offset = getContentOffset();
    // The empty check keeps size() - 1 from wrapping round to a huge count.
    return formatted("<TableView | view = %gx%g | cells = %zu | offset = (%g, %g)>", viewSize_.width, viewSize_.height,
                     cellPositions_.empty() ? 0 : cellPositions_.size() - 1, offset.x, offset.y);
}

} // namespace qoru
