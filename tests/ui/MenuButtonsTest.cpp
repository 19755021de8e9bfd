/*
 * Tests the menu button that grows while pressed, the menu that lets a scroll list move under its
 * buttons, and the menu of tabs where one is chosen at a time. Fixtures build on each other: the
 * base one makes buttons that count their clicks, and the derived ones place them in a list or a
 * tab row. Tests then send single touch phases or whole drags and compare the counters, the scales
 * and the scroll offset.
 */
#include <gtest/gtest.h>

#include "UiStage.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/BoScrollview.h"
#include "ui/BoScrollviewMenu.h"
#include "ui/ChoseOnlyMenu.h"

using namespace qoru;

namespace {

class MenuButtons : public UiStage {
protected:
    // The callback keeps the address in clicks, so the counter has to outlive every touch sent to
    // the button. A null pressed name makes a button without a pressed image.
    BoMenuItemSpriteScale* button(const char* normal, const char* pressed, int* clicks) {
        return BoMenuItemSpriteScale::itemFromNormalSprite(
            Sprite::createWithSpriteFrameName(normal), pressed ? Sprite::createWithSpriteFrameName(pressed) : nullptr,
            nullptr, [clicks](Ref*) { ++*clicks; });
    }
    // A button at (320, 480) on a plain screen.
    BoMenuItemSpriteScale* buttonOnScreen(int* clicks) {
        Layer* screen = showScreen();
        BoMenuItemSpriteScale* item = button("btn_ok.png", "btn_sure_s.png", clicks);
        item->setPosition(320, 480);
        Menu* menu = Menu::create(item, nullptr);
        menu->setPosition(0, 0);
        screen->addChild(menu);
        return item;
    }
};

// Sends the two touch phases separately to see the state between them. The click comes with the
// release, and 0.1 s is enough for the scale to reach 1.25 and to return to 1.
TEST_F(MenuButtons, PressedButtonGrowsShowsItsPressedImageAndClicksOnRelease) {
    int clicks = 0;
    BoMenuItemSpriteScale* item = buttonOnScreen(&clicks);
    stage.touchBegan(Vec2(320, 480));
    stage.advance(0.1f);
    EXPECT_FLOAT_EQ(item->getScale(), 1.25f);
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    stage.touchEnded(Vec2(320, 480));
    stage.advance(0.1f);
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_EQ(clicks, 1);
}

TEST_F(MenuButtons, DisabledButtonNeitherGrowsNorShowsItsPressedImage) {
    int clicks = 0;
    BoMenuItemSpriteScale* item = buttonOnScreen(&clicks);
    item->setEnabled(false);
    // Calls selected() directly, because a touch on a disabled button might never get that far.
    // The button itself has to refuse, without starting an action.
    item->selected();
    stage.tap(Vec2(320, 480));
    stage.advance(0.1f);
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    EXPECT_FALSE(item->getSelectedImage()->isVisible());
    EXPECT_EQ(item->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(clicks, 0);
}

// The second press comes while the scaling of the first is still running. The button must replace
// the old action, found by its tag, because two of them would pull the scale in different
// directions. Both releases count as clicks.
TEST_F(MenuButtons, QuickPressesRestartTheOneScaleAction) {
    int clicks = 0;
    BoMenuItemSpriteScale* item = buttonOnScreen(&clicks);
    stage.touchBegan(Vec2(320, 480));
    stage.frames(1);
    stage.touchEnded(Vec2(320, 480));
    stage.touchBegan(Vec2(320, 480));
    EXPECT_EQ(item->getNumberOfRunningActions(), 1u);
    EXPECT_NE(item->getActionByTag(BoMenuItemSpriteScale::scaleActionTag), nullptr);
    stage.advance(0.1f);
    EXPECT_FLOAT_EQ(item->getScale(), 1.25f);
    stage.touchEnded(Vec2(320, 480));
    EXPECT_EQ(clicks, 2);
}

// A vertical list of 640 x 1200 in a 640 x 400 window at the bottom of the screen, with one button in it.
class ButtonInList : public MenuButtons {
protected:
    // The content is 800 higher than the window, so its offset can run from -800 to 0. Starting at
    // -400 leaves room to scroll both ways and puts the button, at height 600 in the content, at
    // (320, 200) on the screen, where the tests touch it.
    void SetUp() override {
        MenuButtons::SetUp();
        Layer* screen = showScreen();
        view = BoScrollview::create(Size(640, 400));
        view->setDirection(ScrollView::Direction::VERTICAL);
        view->setContentSize(Size(640, 1200));
        view->setContentOffset(Vec2(0, -400));
        screen->addChild(view);
        item = button("main_btn_1.png", nullptr, &clicks);
        item->setPosition(320, 600);
        BoScrollviewMenu* menu = BoScrollviewMenu::create(item, nullptr);
        menu->setPosition(0, 0);
        view->addChild(menu);
    }

    BoScrollview* view = nullptr;
    BoMenuItemSpriteScale* item = nullptr;
    int clicks = 0;
};

// A sideways finger movement and whether it should still count as a click.
struct Slide {
    float dx;
    bool clicks;
};

class SidewaysSlideOverListButton : public ButtonInList, public ::testing::WithParamInterface<Slide> {};

// Sideways the vertical list stands still, so the measured distance is the finger's own movement.
TEST_P(SidewaysSlideOverListButton, ClicksOnlyBelowFifteenPoints) {
    stage.drag(Vec2(300, 200), Vec2(300 + GetParam().dx, 200));
    EXPECT_EQ(clicks, GetParam().clicks ? 1 : 0);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -400));
}

