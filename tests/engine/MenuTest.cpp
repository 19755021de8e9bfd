/*
 * Checks how a Menu turns touches into selecting and activating its items, for sprite, image,
 * label and toggle items. The fixture writes three button pictures of 100 by 50, runs a scene, and
 * offers button(), whose items count their presses, and addMenu(), which puts items on that scene.
 * Tests touch points relative to the window's centre and then check the counters, the selected
 * state or which image is visible. Some callbacks destroy the menu or replace the scene while the
 * touch is still being handled, so the order of releases matters there.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TextureCache.h"
#include "support/Stage.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

// A scene with one menu; the window's centre is (320, 480), where items at (0, 0) sit.
class MenuTest : public testing::Test {
protected:
    // The pictures must be written and the asset root set before any button is made, since sprites
    // take their size from the files.
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(folder.path());
        folder.write("btn.png", pngBytes(100, 50));
        folder.write("btn_down.png", pngBytes(100, 50));
        folder.write("btn_off.png", pngBytes(100, 50));
        scene = Scene::create();
        stage.run(scene);
    }
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->reset();
    }

    // The callback keeps the pointer, so the counter has to outlive every touch that can reach the
    // item.
    MenuItemSprite* button(int* presses) {
        return MenuItemSprite::create(Sprite::create("btn.png"), Sprite::create("btn_down.png"),
                                      Sprite::create("btn_off.png"), [presses](Ref*) { ++*presses; });
    }
    Menu* addMenu(const std::vector<MenuItem*>& items) {
        Menu* menu = Menu::createWithArray(items);
        scene->addChild(menu);
        return menu;
    }

    TestFolder folder;
    Stage stage;
    Scene* scene = nullptr;
    const Vec2 centre{320, 480};
};

} // namespace

TEST_F(MenuTest, MenuSitsAtTheWindowCentreWithItsAnchorIgnored) {
    int presses = 0;
    MenuItemSprite* item = button(&presses);
    Menu* menu = addMenu({item});
    EXPECT_EQ(menu->getPosition(), centre);
    // With the anchor ignored, the menu's own origin sits at its position. That is why an item at
    // (0, 0) lands on the window's centre, though the menu is as large as the window.
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(menu->getContentSize(), Size(640, 960));
    EXPECT_EQ(item->getContentSize(), Size(100, 50));
    EXPECT_TRUE(Stage::centreOf(item).equals(centre));
}

TEST_F(MenuTest, TapOnAnItemRunsItsCallbackWithTheItemAsSender) {
    Ref* sender = nullptr;
    MenuItemSprite* item = MenuItemSprite::create(Sprite::create("btn.png"), nullptr, [&](Ref* s) { sender = s; });
    addMenu({item});
    // The item reaches 50 to each side of the centre and 25 up and down, so (45, 20) is just
    // inside and (55, 0) just outside.
    stage.tap(centre + Vec2(45, 20));
    EXPECT_EQ(sender, item);
    sender = nullptr;
    stage.tap(centre + Vec2(55, 0));
    EXPECT_EQ(sender, nullptr) << "outside the item's box";
}

TEST_F(MenuTest, DragOffTheItemDoesNotActivateIt) {
    int presses = 0;
    MenuItemSprite* item = button(&presses);
    addMenu({item});
    stage.touchBegan(centre);
    EXPECT_TRUE(item->isSelected());
    stage.touchMoved(centre + Vec2(200, 0));
    // Leaving the item only clears the selection. The menu goes on following the finger, which
    // lets the second half of the test select the item again by moving back.
    EXPECT_FALSE(item->isSelected());
    stage.touchEnded(centre + Vec2(200, 0));
    EXPECT_EQ(presses, 0);

    // Back onto it before lifting: it counts.
    stage.touchBegan(centre);
    stage.touchMoved(centre + Vec2(200, 0));
    stage.touchMoved(centre + Vec2(10, 0));
    stage.touchEnded(centre + Vec2(10, 0));
    EXPECT_EQ(presses, 1);
}

// A finger held on a button while the menu's taps are stopped and given back leaves the button working.
TEST_F(MenuTest, MenuPausedUnderAHeldFingerForgetsItsItem) {
    int presses = 0;
    MenuItemSprite* item = button(&presses);
    Menu* menu = addMenu({item});
    stage.touchBegan(centre, 1);
    EXPECT_TRUE(item->isSelected());
    // The pause reaches the menu as a cancelled touch, which unselects the item without running
    // its callback. The tap with a new finger shows that the menu no longer waits for the first
    // one.
    Director::getInstance()->getEventDispatcher()->pauseEventListenersForTarget(menu, true);
    EXPECT_FALSE(item->isSelected());
    Director::getInstance()->getEventDispatcher()->resumeEventListenersForTarget(menu, true);
    stage.touchEnded(centre, 1);
    EXPECT_EQ(presses, 0) << "the held touch ended while the menu was paused";
    stage.tap(centre, 2);
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, MovingOntoAnotherItemSelectsThatOne) {
    int left = 0, right = 0;
    MenuItemSprite* a = button(&left);
    MenuItemSprite* b = button(&right);
    a->setPosition(-100, 0);
    b->setPosition(100, 0);
    addMenu({a, b});
    // The items are centred at x 220 and 420 and reach 50 to each side, so the finger crosses a
    // gap with no item under it. What counts is the item under the finger at the lift, not the one
    // first pressed.
    stage.drag(centre + Vec2(-100, 0), centre + Vec2(100, 0));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 1);
}

TEST_F(MenuTest, DisabledItemOrMenuDoesNothing) {
    int presses = 0;
    MenuItemSprite* item = button(&presses);
    Menu* menu = addMenu({item});
    item->setEnabled(false);
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    stage.tap(centre);
    EXPECT_EQ(presses, 0);
    // Called directly, without a touch, so the item must check its own enabled state and cannot
    // rely on the menu for it.
    item->activate();
    EXPECT_EQ(presses, 0) << "a disabled item ignores activation too";

    item->setEnabled(true);
    // The item is enabled again here, so the menu's own switch is all that stops this tap.
    menu->setEnabled(false);
    stage.tap(centre);
    EXPECT_EQ(presses, 0);
    menu->setEnabled(true);
    stage.tap(centre);
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, PressedItemShowsItsSelectedImageUntilLifted) {
    int presses = 0;
    MenuItemSprite* item = button(&presses);
    addMenu({item});
    stage.touchBegan(centre);
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    // A cancel restores the normal image just as a lift would, but without the callback.
    stage.touchCancelled(centre);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_FALSE(item->getSelectedImage()->isVisible());
    EXPECT_EQ(presses, 0) << "a cancelled touch activates nothing";
}

TEST_F(MenuTest, FrontMostItemTakesTheTouchAndTheMenuSwallowsIt) {
    int back = 0, front = 0;
    MenuItemSprite* under = button(&back);
    MenuItemSprite* over = button(&front);
    // All three buttons lie on the same spot. Within a menu the later item is in front, so over
    // takes the touch before under.
    addMenu({under, over});
    int behind = 0;
    Menu* lower = Menu::createWithArray({button(&behind)});
    scene->addChild(lower, -1);
    stage.tap(centre);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    EXPECT_EQ(behind, 0) << "the menu in front swallowed the touch";

    over->setVisible(false);
    stage.tap(centre);
    EXPECT_EQ(back, 1) << "a hidden item is passed over";
}

TEST_F(MenuTest, CallbackThatRemovesItsOwnMenuIsSafe) {
    // Taken after the scene is running, so the scene is part of the count and only what the test
    // adds has to disappear.
    long before = Ref::liveCount();
    Menu* menu = nullptr;
    int presses = 0;
    // The menu is captured by reference because it is created from this item further down and is
    // still null here.
    MenuItemSprite* item = MenuItemSprite::create(Sprite::create("btn.png"), Sprite::create("btn_down.png"), [&](Ref*) {
        ++presses;
        menu->removeFromParent();
    });
    menu = addMenu({item});
    stage.tap(centre);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    stage.frames(2);
    // The cache holds the pictures on its own, so they would still be counted as live unless it is
    // emptied before the comparison.
    TextureCache::getInstance()->removeAllTextures();
    EXPECT_EQ(Ref::liveCount(), before) << "the menu, its item and its pictures are gone";
}

TEST_F(MenuTest, CallbackThatReplacesTheSceneIsSafe) {
    int presses = 0;
    MenuItemSprite* item = MenuItemSprite::create(Sprite::create("btn.png"), nullptr, [&](Ref*) {
        ++presses;
        Director::getInstance()->replaceScene(Scene::create());
        // Drops the menu while its item's callback is still running. The old scene is also used
        // after being replaced, so it has to stay alive at least until the callback returns.
        scene->removeAllChildren();
    });
    addMenu({item});
    stage.tap(centre);
    stage.frames(2);
    EXPECT_EQ(presses, 1);
    // Compares addresses only; the old scene may be gone by now and must not be read.
    EXPECT_NE(stage.scene(), scene);
}

TEST_F(MenuTest, ToggleSwitchesItsIndexOnEveryTap) {
    std::vector<unsigned int> seen;
    // The null pointer ends the variable list of items and is not an item itself, as the count of
    // 2 confirms.
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
        MenuItemFont::create("开"), MenuItemFont::create("关"), nullptr);
    ASSERT_NE(toggle, nullptr);
    ASSERT_EQ(toggle->getSubItems().size(), 2u);
    addMenu({toggle});
    EXPECT_EQ(toggle->getItemText(), "开");
    stage.tap(centre);
    stage.tap(centre);
    stage.tap(centre);
    // The index advances before the callback runs, so the first tap on item 0 already reports 1.
    // With two items it wraps from 1 back to 0.
    EXPECT_EQ(seen, (std::vector<unsigned int>{1, 0, 1}));
    EXPECT_EQ(toggle->getItemText(), "关");

    toggle->setSelectedIndex(0);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    LogCapture log;
    toggle->setSelectedIndex(5);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u) << "an index past the items is refused";
}

TEST_F(MenuTest, ImageAndLabelItemsAreTappableAndNamedOnScreen) {
    int presses = 0;
    MenuItemImage* image = MenuItemImage::create("btn.png", "btn_down.png", [&](Ref*) { ++presses; });
    // Adds 10 where the image item adds 1, so the final 11 shows that each callback ran exactly
    // once.
    MenuItemLabel* text =
        MenuItemLabel::create(Label::createWithSystemFont("开始", "Arial", 30), [&](Ref*) { presses += 10; });
    Menu* menu = addMenu({image, text});
    // Both items start on the same spot, where one would cover the other. Aligning them top to
    // bottom in list order makes each one tappable.
    menu->alignItemsVerticallyWithPadding(20);
    EXPECT_GT(image->getPositionY(), text->getPositionY());
    EXPECT_EQ(stage.tappables(), (std::vector<std::string>{"btn.png", "开始"}));
    EXPECT_TRUE(stage.tapPicture("btn.png"));
    EXPECT_TRUE(stage.tapText("开始"));
    EXPECT_EQ(presses, 11);
    EXPECT_FALSE(stage.tapText("nothing"));
}

TEST_F(MenuTest, MissingPictureGivesAnItemWithoutSizeNotACrash) {
    int presses = 0;
    LogCapture log;
    MenuItemImage* item = MenuItemImage::create("gone.png", "gone_too.png", [&](Ref*) { ++presses; });
    ASSERT_NE(item, nullptr);
    addMenu({item});
    stage.tap(centre);
    // Without a picture the item has no size, and so no area that a touch on its very centre could
    // hit.
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(log.contains("gone.png"));
}
