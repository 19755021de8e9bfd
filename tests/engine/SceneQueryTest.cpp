/*
 * Puts small scenes on a stage and asks what a player could see, read or press there. The queries
 * walk the node tree in drawing order and leave out what is hidden, outside the screen, clipped by
 * a scrolling window or covered by a node that swallows touches. Each tappable comes back with its
 * node, a caption and the point to press, which is the middle of the part that shows. Helpers
 * build cards with touch listeners and reduce results to names, so that one comparison checks both
 * content and order.
 */
#include <gtest/gtest.h>

#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneQuery.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TableView.h"
#include "platform/engine/TextureCache.h"
#include "support/Stage.h"
#include "support/TestScreen.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

class SceneQueryTest : public testing::Test {
protected:
    // The pictures must be in the folder before a test creates its first sprite, since sprites are
    // loaded by name from this asset root.
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(folder.path());
        folder.write("ui/card.png", pngBytes(80, 120));
        folder.write("num.png", pngBytes(220, 32));
        scene = Scene::create();
        stage.run(scene);
    }
    // Tests reuse the same picture names in different folders, so cached textures are dropped
    // along with the file settings.
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->reset();
    }

    // Declared before the stage and so destroyed after it: the nodes are gone before their
    // pictures are.
    TestFolder folder;
    Stage stage;
    Scene* scene = nullptr;
};

// Twenty rows of 200 x 50, each with a label "row N".
struct Rows : TableViewDataSource {
    ssize_t numberOfCellsInTableView(TableView*) override { return 20; }
    Size cellSizeForTable(TableView*) override { return Size(200, 50); }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        // A cell that scrolled out may be handed back with its old label, which is why the
        // children are removed before the new label is added. Null means that there is none to
        // reuse.
        TableViewCell* cell = table->dequeueCell();
        if (!cell)
            cell = TableViewCell::create();
        cell->removeAllChildren();
        cell->addChild(Label::createWithSystemFont("row " + std::to_string(idx), "Arial", 20));
        return cell;
    }
};

// Returning true claims the touch; whether nodes behind get it too depends only on the swallow
// flag. The listener's priority follows the node's place in the scene, so a node drawn in front
// hears touches first.
void listenForTouches(Node* node, bool swallow = false) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallow);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
}

// The card is 80 x 120 with its middle on the point, so one at (100, 200) covers x from 60 to 140
// and y from 140 to 260.
Sprite* cardAt(Node* parent, const Vec2& point, const std::string& name = "") {
    Sprite* card = Sprite::create("ui/card.png");
    card->setPosition(point);
    card->setName(name);
    listenForTouches(card);
    parent->addChild(card);
    return card;
}

std::vector<std::string> namesOf(const std::vector<TappableNode>& tappables) {
    std::vector<std::string> names;
    for (const TappableNode& item : tappables)
        names.push_back(item.node->getName());
    return names;
}

} // namespace

TEST_F(SceneQueryTest, OnlyTextsShownWithTheirAncestorsAreOnScreen) {
    Layer* dialog = Layer::create();
    scene->addChild(dialog);
    dialog->addChild(Label::createWithSystemFont("确定", "Arial", 30));
    // The picture is 220 wide and each glyph 22, which makes ten glyphs starting at '0', enough
    // for the digits.
    scene->addChild(LabelAtlas::create("120", "num.png", 22, 32, '0'));
    Label* later = Label::createWithSystemFont("背后", "Arial", 30);
    // Added last but with z -1, so it is drawn first and its text leads the list.
    scene->addChild(later, -1);

    EXPECT_EQ(stage.texts(), (std::vector<std::string>{"背后", "确定", "120"})) << "in drawing order";
    // Only the layer is hidden; the label inside keeps its own visible flag, so the query has to
    // look at the ancestors as well.
    dialog->setVisible(false);
    EXPECT_EQ(stage.texts(), (std::vector<std::string>{"背后", "120"}));
    EXPECT_EQ(stage.findByText("确定"), nullptr);
    // Part of a text is enough here: "12" is found within "120".
    EXPECT_TRUE(stage.showsText("12"));
}

TEST_F(SceneQueryTest, PicturesAreFoundByWholeNameOrLastPathParts) {
    Sprite* card = Sprite::create("ui/card.png");
    scene->addChild(card);
    EXPECT_EQ(stage.findByPicture("ui/card.png"), card);
    EXPECT_EQ(stage.findByPicture("card.png"), card);
    // "rd.png" does end the name, but it starts in the middle of "card.png" rather than after a
    // slash.
    EXPECT_EQ(stage.findByPicture("rd.png"), nullptr) << "only whole path parts match";
}

