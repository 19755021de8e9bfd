/*
 * Tests the pop-ups that GameManager and PopUpLayer put over a screen: short text notices, reward
 * displays, confirmation dialogs and prompts about missing resources. The fixture's screen has one
 * button at its centre, so a tap there shows whether a pop-up lets touches through. Notices and
 * rewards are watched by stepping the clock past their lifetime, while dialogs are driven by
 * tapping their pictures. The screen starts with a single child, its menu, so its child count
 * shows whether a pop-up has really been removed and not just hidden.
 */
#include <gtest/gtest.h>

#include "UiStage.h"
#include "leisure/HotSpring.h"
#include "leisure/ShopMainLayer.h"
#include "platform/base/Log.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/PopUpLayer.h"

using namespace qoru;

namespace {

// Builds one reward entry with the keys the displays read, the goods number and the amount.
ValueMap reward(int id, int num) {
    ValueMap map;
    map["rewardId"] = Value(id);
    map["num"] = Value(num);
    return map;
}

// Turns pairs of goods number and amount into the list a reward display takes. A sequence takes a
// list of such lists.
ValueVector rewardList(std::initializer_list<std::pair<int, int>> goods) {
    ValueVector list;
    for (auto [id, num] : goods)
        list.push_back(Value(reward(id, num)));
    return list;
}

class PopUps : public UiStage {
protected:
    // The button sits at (320, 480), where the pop-ups open, so it is covered by them. Its counter
    // stays unchanged as long as a pop-up swallows the taps.
    void SetUp() override {
        UiStage::SetUp();
        screen = showScreen();
        MenuItem* item = BoMenuItemSpriteScale::itemFromNormalSprite(
            Sprite::createWithSpriteFrameName("main_btn_5.png"), nullptr, nullptr, [this](Ref*) { ++belowClicks; });
        item->setPosition(320, 480);
        Menu* menu = Menu::create(item, nullptr);
        menu->setPosition(0, 0);
        screen->addChild(menu);
    }

    // Returns a dialog that is on the screen but still empty. The test has to call one of the init
    // methods to give it a panel and buttons.
    PopUpLayer* dialog() {
        PopUpLayer* popUp = PopUpLayer::createPopUpLayer();
        screen->addChild(popUp, 100);
        return popUp;
    }

    Layer* screen = nullptr;
    int belowClicks = 0;
};

// The notice isn't modal: the button underneath must still work while the text lies over it. The
// strip grows to full size within 0.4 s and is drawn at alertZ.
TEST_F(PopUps, ToastGrowsAtTheCentreAndGoesAfterItsTimeWhileTheScreenStaysUsable) {
    GameManager::shareGameManager()->addALertWithStr(screen, "体力不足");
    stage.advance(0.4f);
    EXPECT_TRUE(stage.showsText("体力不足"));
    Node* strip = stage.findByPicture("point_s.png");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getPosition(), Vec2(320, 480));
    EXPECT_FLOAT_EQ(strip->getScale(), 1.0f);
    EXPECT_EQ(strip->getParent()->getLocalZOrder(), GameManager::alertZ);

    stage.tap(Vec2(320, 480));
    EXPECT_EQ(belowClicks, 1);
    // Now at 2.05 s the notice is still there, and 0.1 s later it must be gone.
    stage.advance(1.65f);
    EXPECT_TRUE(stage.showsText("体力不足"));
    stage.advance(0.1f);
    EXPECT_FALSE(stage.showsText("体力不足"));
    EXPECT_EQ(stage.findByPicture("point_s.png"), nullptr);
}

// An empty text must not stop the notice from timing out, or the strip would stay on the screen
// for good.
TEST_F(PopUps, AToastWithoutTextGoesAfterItsTimeAsWell) {
    GameManager::shareGameManager()->addALertWithStr(screen, "");
    stage.advance(0.4f);
    EXPECT_NE(stage.findByPicture("point_s.png"), nullptr);
    stage.advance(PopUpLayer::toastTime);
    EXPECT_EQ(stage.findByPicture("point_s.png"), nullptr);
    EXPECT_EQ(screen->getChildrenCount(), 1u) << "only the screen's own menu is left";
}

