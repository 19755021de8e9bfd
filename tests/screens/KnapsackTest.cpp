/*
 * Checks the bag screen: the layout of its grid, which goods it lists, what an icon shows and
 * opens, and where the view stands after a rebuild. Tests fill the profile's bag before opening
 * the screen, then read the icons and the scroll view. Offsets follow one rule throughout: the
 * view height minus the content height puts the first row at the top, and an offset near 0 shows
 * the lowest end.
 */
#include <gtest/gtest.h>

#include "BagStage.h"
#include "platform/base/Log.h"
#include "platform/engine/LabelAtlas.h"
#include "ui/GoldLayer.h"

using namespace qoru;

namespace {

class Bag : public BagStage {
protected:
    // The height of the grid's view on a 640x960 phone: 960 - 228.
    static constexpr float viewHeight = 732;
};

// Expected layout for a number of goods with consecutive ids from 12. Here height is that of the
// scrolled content, not of the view.
struct GridCase {
    const char* name;
    int goods;
    float height;
    // The row of the last icon, in content coordinates.
    float lastY;
    // Columns are 152 apart around x 320, so their centres are 92, 244, 396 and 548.
    float lastX;
};

class BagGrid : public Bag, public testing::WithParamInterface<GridCase> {};

TEST_P(BagGrid, FourToARowFirstRowAtTheTopOnlyFullRowsCount) {
    for (int i = 0; i < GetParam().goods; ++i)
        give(std::to_string(12 + i), i + 1);
    Knapsack* layer = openBag();
    ASSERT_NE(layer, nullptr);
    EXPECT_FLOAT_EQ(layer->getScrollView()->getContentSize().height, GetParam().height);
    // Positive while the content is shorter than the view: 732 - 256 = 476 holds a grid of four
    // goods at the top.
    EXPECT_FLOAT_EQ(layer->getScrollView()->getContentOffset().y, viewHeight - GetParam().height);
    std::vector<MenuItem*> shown = icons();
    ASSERT_EQ(static_cast<int>(shown.size()), GetParam().goods);
    // An empty grid has no first or last icon to look at, and front() and back() need one.
    if (shown.empty())
        return;
    EXPECT_FLOAT_EQ(shown.front()->getPosition().x, 320 - 1.5f * 152);
    EXPECT_FLOAT_EQ(shown.back()->getPosition().x, GetParam().lastX);
    EXPECT_FLOAT_EQ(shown.back()->getPosition().y, GetParam().lastY);
    EXPECT_FLOAT_EQ(shown.back()->getScale(), 1.0f) << "the icons have grown in";
}

// The content is 112 high plus 144 for each full row. Five goods have one full row, so the height
// stays 256 as for four, with the first row at y 184 and the fifth icon 144 lower at 40.
INSTANTIATE_TEST_SUITE_P(Counts, BagGrid,
                         testing::Values(GridCase{"Empty", 0, 112, 0, 0},
                                         GridCase{"Three", 3, 112, 40, 320 + 0.5f * 152},
                                         GridCase{"Four", 4, 256, 184, 320 + 1.5f * 152},
                                         GridCase{"FiveLeavesTheFifthAloneBelow", 5, 256, 40, 320 - 1.5f * 152}),
                         [](const testing::TestParamInfo<GridCase>& info) { return info.param.name; });

TEST_F(Bag, ListsGoodsOfTypesZeroToTwoByIdAndSkipsGoodsWithoutARow) {
    goodsRow("90", ValueMap{{"type", Value(4)}, {"title", Value("四")}});
    goodsRow("91", ValueMap{{"type", Value(-1)}});
    goodsRow("92", ValueMap{{"title", Value("无类")}});
    // The ids are given out of order, so the order of the icons has to come from the bag.
    for (const char* id : {"60", "12", "90", "91", "92", "97", "34", "23", "1001"})
        give(id, 2);
    LogCapture log;
    openBag();
    // 12 and 60 type 0, 23 type 1, 34 type 2, 92 without a type; 90 (4), 91 (-1) and 1001 (5) are not listed.
    EXPECT_EQ(iconTags(), (std::vector<int>{12, 23, 34, 60, 92}));
    EXPECT_TRUE(log.contains("97")) << "the id without a goods row is named in the log";
    EXPECT_EQ(profile().forever.bagMap.size(), 9u) << "the bag itself is left as it is";
}

TEST_F(Bag, CurrenciesAndClothesNeverShow) {
    // Goes through addGoods, not give(), so each good ends up where the profile itself keeps it.
    profile().addGoods(39, 500);
    profile().addGoods(38, 5);
    profile().addGoods(40, 5);
    profile().addGoods(28, 1);
    profile().addGoods(13, 4);
    openBag();
    EXPECT_EQ(iconTags(), std::vector<int>{13});
}

TEST_F(Bag, EachIconShowsItsCountAndOpensItsDetails) {
    give("13", 7);
    openBag();
    MenuItem* item = icon(13);
    ASSERT_NE(item, nullptr);
    // The count is looked up as the icon's last child, so a child added after it would break this
    // test.
    auto* count = dynamic_cast<LabelAtlas*>(item->getChildren().back());
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), ":7");
    EXPECT_EQ(count->getPosition(), Vec2(item->getContentSize().width, 10));
    EXPECT_TRUE(stage.findByPicture("goods/icon_13.jpg"));

    KnapsackItemDetailsLayer* layer = openDetails(13);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), bag());
    EXPECT_EQ(layer->getLocalZOrder(), 10);
    EXPECT_EQ(layer->getDetailsLayerItemID(), 13);
    EXPECT_TRUE(played(18));
}