TEST_F(SceneQueryTest, NodesWithTouchListenersAreTappableByTheirCaption) {
    Sprite* card = Sprite::create("ui/card.png");
    card->setPosition(100, 200);
    scene->addChild(card);
    // Counts what the listener receives, to show that a tap by picture goes through real touch
    // dispatch and not just a lookup.
    int touches = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        ++touches;
        return true;
    };
    card->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, card);

    std::vector<TappableNode> tappables = tappablesOnScreen(scene);
    ASSERT_EQ(tappables.size(), 1u);
    // Without a text to show, a node is captioned with its picture's name.
    EXPECT_EQ(tappables[0].caption, "ui/card.png");
    EXPECT_TRUE(tappables[0].point.equals(Vec2(100, 200)));
    EXPECT_TRUE(stage.tapPicture("card.png"));
    EXPECT_EQ(touches, 1);

    // A disabled listener is still attached to the card, yet it hears nothing, so the card no
    // longer counts.
    listener->setEnabled(false);
    EXPECT_TRUE(tappablesOnScreen(scene).empty());
}

TEST_F(SceneQueryTest, TreeListsEveryNodeWithItsPlaceAndMarks) {
    Sprite* card = Sprite::create("ui/card.png");
    card->setName("card");
    card->setTag(7);
    card->setVisible(false);
    scene->addChild(card, 3);
    std::string tree = describeTree(scene);
    // The two leading spaces are the indent of a direct child of the scene. Hidden nodes are
    // listed too and marked, unlike in the other queries.
    EXPECT_NE(tree.find("  <Sprite | \"ui/card.png\"> name=card tag=7 at (0, 0) size 80x120 z=3 hidden"),
              std::string::npos)
        << tree;
}

// The window is 200 high over a container of 600 and starts at offset 0, showing container heights
// 0 to 200. The first card spans 40 to 160 and shows; the second spans 390 to 510 and the label
// sits at 500, so both are cut off.
TEST_F(SceneQueryTest, NodesOutsideAClippingScrollViewsWindowAreNotShown) {
    ScrollView* scroll = ScrollView::create(Size(200, 200));
    scroll->setPosition(50, 50);
    scroll->setContentSize(Size(200, 600));
    // With its own touch off, the view is not a candidate itself and only the cards can be listed.
    scroll->setTouchEnabled(false);
    scene->addChild(scroll);
    Sprite* inside = Sprite::create("ui/card.png");
    inside->setPosition(100, 100);
    listenForTouches(inside);
    scroll->addChild(inside);
    Sprite* outside = Sprite::create("ui/card.png");
    outside->setPosition(100, 450);
    listenForTouches(outside);
    scroll->addChild(outside);
    Label* hidden = Label::createWithSystemFont("below the window", "Arial", 20);
    hidden->setPosition(100, 500);
    scroll->addChild(hidden);

    std::vector<TappableNode> tappables = tappablesOnScreen(scene);
    ASSERT_EQ(tappables.size(), 1u);
    EXPECT_EQ(tappables[0].node, inside);
    EXPECT_FALSE(stage.showsText("below the window"));
    EXPECT_FALSE(isShownOnScreen(outside));
    EXPECT_TRUE(isShownOnScreen(inside));

    // Scrolled so that the window shows the top of the container.
    scroll->setContentOffset(Vec2(0, -400));
    // Offset -400 brings container heights 400 to 600 into the window. The label now stands at 100
    // within it, the second card spans -10 to 110 and shows in part, and the first card has left.
    EXPECT_TRUE(stage.showsText("below the window"));
    ASSERT_EQ(tappablesOnScreen(scene).size(), 1u);
    EXPECT_EQ(tappablesOnScreen(scene)[0].node, outside);

    // Back at the first offset, so only the clipping differs from the start of the test. Both
    // cards and the label lie within the screen itself.
    scroll->setContentOffset(Vec2::ZERO);
    scroll->setClippingToBounds(false);
    EXPECT_EQ(tappablesOnScreen(scene).size(), 2u) << "a view that does not clip shows its whole container";
    EXPECT_TRUE(stage.showsText("below the window"));
}