// Three goods stand in a row 128 apart, at x = 262, 390 and 518, drawn at 0.8 of their size, with
// the name 76 below the icon. Goods 501 takes its picture from the clothes folder instead of the
// goods folder.
TEST_F(PopUps, RewardDisplayShowsEachGoodWithItsCountAndTitleAndGoesAfterTwoSeconds) {
    GameManager::shareGameManager()->addAlertwithReward(screen, rewardList({{39, 500}, {40, 5}, {501, 1}}));
    stage.advance(0.6f);
    Node* panel = stage.findByPicture("point_m.png");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPosition(), Vec2(320, 480));
    EXPECT_TRUE(stage.showsText(PopUpLayer::rewardTitle));

    Node* gold = stage.findByPicture("goods/icon_39.jpg");
    Node* stamina = stage.findByPicture("goods/icon_40.jpg");
    Node* cloth = stage.findByPicture("reloadingLayer/clothicon_501.png");
    // All three are checked together because the lines below use the pointers without asking
    // again.
    ASSERT_TRUE(gold && stamina && cloth);
    EXPECT_EQ(gold->getPosition(), Vec2(262, 192));
    EXPECT_EQ(stamina->getPosition(), Vec2(390, 192));
    EXPECT_EQ(cloth->getPosition(), Vec2(518, 192));
    EXPECT_FLOAT_EQ(gold->getScale(), 0.8f);
    auto* count = dynamic_cast<LabelAtlas*>(gold->getChildren().at(0));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), ":500");
    // The position is in the icon's own coordinates, before its scale of 0.8. The right middle is
    // the anchor, so a longer amount extends to the left.
    EXPECT_EQ(count->getPosition(), Vec2(100, 10));
    EXPECT_EQ(count->getAnchorPoint(), Vec2(1, 0.5f));
    auto* title = dynamic_cast<Label*>(stage.findByText("金币"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getPosition(), Vec2(262, 116));
    EXPECT_TRUE(stage.showsText("体力"));

    // Reaches 1.95 s, just before the display's two seconds are over. The next step passes them.
    stage.advance(1.35f);
    EXPECT_NE(stage.findByPicture("point_m.png"), nullptr);
    stage.advance(0.1f);
    EXPECT_EQ(stage.findByPicture("point_m.png"), nullptr);
    EXPECT_EQ(screen->getChildrenCount(), 1u);
}

// Goods 777 has neither a picture nor a table entry. Both gaps are logged, and the panel must
// still open and close on time, so one bad reward can't block the screen.
TEST_F(PopUps, RewardOfUnknownGoodsShowsNoIconOrNameInsteadOfFailing) {
    LogCapture logs;
    GameManager::shareGameManager()->addAlertwithReward(screen, rewardList({{777, 2}}));
    stage.advance(0.6f);
    EXPECT_NE(stage.findByPicture("point_m.png"), nullptr);
    EXPECT_TRUE(logs.contains("no icon for goods 777"));
    EXPECT_TRUE(logs.contains("goods 777 is not in the goods table"));
    stage.advance(1.5f);
    EXPECT_EQ(stage.findByPicture("point_m.png"), nullptr);
}

// The displays start at 0, 2 and 4 s, so the checks at 0.5, 2.5 and 4.5 s each see one of them. At
// 6.1 s the last has ended as well.
TEST_F(PopUps, SequenceShowsOneDisplayEveryTwoSecondsAndGoesWithTheLast) {
    ValueVector groups{Value(rewardList({{39, 1}})), Value(rewardList({{40, 2}})), Value(rewardList({{41, 3}}))};
    GameManager::shareGameManager()->addAlertwithRewardArray(screen, groups);
    stage.advance(0.5f);
    EXPECT_NE(stage.findByPicture("goods/icon_39.jpg"), nullptr);
    EXPECT_EQ(stage.findByPicture("goods/icon_40.jpg"), nullptr);
    stage.advance(2.0f);
    EXPECT_EQ(stage.findByPicture("goods/icon_39.jpg"), nullptr);
    EXPECT_NE(stage.findByPicture("goods/icon_40.jpg"), nullptr);
    stage.advance(2.0f);
    EXPECT_NE(stage.findByPicture("goods/icon_41.jpg"), nullptr);
    // The menu and one pop-up: the earlier displays must not pile up as extra children.
    EXPECT_EQ(screen->getChildrenCount(), 2u);
    stage.advance(1.6f);
    EXPECT_EQ(screen->getChildrenCount(), 1u);
}