// The limit is 15 in either direction and doesn't itself click: 14 and -14.9 do, 15 and -30 don't.
INSTANTIATE_TEST_SUITE_P(Distances, SidewaysSlideOverListButton,
                         ::testing::Values(Slide{0, true}, Slide{14, true}, Slide{-14.9f, true}, Slide{15, false},
                                           Slide{-30, false}));

// A movement of 40 along the list is a scroll, not a press. The button that was pressed at the
// start must also return to its normal size, or it would stay enlarged while the list moves.
TEST_F(ButtonInList, DragAlongTheListScrollsItAndClicksNothing) {
    stage.drag(Vec2(320, 200), Vec2(320, 160));
    EXPECT_EQ(clicks, 0);
    EXPECT_LT(view->getContentOffset().y, -400);
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
}

// The touch begins away from the button, so the menu has nothing to press, and it must not keep
// the list from scrolling.
TEST_F(ButtonInList, TouchOutsideTheButtonsStillScrollsTheList) {
    stage.drag(Vec2(60, 350), Vec2(60, 300));
    EXPECT_EQ(clicks, 0);
    EXPECT_LT(view->getContentOffset().y, -400);
}

// Three tabs with centres at x = 100, 300 and 500, each with its own click counter. The counters
// are members, so the addresses held by the callbacks stay valid throughout a test.
class Tabs : public MenuButtons {
protected:
    void SetUp() override {
        MenuButtons::SetUp();
        Layer* screen = showScreen();
        for (int i = 0; i < 3; ++i) {
            tab[i] = button("main_btn_1.png", "main_btn_2.png", &clicks[i]);
            tab[i]->setPosition(100 + 200.0f * static_cast<float>(i), 100);
        }
        menu = ChoseOnlyMenu::create(tab[0], tab[1], tab[2], nullptr);
        menu->setPosition(0, 0);
        screen->addChild(menu);
        // The screen opens on the first tab.
        tab[0]->selected();
        // selected() gives the tab its chosen look and setNowItem records it in the menu. Both are
        // needed, or the menu's choice and what the player sees would differ from the start.
        menu->setNowItem(tab[0]);
    }

    ChoseOnlyMenu* menu = nullptr;
    BoMenuItemSpriteScale* tab[3] = {};
    int clicks[3] = {};
};

// The touch starts on the middle tab, moves to the last one and ends far from the row. The last
// tab touched wins: it alone is selected and activated, and the middle one gets no click although
// the touch began there.
TEST_F(Tabs, SlidingOntoAnotherTabChoosesItAndReleasingAnywhereActivatesIt) {
    stage.touchBegan(Vec2(300, 100));
    stage.touchMoved(Vec2(500, 100));
    stage.touchEnded(Vec2(320, 800));
    EXPECT_EQ(menu->getNowItem(), tab[2]);
    EXPECT_TRUE(tab[2]->isSelected());
    EXPECT_FALSE(tab[1]->isSelected());
    EXPECT_FALSE(tab[0]->isSelected());
    EXPECT_EQ(clicks[2], 1);
    EXPECT_EQ(clicks[1], 0);
}

// Choosing the current tab again isn't ignored: both taps call its callback, and its look stays
// selected.
TEST_F(Tabs, PressingTheChosenTabActivatesItAgain) {
    stage.tap(Vec2(100, 100));
    stage.tap(Vec2(100, 100));
    EXPECT_EQ(clicks[0], 2);
    EXPECT_TRUE(tab[0]->isSelected());
}

// A touch that begins outside the row must not clear the choice, since the menu should not be left
// without a chosen tab.
TEST_F(Tabs, TouchOutsideAllTabsIsRefusedAndTheChoiceKeepsItsLook) {
    stage.tap(Vec2(320, 600));
    EXPECT_EQ(menu->getNowItem(), tab[0]);
    EXPECT_TRUE(tab[0]->isSelected());
    EXPECT_EQ(clicks[0] + clicks[1] + clicks[2], 0);
}

} // namespace