TEST_F(SceneQueryTest, ATableIsTappableCellByCellWhereEachShowsThroughItsWindow) {
    // The table gets a pointer to the rows and not a copy, so they must live as long as it asks
    // them for cells.
    Rows rows;
    TableView* table = TableView::create(&rows, Size(200, 300));
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    table->setPosition(100, 100);
    scene->addChild(table);
    table->reloadData();

    std::vector<TappableNode> tappables = tappablesOnScreen(scene);
    ASSERT_EQ(tappables.size(), 6u) << "six rows of 50 fill the window of 300";
    EXPECT_EQ(tappables[0].caption, "row 0");
    // The window runs from y 100 to 400. Row 0 fills 350 to 400, so its middle is at 375, and x is
    // 100 plus half of 200.
    EXPECT_TRUE(tappables[0].point.equals(Vec2(200, 375)));
    EXPECT_EQ(tappables[5].caption, "row 5");

    // A quarter-row further down: the first and the seventh rows show in part.
    table->setContentOffset(table->getContentOffset() + Vec2(0, 25));
    tappables = tappablesOnScreen(scene);
    ASSERT_EQ(tappables.size(), 7u);
    // The rows have moved up by 25: row 0 would fill 375 to 425, but the window ends at 400, so
    // the middle of what shows is 387.5.
    EXPECT_TRUE(tappables[0].point.equals(Vec2(200, 387.5f))) << tappables[0].point.y;
    EXPECT_EQ(tappables[6].caption, "row 6");
    // Row 6 fills 75 to 125 and shows only from 100 up, which puts its point at 112.5.
    EXPECT_TRUE(tappables[6].point.equals(Vec2(200, 112.5f))) << tappables[6].point.y;

    // The rows have no listeners of their own; they are pressed through the table, so switching
    // its touch off removes them all.
    table->setTouchEnabled(false);
    EXPECT_TRUE(tappablesOnScreen(scene).empty());
}

TEST_F(SceneQueryTest, TheScreensShownAreTheNodesNamedAfterTheirClassAnywhereOnScreen) {
    Layer* section = TestScreen::create();
    scene->addChild(section);
    Layer* overSection = TestScreen::create();
    // Nested in another screen and with z 100, so it is drawn after the plain layer that is added
    // later.
    section->addChild(overSection, 100);
    Layer* popUp = Layer::create();
    // A screen is recognised by a node name equal to its class name. This name differs from the
    // class, which is what rules the layer out.
    popUp->setName("popUp");
    section->addChild(popUp);
    EXPECT_EQ(classNameOf(overSection), "TestScreen");
    EXPECT_EQ(screensOnScreen(scene), (std::vector<Node*>{section, overSection}))
        << "one over another, in drawing order; a layer named otherwise is no screen";

    overSection->setVisible(false);
    EXPECT_EQ(screensOnScreen(scene), (std::vector<Node*>{section}));
    overSection->setVisible(true);
    // Moved down by 960 no part of it is left on the screen; moved down by 900 its upper strip
    // shows, and that is enough.
    overSection->setPosition(0, -960);
    EXPECT_EQ(screensOnScreen(scene), (std::vector<Node*>{section})) << "waiting below the screen, it does not show";
    overSection->setPosition(0, -900);
    EXPECT_EQ(screensOnScreen(scene), (std::vector<Node*>{section, overSection})) << "in part on the screen";
}

TEST_F(SceneQueryTest, WhatASwallowingLayerCoversIsNotTappableButWhatItHoldsIs) {
    // The modal covers x 0 to 300 and y 0 to 400, so the point (100, 200) lies under it and (500,
    // 800) does not.
    cardAt(scene, Vec2(100, 200), "behind");
    cardAt(scene, Vec2(500, 800), "beside");
    Layer* modal = Layer::create();
    modal->setName("modal");
    modal->setContentSize(Size(300, 400));
    listenForTouches(modal, true);
    scene->addChild(modal);
    // A child is drawn in front of its parent and hears a touch before it, so the modal's
    // swallowing does not hide it. The next card is added to the scene after the modal and is in
    // front for the same reason.
    cardAt(modal, Vec2(150, 150), "onPanel");
    cardAt(scene, Vec2(120, 220), "inFront");

    EXPECT_EQ(namesOf(tappablesOnScreen(scene)), (std::vector<std::string>{"beside", "modal", "onPanel", "inFront"}))
        << "behind lies inside the layer's box; beside lies outside it";

    // The old listener has to go first: while it stayed it would still swallow, and the second
    // half would test nothing new.
    modal->getEventDispatcher()->removeEventListenersForTarget(modal);
    listenForTouches(modal, false);
    EXPECT_EQ(namesOf(tappablesOnScreen(scene)),
              (std::vector<std::string>{"behind", "beside", "modal", "onPanel", "inFront"}))
        << "a listener that lets touches through hides nothing";
}