// With a single list there is nothing to wait for, so it must end after two seconds like an
// ordinary reward display. It is still there at 1.95 s and gone at 2.05 s.
TEST_F(PopUps, SequenceOfOneListIsASingleDisplay) {
    GameManager::shareGameManager()->addAlertwithRewardArray(screen, ValueVector{Value(rewardList({{39, 1}}))});
    stage.advance(1.95f);
    EXPECT_EQ(screen->getChildrenCount(), 2u);
    stage.advance(0.1f);
    EXPECT_EQ(screen->getChildrenCount(), 1u);
}

// The dialog swallows taps both on its panel and outside it, and a tap outside doesn't close it.
// Confirming calls the callback and leaves the dialog open, so the caller has to close it.
// Cancelling closes it without calling back.
TEST_F(PopUps, PictureConfirmationIsModalCancelClosesAndConfirmOnlyCallsBack) {
    int confirmed = 0;
    PopUpLayer* popUp = dialog();
    popUp->initTipsLayer("tip_picture.png", "btn_ok.png", [&](Ref*) { ++confirmed; });
    stage.advance(0.5f);
    EXPECT_NE(stage.findByPicture("tip_picture.png"), nullptr);
    EXPECT_NE(stage.findByPicture("pop_1.png"), nullptr);

    // The button below sits under the panel; the screen's corner lies outside it.
    stage.tap(Vec2(320, 480));
    stage.tap(Vec2(20, 20));
    EXPECT_EQ(belowClicks, 0);
    EXPECT_NE(stage.findByPicture("pop_1.png"), nullptr);

    ASSERT_TRUE(stage.tapPicture("btn_ok.png"));
    stage.advance(1.0f);
    EXPECT_EQ(confirmed, 1);
    EXPECT_NE(stage.findByPicture("pop_1.png"), nullptr);

    ASSERT_TRUE(stage.tapPicture("btn_cancel_s.png"));
    EXPECT_TRUE(played(PopUpLayer::clickEffect));
    // The panel takes a moment to shrink: it is still present after 0.15 s and gone after 0.25 s.
    // The button behind must work again from then on.
    stage.advance(0.15f);
    EXPECT_NE(stage.findByPicture("pop_1.png"), nullptr);
    stage.advance(0.1f);
    EXPECT_EQ(stage.findByPicture("pop_1.png"), nullptr);
    stage.tap(Vec2(320, 480));
    EXPECT_EQ(belowClicks, 1);
}

// While the panel shrinks its buttons can still be hit. A second cancel must not start another
// close, confirming must no longer call back, and the layer has to go on blocking the screen until
// it is gone.
TEST_F(PopUps, TapsWhileADialogClosesReachNeitherItNorTheScreenBehind) {
    int confirmed = 0;
    PopUpLayer* popUp = dialog();
    popUp->initTipsLayer("tip_picture.png", "btn_ok.png", [&](Ref*) { ++confirmed; });
    stage.advance(0.5f);
    SimpleAudioEngine::getInstance()->reset();
    ASSERT_TRUE(stage.tapPicture("btn_cancel_s.png"));
    stage.frames(3);
    ASSERT_TRUE(stage.tapPicture("btn_ok.png")) << "the panel is still shrinking";
    stage.tapPicture("btn_cancel_s.png");
    stage.tap(Vec2(320, 480));
    stage.advance(0.3f);
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(belowClicks, 0);
    // Comparing the whole list catches a second click sound as well as a missing one.
    EXPECT_EQ(soundNumbers("playEffect"), std::vector<int>{PopUpLayer::clickEffect}) << "one click, one close";
    EXPECT_EQ(stage.findByPicture("pop_1.png"), nullptr);
}

