/*
 * Exercises the quantity chooser that the shop opens for goods paid in diamonds. One fixture
 * reaches it through the shop's buy button and checks stepping, holding, limits, confirming and
 * closing; the other creates it alone on a screen to pass in unusual prices, amounts and goods.
 * Quantity times unit price gives the total, which decides whether the confirm button is enabled,
 * and the diamonds are compared once more when it is tapped.
 */
#include <gtest/gtest.h>

#include "ShopStage.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"

using namespace qoru;

namespace {

// The chooser of goods 60 (10 diamonds a unit) opened from the shop with 25 diamonds.
class Chooser : public ShopStage {
protected:
    void SetUp() override {
        ShopStage::SetUp();
        openShop(0);
        ASSERT_TRUE(buy("玉簪"));
        // Lets the chooser finish opening, so that the taps that follow meet its buttons at their
        // final places.
        stage.advance(0.5f);
        ASSERT_NE(chooser(), nullptr);
    }

    // The picture belongs to a sprite inside the button, so the menu item that can be enabled or
    // disabled is its parent.
    MenuItem* confirmButton() const {
        return dynamic_cast<MenuItem*>(stage.findByPicture("btn_sure_s.png")->getParent());
    }
    Node* sign(const char* frame) const { return stage.findByPicture(frame); }
    void tapSign(const char* frame, int times = 1) {
        for (int i = 0; i < times; ++i)
            stage.tap(Stage::centreOf(sign(frame)));
    }
    // What the chooser shows: quantity, total, and whether it can be confirmed.
    void expectShown(int quantity, const std::string& total, bool enabled) {
        EXPECT_EQ(chooser()->getQuantity(), quantity);
        EXPECT_TRUE(stage.findByText(std::to_string(quantity)) != nullptr) << quantity;
        EXPECT_TRUE(stage.findByText(total) != nullptr) << total;
        EXPECT_EQ(confirmButton()->isEnabled(), enabled);
    }
};

TEST_F(Chooser, ConfirmFollowsTheDiamondsAsTheQuantityChanges) {
    // With 25 diamonds, 1 × 10 and 2 × 10 can be paid but 3 × 10 = 30 cannot, so the button goes
    // off and comes back on.
    expectShown(1, "10", true);
    tapSign("btn_mark_jia.png", 2);
    expectShown(3, "30", false);
    tapSign("btn_mark_jian.png");
    expectShown(2, "20", true);
}

TEST_F(Chooser, HeldPlusStepsAtTheTouchThenFromTheThirdTick) {
    Vec2 plus = Stage::centreOf(sign("btn_mark_jia.png"));
    stage.touchBegan(plus);
    // The touch itself steps from 1 to 2. Ticks of 0.1 s follow, the first two without effect:
    // still 2 at 0.25 s, then 3 at 0.35 s and 4 at 0.45 s.
    EXPECT_EQ(chooser()->getQuantity(), 2);
    stage.advance(0.25f);
    EXPECT_EQ(chooser()->getQuantity(), 2);
    stage.advance(0.1f);
    EXPECT_EQ(chooser()->getQuantity(), 3);
    stage.advance(0.1f);
    EXPECT_EQ(chooser()->getQuantity(), 4);
    stage.touchEnded(plus);
    stage.advance(0.5f);
    EXPECT_EQ(chooser()->getQuantity(), 4);
    // The sign must be back at its normal size after the touch ends.
    EXPECT_EQ(sign("btn_mark_jia.png")->getScale(), 1);
}

TEST_F(Chooser, CancelledHoldStopsRepeating) {
    Vec2 plus = Stage::centreOf(sign("btn_mark_jia.png"));
    stage.touchBegan(plus);
    // A cancelled touch sends no touchEnded, so the repeat has to be stopped here as well;
    // otherwise the quantity would keep climbing past 2 during the next second.
    stage.touchCancelled(plus);
    stage.advance(1);
    EXPECT_EQ(chooser()->getQuantity(), 2);
}

TEST_F(Chooser, QuantityStaysBetweenOneAndAHundred) {
    tapSign("btn_mark_jian.png");
    expectShown(1, "10", true);
    // Enough for 100 × 10 = 1000, so that the limit and not the diamonds stops the count. From 1,
    // 101 steps would reach 102.
    profile().forever.diamond = Value(2000);
    tapSign("btn_mark_jia.png", 101);
    expectShown(100, "1000", true);
}

TEST_F(Chooser, TouchesBesideItsButtonsReachNothingBelow) {
    // The goods row's buy button and the tabs lie under the dimmed screen.
    stage.tap(Vec2(64 + 128 * 3, 960 - 112));
    stage.tap(Vec2(40, 40));
    stage.frames(1);
    EXPECT_EQ(shop()->getTabIndex(), 0);
    EXPECT_EQ(chooser()->getQuantity(), 1);
    // A tap that got through to a buy button would have added a second chooser, which the quantity
    // of the first would not reveal.
    int choosers = 0;
    for (Node* child : shop()->getChildren())
        choosers += dynamic_cast<PopFrameLayer*>(child) ? 1 : 0;
    EXPECT_EQ(choosers, 1);
}

TEST_F(Chooser, ConfirmChecksTheDiamondsAgain) {
    // A payment elsewhere, or a cheat, left fewer diamonds than when the button was enabled.
    profile().forever.diamond = Value(4);
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    stage.frames(1);
    ASSERT_NE(chooser(), nullptr);
    EXPECT_EQ(profile().forever.diamond.asInt(), 4);
    EXPECT_EQ(bagCount(profile(), 60), 0);
    // A refused confirm also refreshes the button, which was still enabled from the earlier 25
    // diamonds.
    EXPECT_FALSE(confirmButton()->isEnabled());
}

TEST_F(Chooser, ConfirmAnnouncesWhileStillOpenThenCloses) {
    std::vector<bool> openWhenAnnounced;
    // The lambda refers to the local vector, so the listener has to be removed before the test
    // returns.
    EventListenerCustom* listener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "ResourcesToModify", [&](EventCustom*) { openWhenAnnounced.push_back(chooser() != nullptr); });
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    EXPECT_EQ(openWhenAnnounced, std::vector<bool>{true});
    EXPECT_EQ(chooser(), nullptr);
    EXPECT_EQ(reopen().forever.diamond.asInt(), 15);
}