TEST_F(SceneQueryTest, AMenuHidesNothingBehindItsItems) {
    cardAt(scene, Vec2(100, 200), "behind");
    MenuItemImage* button = MenuItemImage::create("ui/card.png", "ui/card.png", [](Ref*) {});
    button->setName("button");
    Menu* menu = Menu::create(button, nullptr);
    // The button sits at the menu's own position, well away from the card, so the two do not
    // overlap.
    menu->setPosition(Vec2(400, 500));
    scene->addChild(menu);
    EXPECT_EQ(namesOf(tappablesOnScreen(scene)), (std::vector<std::string>{"behind", "button"}))
        << "a menu swallows only the touches on its items";
}

TEST_F(SceneQueryTest, ItemsOutsideTheScreenOrSharingAPointAreNotListedTwice) {
    // Spans y from -160 to -40, wholly below the screen.
    cardAt(scene, Vec2(100, -100), "below");
    // Spans x from 660 to 740, past the right edge.
    cardAt(scene, Vec2(700, 480), "right");
    Sprite* edge = cardAt(scene, Vec2(0, 480), "edge");
    cardAt(scene, Vec2(300, 300), "rear");
    // Only 0.2 away from the card before it on each axis, close enough to count as the same point.
    // Being added later it is in front, so it is the one kept.
    cardAt(scene, Vec2(300.2f, 299.8f), "front");

    std::vector<TappableNode> tappables = tappablesOnScreen(scene);
    EXPECT_EQ(namesOf(tappables), (std::vector<std::string>{"edge", "front"}))
        << "the front one of two at a point hears a tap there first";
    ASSERT_FALSE(tappables.empty());
    EXPECT_EQ(tappables[0].node, edge);
    // The card spans x from -40 to 40; the visible part runs from 0 to 40, so its middle is 20 and
    // not the card's own x of 0.
    EXPECT_TRUE(tappables[0].point.equals(Vec2(20, 480))) << "pressed where it shows: " << tappables[0].point.x;
}

TEST_F(SceneQueryTest, ANodeThatTellsItsPartsApartIsPressedOnTheParts) {
    Layer* board = Layer::create();
    board->setName("board");
    // Only the board listens. The cards on it have no listeners, so without a rule for its parts
    // they could not be listed.
    listenForTouches(board, true);
    scene->addChild(board);
    for (const auto& [name, x] :
         std::vector<std::pair<std::string, float>>{{"card1", 100}, {"card2", 300}, {"card3", 500}}) {
        Sprite* card = Sprite::create("ui/card.png");
        card->setName(name);
        card->setPosition(x, 200);
        board->addChild(card);
    }
    // Fits the rule by its name but is hidden, so it must not be offered.
    board->getChildByName("card3")->setVisible(false);
    // A visible child whose name does not fit the rule, to show that not every child becomes a
    // part.
    Sprite* banner = Sprite::create("num.png");
    banner->setName("banner");
    board->addChild(banner);
    // Asked about each listening node: null means that the node is pressed as a whole, while a
    // rule picks those of its nodes to press in its place.
    TouchParts cards = [board](const Node* listening) -> PartRule {
        if (listening != board)
            return nullptr;
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        return [](const Node* node) { return node->getName().rfind("card", 0) == 0; };
    };

    std::vector<TappableNode> parts = tappablesOnScreen(scene, cards);
    EXPECT_EQ(namesOf(parts), (std::vector<std::string>{"card1", "card2"})) << "the shown parts, not the board";
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].caption, "ui/card.png");
    EXPECT_TRUE(parts[1].point.equals(Vec2(300, 200)));
    EXPECT_EQ(namesOf(tappablesOnScreen(scene)), (std::vector<std::string>{"board"})) << "pressed whole";
}

TEST_F(SceneQueryTest, AMenuItemThatDoesNothingWhenPressedIsNoItem) {
    // Made without a callback, so pressing it would have no effect.
    MenuItemImage* idle = MenuItemImage::create("ui/card.png", "ui/card.png");
    idle->setName("idle");
    idle->setPosition(100, 100);
    MenuItemImage* button = MenuItemImage::create("ui/card.png", "ui/card.png", [](Ref*) {});
    button->setName("button");
    button->setPosition(300, 100);
    // The first null is the callback, the last one ends the list of items. The toggle counts all
    // the same, because a press changes what it shows.
    MenuItemToggle* toggle =
        MenuItemToggle::createWithCallback(nullptr, MenuItemFont::create("开"), MenuItemFont::create("关"), nullptr);
    toggle->setName("toggle");
    toggle->setPosition(500, 100);
    Menu* menu = Menu::create(idle, button, toggle, nullptr);
    // With the menu at the origin, the items' positions are also their places on the screen.
    menu->setPosition(Vec2::ZERO);
    scene->addChild(menu);

    EXPECT_EQ(namesOf(tappablesOnScreen(scene)), (std::vector<std::string>{"button", "toggle"}))
        << "a toggle shows its next item even without a callback";
}