// This form of the dialog takes a text instead of a picture and has no cancel button. Confirming
// again leaves the panel open, so here the callback is the way out of it.
TEST_F(PopUps, TextConfirmationHasOnlyItsConfirmButton) {
    int confirmed = 0;
    PopUpLayer* popUp = dialog();
    popUp->initTipsLayer1("确定要离开吗？", [&](Ref*) { ++confirmed; });
    stage.advance(0.5f);
    auto* text = dynamic_cast<Label*>(stage.findByText("确定要离开吗？"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getDimensions(), Size(460, 200));
    EXPECT_EQ(text->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(stage.findByPicture("btn_cancel_s.png"), nullptr);
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    stage.advance(1.0f);
    EXPECT_EQ(confirmed, 1);
    EXPECT_NE(stage.findByPicture("pop_1.png"), nullptr);
}

// The panel grows from 0 to 1.1, swings back to 0.9 and settles at 1. It is sampled after each
// frame to find both turning points.
TEST_F(PopUps, DialogPanelPopsInWithOvershoot) {
    dialog()->initTipsLayer1("x", [](Ref*) {});
    Node* panel = stage.collect([](Node* node) { return node->getTag() == PopUpLayer::panelTag; }).back();
    EXPECT_FLOAT_EQ(panel->getScale(), 0.0f);
    float highest = 0, lowest = 2;
    for (int frame = 0; frame < 30; ++frame) {
        stage.frames(1);
        highest = std::max(highest, panel->getScale());
        // The low point counts only after the scale has passed 1.05. Otherwise the small values at
        // the start, near 0, would be taken for the swing back.
        if (highest > 1.05f)
            lowest = std::min(lowest, panel->getScale());
    }
    EXPECT_NEAR(highest, 1.1f, 0.01f);
    EXPECT_NEAR(lowest, 0.9f, 0.01f);
    EXPECT_FLOAT_EQ(panel->getScale(), 1.0f);
}

// One kind of prompt: the buttons it must have, the one to press, and the scene and shop page it
// leads to. A null press ends the test after the button check, and scene is null in that case too.
// A shopPage of -1 means that no page is checked.
struct NoItemCase {
    int kind;
    std::vector<std::string> pictures;
    const char* press;
    const char* scene;
    int shopPage;
};

class NotEnoughPrompt : public PopUps, public ::testing::WithParamInterface<NoItemCase> {};

TEST_P(NotEnoughPrompt, LeadsAtOnceToItsScreen) {
    const NoItemCase& c = GetParam();
    GameManager::shareGameManager()->addNoItemTipsLayer(screen, c.kind);
    stage.advance(0.5f);
    std::string picture = "w_lessItem" + std::to_string(c.kind) + ".png";
    EXPECT_NE(stage.findByPicture(picture), nullptr);
    // Looks for all three possible buttons, so a button that doesn't belong to the kind fails the
    // test just as a missing one does.
    for (std::string button : {"btn_x.png", "btn_shop.png", "btn_spring.png"}) {
        bool expected = std::find(c.pictures.begin(), c.pictures.end(), button) != c.pictures.end();
        EXPECT_EQ(stage.findByPicture(button) != nullptr, expected) << button;
    }
    if (!c.press)
        return;
    ASSERT_TRUE(stage.tapPicture(c.press));
    EXPECT_TRUE(played(PopUpLayer::clickEffect));
    // One frame must be enough to change the scene: the prompt doesn't play its closing animation
    // first.
    stage.frames(1);
    ASSERT_EQ(running()->getName(), c.scene);
    if (c.shopPage >= 0) {
        auto* shop = dynamic_cast<ShopMainLayer*>(running()->getChildByName("ShopMainLayer"));
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->getPage(), c.shopPage);
    }
}

// Kind 2 appears twice because it offers two ways out, the hot spring and the shop. Kind 5 has
// nothing but a close button, so there is no screen to lead to.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NotEnoughPrompt,
    ::testing::Values(NoItemCase{0, {"btn_x.png", "btn_shop.png"}, "btn_shop.png", "ShopMainLayer", 1},
                      NoItemCase{1, {"btn_x.png", "btn_shop.png"}, "btn_shop.png", "ShopMainLayer", 2},
                      NoItemCase{2, {"btn_x.png", "btn_shop.png", "btn_spring.png"}, "btn_spring.png", "HotSpring", -1},
                      NoItemCase{
                          2, {"btn_x.png", "btn_shop.png", "btn_spring.png"}, "btn_shop.png", "ShopMainLayer", 0},
                      NoItemCase{5, {"btn_x.png"}, nullptr, nullptr, -1}));

// Uses kind 5, where closing is the one choice. After 0.25 s the layer itself must have left the
// screen, not just its panel.
TEST_F(PopUps, NotEnoughPromptClosesWithItsCloseButton) {
    GameManager::shareGameManager()->addNoItemTipsLayer(screen, 5);
    stage.advance(0.5f);
    ASSERT_TRUE(stage.tapPicture("btn_x.png"));
    stage.advance(0.25f);
    EXPECT_EQ(stage.findByPicture("pop_1.png"), nullptr);
    EXPECT_EQ(screen->getChildrenCount(), 1u);
}

} // namespace