TEST_F(Chooser, CancelClosesAtOnceAndTheCrossAfterItsShrink) {
    ASSERT_TRUE(stage.tapPicture("btn_cancel_s.png"));
    // No time passes between the tap and this check. The cross below is different: the chooser is
    // still there after 0.15 s and gone after 0.25 s.
    EXPECT_EQ(chooser(), nullptr);
    ASSERT_TRUE(buy("玉簪"));
    stage.advance(0.5f);
    ASSERT_TRUE(stage.tapPicture("btn_x.png"));
    stage.advance(0.15f);
    EXPECT_NE(chooser(), nullptr);
    stage.advance(0.1f);
    EXPECT_EQ(chooser(), nullptr);
    EXPECT_EQ(profile().forever.diamond.asInt(), 25);
}

// The chooser by itself on a screen, with the shop's sheet that holds its frames.
class ChooserOnScreen : public ShopStage {
protected:
    // No shop is opened here to load the sheet, so the fixture loads it before a chooser looks up
    // its frames.
    void SetUp() override {
        ShopStage::SetUp();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            VeyClass::LocalLanguages("textures/tShop_default.plist"));
    }
};

TEST_F(ChooserOnScreen, NegativeUnitPriceCountsAsItsAbsoluteValue) {
    Layer* screen = showScreen();
    // The arguments are the goods, the amount in one unit and the price of one unit. The sign of
    // the price is dropped, giving 10 for one unit and 20 for two.
    PopFrameLayer* layer = PopFrameLayer::create(Value(60), Value(1), Value(-10));
    ASSERT_NE(layer, nullptr);
    screen->addChild(layer);
    EXPECT_EQ(layer->total(), 10);
    layer->increase();
    EXPECT_EQ(layer->total(), 20);
}

TEST_F(ChooserOnScreen, GoldByFourUnitsOfFiftyGrantsTwoHundredAndShowsThem) {
    Layer* screen = showScreen();
    PopFrameLayer* layer = PopFrameLayer::create(Value(39), Value(50), Value(2));
    screen->addChild(layer, 5);
    stage.advance(0.5f);
    // Three steps from 1 make 4 units: 4 × 50 = 200 gold on top of 1000, and 4 × 2 = 8 diamonds
    // off 25.
    for (int i = 0; i < 3; ++i)
        stage.tap(Stage::centreOf(stage.findByPicture("btn_mark_jia.png")));
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    EXPECT_EQ(profile().forever.gold.asInt(), 1200);
    EXPECT_EQ(profile().forever.diamond.asInt(), 17);
    // The reward window is added to the screen beside the chooser, not inside it, so it does not
    // go away when the chooser closes.
    PopUpLayer* shown = nullptr;
    for (Node* child : screen->getChildren())
        if (auto* popUp = dynamic_cast<PopUpLayer*>(child))
            shown = popUp;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->rewards, GameManager::getRewardValueMap(Value(39), Value(200)));
}

TEST_F(ChooserOnScreen, GoodsMissingFromTheTableStillOpenWithEmptyTexts) {
    Layer* screen = showScreen();
    // Has to exist before create, which is where the missing goods are reported.
    LogCapture capture;
    PopFrameLayer* layer = PopFrameLayer::create(Value(999), Value(1), Value(3));
    ASSERT_NE(layer, nullptr);
    screen->addChild(layer);
    EXPECT_TRUE(capture.contains("goods 999 is not in the goods table"));
}

} // namespace
