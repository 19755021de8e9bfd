/*
 * Drives a table view on a stage with simulated touches and time, and checks which cells it asks
 * for, where it puts them and what it reports. One recording object serves as data source and
 * delegate and appends its calls to a single list, so tests can compare order as well as presence;
 * they often clear the list after setup to look at one step. The table gets its data source at
 * creation and builds cells at once, while tests that listen for scrolls, touches or recycling
 * call setDelegate first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TableView.h"
#include "platform/engine/Touch.h"
#include "support/Stage.h"

using namespace qoru;

namespace {

// A data source and delegate that writes down every call the table makes, in order.
struct RecordingList : TableViewDataSource, TableViewDelegate {
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    Size cellSizeForTable(TableView*) override { return cellSize; }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        // An old cell is taken when the table has one to give, and a new one is made otherwise;
        // the two counters tell the cases apart. The cell's index isn't set here.
        TableViewCell* cell = table->dequeueCell();
        if (cell)
            ++reused;
        else {
            cell = TableViewCell::create();
            ++made;
        }
        cell->removeAllChildren();
        calls.push_back("cell " + std::to_string(idx));
        return cell;
    }
    void scrollViewDidScroll(ScrollView*) override { calls.push_back("scroll"); }
    void tableCellTouched(TableView*, TableViewCell* cell) override {
        calls.push_back("touched " + std::to_string(cell->getIdx()));
    }
    void tableCellHighlight(TableView*, TableViewCell* cell) override {
        calls.push_back("highlight " + std::to_string(cell->getIdx()));
    }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override {
        calls.push_back("unhighlight " + std::to_string(cell->getIdx()));
    }
    void tableCellWillRecycle(TableView*, TableViewCell* cell) override {
        calls.push_back("recycle " + std::to_string(cell->getIdx()));
    }

    // The first occurrence counts. A call that was not recorded gives calls.size(), one past the
    // last valid position, which is what heard tests for.
    size_t position(const std::string& call) const {
        return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }
    bool heard(const std::string& call) const { return position(call) < calls.size(); }

    ssize_t count = 20;
    Size cellSize{200, 50};
    std::vector<std::string> calls;
    int made = 0;
    int reused = 0;
};

std::vector<ssize_t> indicesInUse(const TableView* table) {
    std::vector<ssize_t> indices;
    for (TableViewCell* cell : table->getCellsInUse())
        indices.push_back(cell->getIdx());
    // Sorted so that a comparison with range doesn't depend on the order in which the table keeps
    // its cells.
    std::sort(indices.begin(), indices.end());
    return indices;
}

std::vector<ssize_t> range(ssize_t first, ssize_t last) {
    std::vector<ssize_t> indices;
    for (ssize_t i = first; i <= last; ++i)
        indices.push_back(i);
    return indices;
}

// Twenty cells of 50 in a vertical table of 200 x 300 at (100, 100): content 1000 high, six cells in view.
class TableViewTest : public testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        stage.run(scene);
    }

    // The delegate is left unset, so a test that needs scroll, touch or recycle calls sets it
    // itself.
    TableView* makeTable() {
        TableView* table = TableView::create(&list, Size(200, 300));
        table->setPosition(100, 100);
        scene->addChild(table);
        return table;
    }

    Stage stage;
    Scene* scene = nullptr;
    RecordingList list;
};

TEST_F(TableViewTest, CreationBuildsTheTopCellsBeforeAnyDelegateAndSettingUpReportsNothing) {
    TableView* table = makeTable();
    // The lowest offset is 300 - 1000 = -700, which brings content heights 700 to 1000 into view.
    // Cell i starts at 50 * i, so cells 14 to 19 are asked for and none below them.
    EXPECT_EQ(list.calls, (std::vector<std::string>{"cell 14", "cell 15", "cell 16", "cell 17", "cell 18", "cell 19"}));
    EXPECT_FLOAT_EQ(table->getContentOffset().y, table->minContainerOffset().y);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -700);

    list.calls.clear();
    table->setDirection(ScrollView::Direction::VERTICAL);
    table->setDelegate(&list);
    EXPECT_TRUE(list.calls.empty());
}

TEST_F(TableViewTest, TurningATableWithNoCellInUseReportsNoScrollAndTheNextReloadLaysItOutAlongTheNewAxis) {
    // The table is created while the list is empty, so it has no cells when it is turned. After
    // the reload, 576 / 144 = 4 cells fit across, 0 to 3.
    list.count = 0;
    list.cellSize = Size(144, 224);
    TableView* table = TableView::create(&list, Size(576, 224));
    scene->addChild(table);
    list.count = 20;
    table->setDelegate(&list);
    list.calls.clear();
    table->setDirection(ScrollView::Direction::HORIZONTAL);
    EXPECT_TRUE(list.calls.empty());
    table->reloadData();
    EXPECT_EQ(indicesInUse(table), range(0, 3));
    EXPECT_FLOAT_EQ(table->cellAtIndex(2)->getPositionX(), 288);
    EXPECT_FLOAT_EQ(table->getContentSize().width, 20 * 144);
}

TEST_F(TableViewTest, ReloadReportsAScrollOnlyWhenItMovesTheOffsetAndBeforeItBuildsTheCells) {
    TableView* table = makeTable();
    table->setDelegate(&list);
    list.calls.clear();
    table->reloadData();
    EXPECT_FALSE(list.heard("scroll")) << "a reload that keeps the offset is no scroll";
    ASSERT_TRUE(list.heard("cell 19"));
    EXPECT_LT(list.position("recycle 19"), list.position("cell 14"));
    EXPECT_EQ(indicesInUse(table), range(14, 19));

    // This leaves the top at -700, so the next reload has to move the offset back and report it.
    // The first reload stayed where it was.
    table->setContentOffset(Vec2(0, -400));
    ASSERT_TRUE(list.heard("scroll")) << "a change of the offset is reported";
    list.calls.clear();
    table->reloadData();
    ASSERT_TRUE(list.heard("scroll")) << "the reload went back to the top";
    ASSERT_TRUE(list.heard("cell 19"));
    EXPECT_LT(list.position("scroll"), list.position("cell 14"));
    EXPECT_EQ(indicesInUse(table), range(14, 19));

    list.count = 0;
    list.calls.clear();
    table->reloadData();
    EXPECT_FALSE(list.heard("scroll")) << "an empty table reports no scroll";
    EXPECT_TRUE(table->getCellsInUse().empty());
}

TEST_F(TableViewTest, SettingUpATopDownTableReportsNoScrollUntilTheOffsetChanges) {
    TableView* table = makeTable();
    table->setDelegate(&list);
    list.calls.clear();
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    table->reloadData();
    EXPECT_FALSE(list.heard("scroll"));
    EXPECT_TRUE(list.heard("cell 0")) << "the top-down table shows cell 0 at its top";

    stage.drag(Vec2(200, 200), Vec2(200, 300));
    EXPECT_TRUE(list.heard("scroll"));
}

TEST_F(TableViewTest, BottomUpPutsCellZeroAtTheBottomAndTopDownAtTheTop) {
    TableView* table = makeTable();
    EXPECT_FLOAT_EQ(table->cellAtIndex(19)->getPositionY(), 950);
    EXPECT_EQ(table->cellAtIndex(0), nullptr) << "cell 0 is at the bottom, out of view";

    // Counted from the top, cell i starts at 1000 - 50 * (i + 1): 950 for cell 0 and 700 for cell
    // 5. The new order takes effect without a reloadData call.
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    EXPECT_EQ(indicesInUse(table), range(0, 5));
    EXPECT_FLOAT_EQ(table->cellAtIndex(0)->getPositionY(), 950);
    EXPECT_FLOAT_EQ(table->cellAtIndex(5)->getPositionY(), 700);
}

TEST_F(TableViewTest, ScrollingRecyclesTheCellsThatLeaveAndDequeuesThemForTheCellsThatCome) {
    TableView* table = makeTable();
    table->setDelegate(&list);
    int madeAtStart = list.made;
    // The finger rises 270, taking the offset from -700 to about -430. The view then spans heights
    // 430 to 730, which cuts cell 8 at the bottom and cell 14 at the top: seven cells where six
    // were enough before.
    stage.drag(Vec2(200, 110), Vec2(200, 380), 27);
    stage.advance(3);
    EXPECT_GT(table->getContentOffset().y, -450) << "the list moved a long way";
    EXPECT_EQ(list.made, madeAtStart + 1) << "a seventh cell is needed while a cell is cut at both edges";
    EXPECT_GT(list.reused, 5);
    EXPECT_TRUE(list.heard("recycle 19"));
    for (TableViewCell* cell : table->getCellsInUse()) {
        EXPECT_TRUE(table->isNodeVisible(cell)) << "cell " << cell->getIdx();
        EXPECT_EQ(cell->getParent(), table->getContainer());
        EXPECT_FLOAT_EQ(cell->getPositionY(), 50.0f * static_cast<float>(cell->getIdx()));
    }
    EXPECT_LE(table->getCellsInUse().size(), 7u);
}

TEST_F(TableViewTest, TapOnACellTouchesItAndADragScrollsWithoutTouching) {
    TableView* table = makeTable();
    table->setDelegate(&list);
    list.calls.clear();
    // A touch at y maps to content height y - 100 + 700. So 375 gives 975, in cell 19, and 125
    // gives 725, in cell 14; 200 gives 800, where cell 16 begins.
    stage.tap(Vec2(200, 375));
    EXPECT_EQ(list.calls, (std::vector<std::string>{"highlight 19", "unhighlight 19", "touched 19"}));

    list.calls.clear();
    stage.tap(Vec2(200, 125));
    EXPECT_TRUE(list.heard("touched 14"));

    list.calls.clear();
    stage.touchBegan(Vec2(200, 200));
    stage.touchMoved(Vec2(200, 204));
    stage.touchEnded(Vec2(200, 204));
    EXPECT_TRUE(list.heard("touched 16")) << "a move under the threshold is still a tap";

    list.calls.clear();
    // The touch highlights the cell at first; once the move is long enough to scroll, the
    // highlight is withdrawn and no touch is reported.
    stage.drag(Vec2(200, 200), Vec2(200, 260));
    EXPECT_TRUE(list.heard("highlight 16"));
    EXPECT_TRUE(list.heard("unhighlight 16"));
    EXPECT_FALSE(list.heard("touched 16"));
}

TEST_F(TableViewTest, HorizontalTableLaysCellsFromTheLeft) {
    list.cellSize = Size(144, 224);
    TableView* table = TableView::create(&list, Size(576, 224));
    table->setDirection(ScrollView::Direction::HORIZONTAL);
    scene->addChild(table);
    EXPECT_FLOAT_EQ(table->getContentOffset().x, 0);
    EXPECT_EQ(indicesInUse(table), range(0, 3));
    EXPECT_FLOAT_EQ(table->cellAtIndex(2)->getPositionX(), 288);
    EXPECT_FLOAT_EQ(table->getContentSize().width, 20 * 144);
}

// The lineup's way: a layer behind the table sees the finger rise and tells the table its touch ended.
TEST_F(TableViewTest, OwnerEndingTheTouchStopsTheTableFollowingTheFinger) {
    list.cellSize = Size(144, 224);
    TableView* table = TableView::create(&list, Size(576, 224));
    table->setDirection(ScrollView::Direction::HORIZONTAL);
    table->setDelegate(&list);
    // The table lies in front of the owner, yet must let the touch through to it, or told would
    // stay false.
    scene->addChild(table, 1);

    Layer* owner = Layer::create();
    scene->addChild(owner, 0);
    bool told = false;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchMoved = [&](Touch* touch, Event* event) {
        // A rise of 10 or more ends the table's touch; the flag keeps later moves from ending it
        // again. The first move below rises by 30.
        if (!told && touch->getLocation().y - touch->getStartLocation().y >= 10) {
            told = true;
            table->onTouchEnded(touch, event);
        }
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, owner);

    stage.touchBegan(Vec2(100, 100));
    stage.touchMoved(Vec2(100, 130));
    ASSERT_TRUE(told);
    EXPECT_FALSE(table->isDragging());
    // The finger goes 80 to the left, which would scroll a table still following it. The offset
    // must stay 0 even after the stage advances, so no glide is left over either.
    stage.touchMoved(Vec2(20, 130));
    stage.touchEnded(Vec2(20, 130));
    stage.advance(1);
    EXPECT_FLOAT_EQ(table->getContentOffset().x, 0);
}

TEST_F(TableViewTest, UpdateAndRemoveRebuildOnlyWhatChanged) {
    TableView* table = makeTable();
    list.calls.clear();
    table->updateCellAtIndex(17);
    EXPECT_EQ(list.calls, (std::vector<std::string>{"cell 17"}));

    // The data source changes its count before the table is told, so that the table sees the new
    // number of cells: 19 * 50 = 950 of content.
    list.count = 19;
    list.calls.clear();
    table->removeCellAtIndex(19);
    EXPECT_EQ(table->getContentSize().height, 950);
    for (TableViewCell* cell : table->getCellsInUse())
        EXPECT_FLOAT_EQ(cell->getPositionY(), 50.0f * static_cast<float>(cell->getIdx()));
    EXPECT_EQ(table->cellAtIndex(19), nullptr);

    list.count = 20;
    list.calls.clear();
    // The old cell 16 becomes 17 and moves from 800 to 850 without being asked for again; the data
    // source supplies the new cell 16.
    table->insertCellAtIndex(16);
    EXPECT_TRUE(list.heard("cell 16"));
    EXPECT_FALSE(list.heard("cell 17")) << "the cells after it only move";
    for (TableViewCell* cell : table->getCellsInUse())
        EXPECT_FLOAT_EQ(cell->getPositionY(), 50.0f * static_cast<float>(cell->getIdx()));
}

} // namespace
