/*
 * Tests MaskLayer, which swallows touches meant for the nodes under it, and ItemSprite, which
 * draws a goods icon with its count. The mask tests put a button that counts its clicks on a
 * screen, then add and remove masks at different heights and read the counter after a tap. The
 * icon tests create sprites directly and walk their children, because where the count label hangs
 * in the tree decides whether it is scaled with the icon.
 */
#include <gtest/gtest.h>

#include "UiStage.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/ItemSprite.h"
#include "ui/MaskLayer.h"

using namespace qoru;

namespace {

// A screen with one button at its centre. The clicks counter tells whether a tap at (320, 480) got
// through to the screen.
class MaskOverScreen : public UiStage {
protected:
    void SetUp() override {
        UiStage::SetUp();
        screen = showScreen();
        MenuItem* item = BoMenuItemSpriteScale::itemFromNormalSprite(
            Sprite::createWithSpriteFrameName("main_btn_1.png"), nullptr, nullptr, [this](Ref*) { ++clicks; });
        item->setPosition(320, 480);
        Menu* menu = Menu::create(item, nullptr);
        menu->setPosition(0, 0);
        screen->addChild(menu);
    }
    Layer* screen = nullptr;
    int clicks = 0;
};

// Being on the stage is what makes the mask take touches, so taking it off must free the button
// and adding it again must block it.
TEST_F(MaskOverScreen, MaskMakesTheScreenDeadUntilItIsRemoved) {
    MaskLayer* mask = MaskLayer::create();
    // Keeps the mask alive while it has no parent, so that the same object can be added again. The
    // release at the end balances it.
    mask->retain();
    screen->addChild(mask, 100);
    stage.tap(Vec2(320, 480));
    EXPECT_EQ(clicks, 0);
    mask->removeFromParent();
    stage.tap(Vec2(320, 480));
    EXPECT_EQ(clicks, 1);
    // Back on the stage it takes the touches again, with one listener.
    screen->addChild(mask, 100);
    stage.tap(Vec2(320, 480));
    EXPECT_EQ(clicks, 1);
    // Takes the mask off, on and off again. A listener left behind by one of these rounds would
    // still swallow the next tap and keep the counter at 1.
    mask->removeFromParent();
    screen->addChild(mask, 100);
    mask->removeFromParent();
    stage.tap(Vec2(320, 480));
    EXPECT_EQ(clicks, 2);
    mask->release();
}

// Touches go to the higher node first. The menu at 20 lies above the mask at 10, so it gets the
// tap before the mask can take it.
TEST_F(MaskOverScreen, ButtonsAboveTheMaskStillWork) {
    screen->addChild(MaskLayer::create(), 10);
    int above = 0;
    MenuItem* item = BoMenuItemSpriteScale::itemFromNormalSprite(Sprite::createWithSpriteFrameName("btn_x.png"),
                                                                 nullptr, nullptr, [&](Ref*) { ++above; });
    item->setPosition(100, 100);
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(0, 0);
    screen->addChild(menu, 20);
    stage.tap(Vec2(100, 100));
    EXPECT_EQ(above, 1);
}

// The tap that closes the mask is still swallowed, so the button underneath must not count it.
TEST_F(MaskOverScreen, DismissableMaskGoesOnATap) {
    MaskLayer* mask = MaskLayer::create();
    mask->canDismiss = true;
    screen->addChild(mask, 100);
    stage.tap(Vec2(320, 480));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(mask->getParent(), nullptr);
}

// A requested picture, count and scale, with the end of the path that must really be shown.
struct IconCase {
    const char* path;
    int count;
    float scale;
    const char* shown;
};

class GoodsIcon : public UiStage, public ::testing::WithParamInterface<IconCase> {};

// The icon is the single child of the item, and the count label is a child of the icon. A count of
// 0 gives no label at all.
TEST_P(GoodsIcon, ShowsThePictureWithItsCountInsideTheIcon) {
    const IconCase& c = GetParam();
    ItemSprite* item = ItemSprite::createWithInfo(c.path, c.count, c.scale);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->getChildrenCount(), 1u);
    auto* icon = dynamic_cast<Sprite*>(item->getChildren()[0]);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->getPicturePath().ends_with(c.shown));
    EXPECT_FLOAT_EQ(icon->getScale(), c.scale);
    if (c.count == 0) {
        EXPECT_EQ(icon->getChildrenCount(), 0u);
        return;
    }
    ASSERT_EQ(icon->getChildrenCount(), 1u);
    auto* label = dynamic_cast<LabelAtlas*>(icon->getChildren()[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), ":" + std::to_string(c.count));
    // The label's right middle is pinned to the icon's right edge, so longer counts grow to the
    // left. The position uses the icon's unscaled size because the label lives in the icon's own
    // coordinates.
    EXPECT_EQ(label->getPosition(), Vec2(icon->getContentSize().width, 7));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(1, 0.5f));
    // Inside the icon, the label is drawn at the icon's scale.
    EXPECT_FLOAT_EQ(label->getNodeToWorldTransform().a, c.scale);
}

// icon_9999.jpg stands for a picture that doesn't exist and must fall back to icon_39.jpg. The
// last case sets a scale of 0.5, which the label must inherit from its parent.
INSTANTIATE_TEST_SUITE_P(Icons, GoodsIcon,
                         ::testing::Values(IconCase{"goods/icon_40.jpg", 3, 1, "goods/icon_40.jpg"},
                                           IconCase{"goods/icon_9999.jpg", 12, 1, "goods/icon_39.jpg"},
                                           IconCase{"goods/icon_41.jpg", 0, 1, "goods/icon_41.jpg"},
                                           IconCase{"goods/icon_40.jpg", 5, 0.5f, "goods/icon_40.jpg"}));

class FrameIcon : public UiStage {};

// Unlike createWithInfo, the frame variant puts the label next to the icon, as the item's second
// child, so the icon's scale of 0.5 doesn't shrink it. An unknown frame name gives null instead of
// an empty item, so callers have to check the result.
TEST_F(FrameIcon, PutsItsCountOnTheNodeUnscaled) {
    ItemSprite* item = ItemSprite::createFrameWithInfo("btn_x.png", 4, 0.5f);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->getChildrenCount(), 2u);
    auto* label = dynamic_cast<LabelAtlas*>(item->getChildren()[1]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getPosition(), Vec2(50, 7));
    EXPECT_EQ(ItemSprite::createFrameWithInfo("no_such_frame.png", 1, 1), nullptr);
}

} // namespace