TEST_F(Bag, ShowsTheResourceBarWithBothBarsAndSetsItsSceneTag) {
    openBag();
    EXPECT_EQ(manager()->getsceneTag(), 4);
    auto bars = stage.collect([](Node* node) { return dynamic_cast<GoldLayer*>(node) != nullptr; });
    ASSERT_EQ(bars.size(), 1u);
    auto* bar = static_cast<GoldLayer*>(bars.front());
    EXPECT_TRUE(bar->showTop);
    EXPECT_TRUE(bar->showBottom);
    // A second press of the bag button keeps this bag.
    Knapsack* first = bag();
    // The same object must still be on stage afterwards, not a new bag that looks alike.
    stage.tapPicture("main_btn_4.png");
    stage.frames(2);
    EXPECT_EQ(bag(), first);
}

TEST_F(Bag, RebuildKeepsAScrolledDownViewAndOtherwisePutsTheFirstRowOnTop) {
    for (int i = 0; i < 24; ++i)
        give(std::to_string(12 + i), 1);
    // Gives rows to some of the ids 12 to 35, so that all 24 goods are listed.
    goodsRow("25", ValueMap{{"type", Value(0)}});
    for (int id = 27; id <= 35; ++id)
        goodsRow(std::to_string(id), ValueMap{{"type", Value(0)}});
    Knapsack* layer = openBag();
    ASSERT_EQ(icons().size(), 24u);
    // 24 goods fill six rows: 144 * 6 + 112 = 976. The first row is then at the top with offset
    // 732 - 976 = -244.
    float height = 144 * 6 + 112;
    BoScrollview* view = layer->getScrollView();
    EXPECT_FLOAT_EQ(view->getContentOffset().y, viewHeight - height);

    // Offsets between -244 and 0 are scrolled down. A rebuild keeps -50 and even -5, but -4
    // already counts as the lowest end.
    view->setContentOffset(Vec2(0, -50));
    layer->updateContainerNode();
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -50));
    view->setContentOffset(Vec2(0, -5));
    layer->updateContainerNode();
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -5));

    // At the lowest end of the grid the rebuild goes back to the top.
    view->setContentOffset(Vec2(0, -4));
    layer->updateContainerNode();
    EXPECT_FLOAT_EQ(view->getContentOffset().y, viewHeight - height);
    EXPECT_EQ(icons().size(), 24u) << "the old icons are gone, the new ones in place";
}

} // namespace
