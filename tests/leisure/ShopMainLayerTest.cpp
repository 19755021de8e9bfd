/*
 * Plays through the shop screen from opening to saved purchase: which rows each tab lists, how
 * they slide in, how tall the table is, and what buying does. Goods and gold go through the
 * chooser and cost diamonds at once, while diamond packs and gift bags ask the Java side and grant
 * only when the payment is answered. Custom events then tell the shop to redraw, in the case of
 * gift bags after a delay of half a second, and several tests change tabs or free data within it.
 * Switches, profile and table are set before the shop opens, since it reads them while building
 * its rows.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ShopStage.h"
#include "core/GameEntries.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/LabelAtlas.h"
#include "ui/GoldLayer.h"

using namespace qoru;

namespace {

class Shop : public ShopStage {
protected:
    // Gives null when the shop has no bar; the tests read its labels directly and so rely on
    // finding one.
    GoldLayer* resourceBar() const {
        for (Node* child : shop()->getChildren())
            if (auto* bar = dynamic_cast<GoldLayer*>(child))
                return bar;
        return nullptr;
    }
    // The price digits of the row.
    static std::string priceOf(Node* frame) {
        // Takes the first digit label among the direct children, and an empty string when the row
        // has none, which then fails the comparison instead of crashing.
        for (Node* child : frame->getChildren())
            if (auto* digits = dynamic_cast<LabelAtlas*>(child))
                return digits->getString();
        return "";
    }
    // Only the pointer is passed on, and the listeners run before this returns. The caller keeps
    // ownership of the data.
    void post(const char* name, void* data = nullptr) {
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, data);
    }
};

struct TabCase {
    const char* name;
    int tab;
    // Titles and prices are matched by index, so both lists need the same length and the order of
    // the table.
    std::vector<std::string> titles;
    std::vector<std::string> prices;
    const char* currencyMark;
};

class TabRows : public Shop, public testing::WithParamInterface<TabCase> {};

TEST_P(TabRows, OpensOnTheTabWithItsRowsInTableOrder) {
    const TabCase& c = GetParam();
    openShop(c.tab);
    EXPECT_EQ(manager()->getsceneTag(), 5);
    // Exactly one of these four tabs may be selected; the fifth, the offer tab, has tests of its
    // own.
    for (int tab = 0; tab < 4; ++tab)
        EXPECT_EQ(tabButton(tab)->isSelected(), tab == c.tab) << tab;
    EXPECT_EQ(rowTitles(), c.titles);
    for (size_t i = 0; i < c.titles.size(); ++i) {
        Node* frame = rowWithTitle(c.titles[i]);
        ASSERT_NE(frame, nullptr) << c.titles[i];
        EXPECT_EQ(priceOf(frame), c.prices[i]);
        EXPECT_TRUE(hasFrame(frame, c.currencyMark));
        // The row's resting place within its cell, the same for all rows. openShop has let the
        // slide-in end by now.
        EXPECT_EQ(frame->getPosition(), Vec2(320, 68));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ShopTable, TabRows,
    testing::Values(TabCase{"goods", 0, {"玉簪", "小经验书"}, {"10", "5"}, "mark_jingshi_s.png"},
                    TabCase{"gold", 1, {"一袋金币", "一箱金币"}, {"10", "45"}, "mark_jingshi_s.png"},
                    TabCase{"diamonds", 2, {"10元宝", "35元宝"}, {"1", "3"}, "mark_shop_dollar.png"},
                    TabCase{
                        "giftBags", 3, {"新手礼包", "福袋礼包", "华服礼包"}, {"1", "6", "6"}, "mark_shop_dollar.png"}),
    [](const testing::TestParamInfo<TabCase>& info) { return std::string(info.param.name); });

TEST_F(Shop, DiamondPackDescriptionKeepsOneLinePerSeparatorEmptyOnesIncluded) {
    openShop(2);
    Node* frame = rowWithTitle("10元宝");
    ASSERT_NE(frame, nullptr);
    std::vector<std::pair<std::string, float>> lines;
    // The description lines are told from the row's other labels by their x of 140.
    for (Node* child : frame->getChildren())
        if (auto* label = dynamic_cast<Label*>(child); label && label->getPosition().x == 140)
            lines.emplace_back(label->getString(), label->getPosition().y);
    // Lines are 35 points apart, at 75, 40 and 5. The empty one keeps its place, so the third does
    // not move up.
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, float>>{{"获得10元宝", 75}, {"", 40}, {"首充三倍", 5}}));
}

TEST_F(Shop, TappingTheShownTabOnlyClicks) {
    openShop(3);
    std::vector<Node*> before = rowFrames();
    // Forgets the sounds made while opening, so that the list below holds the tap's click alone.
    SimpleAudioEngine::getInstance()->reset();
    tapTab(3);
    EXPECT_EQ(effects(), std::vector<int>{18});
    // Comparing the node pointers shows that the rows were left standing; a rebuild would give the
    // same titles on new nodes.
    EXPECT_EQ(rowFrames(), before);
    EXPECT_TRUE(tabButton(3)->isSelected());
}

TEST_F(Shop, AnotherTabShowsItsRowsInPlace) {
    openShop(0);
    tapTab(1);
    EXPECT_EQ(shop()->getTabIndex(), 1);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"一袋金币", "一箱金币"}));
    for (Node* frame : rowFrames())
        EXPECT_EQ(frame->getPosition(), Vec2(320, 68));
    EXPECT_TRUE(tabButton(1)->isSelected());
    EXPECT_FALSE(tabButton(0)->isSelected());
}

TEST_F(Shop, RowsOfTheOpeningSlideInFromTheLeftTheLowerOnesFartherAndLater) {
    // Runs the scene directly instead of through openShop, which would return only after the rows
    // have come to rest.
    stage.run(ShopMainLayer::createScene(3));
    std::vector<float> startX;
    for (const char* title : {"新手礼包", "福袋礼包", "华服礼包"})
        startX.push_back(rowWithTitle(title)->getPosition().x);
    // One frame has passed: about 1/60 s of each slide.
    EXPECT_LT(startX[0], -640 * 1.15f + 200);
    EXPECT_LT(startX[1], startX[0]);
    EXPECT_LT(startX[2], startX[1]);
    // The top row takes 0.33 s, the third 0.39 s.
    stage.advance(0.34f);
    EXPECT_EQ(rowWithTitle("新手礼包")->getPosition(), Vec2(320, 68));
    EXPECT_NE(rowWithTitle("华服礼包")->getPosition(), Vec2(320, 68));
    stage.advance(0.06f);
    EXPECT_EQ(rowWithTitle("华服礼包")->getPosition(), Vec2(320, 68));
}

struct WindowCase {
    float height;
    float tableHeight;
};

class TableHeight : public ShopStage, public testing::WithParamInterface<WindowCase> {};

TEST_P(TableHeight, GrowsOnTallWindows) {
    // A second stage with a window of its own height and the same 640 × 960 design size. The
    // origin point kept from the fixture's window has to be forgotten before the scene is created,
    // or the layout would be measured from the old one.
    Stage tall(Size(640, GetParam().height), Size(640, 960));
    VeyClass::shared()->forgetOriginPoint();
    tall.run(ShopMainLayer::createScene(0));
    auto* layer = dynamic_cast<ShopMainLayer*>(tall.scene()->getChildByName("ShopMainLayer"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTableView()->getViewSize(), Size(640, GetParam().tableHeight));
    // The table hangs 168 points below the top of the window: y is 792 at a height of 960 and 968
    // at 1136.
    EXPECT_EQ(layer->getTableView()->getPosition(), Vec2(320, GetParam().height - 168));
}

// The last two cases sit on either side of the step: 1135 still gives 672 and 1136 gives 760.
INSTANTIATE_TEST_SUITE_P(Windows, TableHeight,
                         testing::Values(WindowCase{960, 672}, WindowCase{1135, 672}, WindowCase{1136, 760}));

TEST_F(Shop, OfferTabIsNeitherShownNorTouchableWhenTheJavaSideSaysNo) {
    // Has to be set before the shop opens, because the tab's visibility is decided then.
    JavaHost::shared().set("c2d_canShowFestivalPromotion", "false");
    openShop(0);
    EXPECT_FALSE(tabButton(4)->isVisible());
    EXPECT_FALSE(tabButton(4)->isEnabled());
    // The tabs are 128 wide, so the fifth has its centre at 64 + 128 × 4 = 576. The tap goes to
    // that point directly because the button there is hidden.
    stage.tap(Vec2(64 + 128 * 4, 960 - 112));
    stage.frames(1);
    EXPECT_EQ(shop()->getTabIndex(), 0);
    // The refusal must not block the tabs that are shown.
    tapTab(3);
    EXPECT_EQ(shop()->getTabIndex(), 3);
}

TEST_F(Shop, GiftBagsBoughtBeforeAreNotListedWhetherStoredAsTextOrNumber) {
    // 15 and 16 are the first and third gift bag, one stored as text and one as a number. Both
    // must be recognised, which leaves only the second.
    profile().forever.IAPValueVector = ValueVector{Value("15"), Value(16)};
    openShop(3);
    EXPECT_EQ(rowTitles(), std::vector<std::string>{"福袋礼包"});
}

TEST_F(Shop, GiftBagPaymentGrantsThroughTheJavaSideAndTheRowGoesHalfASecondLater) {
    openShop(3);
    int diamonds = profile().forever.diamond.asInt();
    ASSERT_TRUE(buy("新手礼包"));
    EXPECT_EQ(JavaHost::shared().pendingPayments(), std::vector<int>{15});
    // Asking for the payment grants nothing; the diamonds come with the answer.
    EXPECT_EQ(profile().forever.diamond.asInt(), diamonds);

    answerPayment(true);
    EXPECT_EQ(profile().forever.diamond.asInt(), diamonds + 20);
    EXPECT_EQ(resourceBar()->diamondLabel->getString(), std::to_string(diamonds + 20));
    // The bar changes with the answer but the row waits: it is still listed after 0.45 s and gone
    // after 0.55 s.
    stage.advance(0.45f);
    EXPECT_NE(rowWithTitle("新手礼包"), nullptr);
    stage.advance(0.1f);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"福袋礼包", "华服礼包"}));
    EXPECT_EQ(reopen().forever.diamond.asInt(), diamonds + 20);
}

TEST_F(Shop, FailedPaymentChangesNothing) {
    openShop(3);
    ASSERT_TRUE(buy("福袋礼包"));
    int gold = profile().forever.gold.asInt();
    answerPayment(false);
    // Longer than the half-second delay, so a redraw wrongly started by the failure would have
    // happened by now.
    stage.advance(1);
    EXPECT_EQ(profile().forever.gold.asInt(), gold);
    EXPECT_TRUE(profile().forever.IAPValueVector.empty());
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"新手礼包", "福袋礼包", "华服礼包"}));
    EXPECT_EQ(resourceBar()->goldLabel->getString(), std::to_string(gold));
}

struct BadgeCase {
    bool bonusSwitch;
    bool alreadyPaid;
    bool badge;
};

class FirstPurchaseBadge : public Shop, public testing::WithParamInterface<BadgeCase> {};

TEST_P(FirstPurchaseBadge, ShowsWhileTheBonusIsOfferedAndNotYetPaid) {
    // The Java side answers in text, hence "true" and "false" instead of a bool.
    JavaHost::shared().set("c2d_canGetDailReward", GetParam().bonusSwitch ? "true" : "false");
    if (GetParam().alreadyPaid)
        profile().forever.BuyDiamondIDVec = ValueVector{Value("1")};
    openShop(2);
    Node* frame = rowWithTitle("10元宝");
    EXPECT_EQ(hasFrame(frame, "iap3x_1.png"), GetParam().badge);
    EXPECT_EQ(hasFrame(frame, "iap3x_2.png"), GetParam().badge);
    // This pack is unpaid in all four cases, so its badge follows the switch alone and shows that
    // a paid pack hides only its own.
    EXPECT_EQ(hasFrame(rowWithTitle("35元宝"), "iap3x_1.png"), GetParam().bonusSwitch);
}

INSTANTIATE_TEST_SUITE_P(Switches, FirstPurchaseBadge,
                         testing::Values(BadgeCase{true, false, true}, BadgeCase{true, true, false},
                                         BadgeCase{false, false, false}, BadgeCase{false, true, false}));

TEST_F(Shop, FirstDiamondPackPaysThreeTimesAndItsBadgeGoes) {
    JavaHost::shared().set("c2d_canGetDailReward", "true");
    openShop(2);
    ASSERT_TRUE(buy("10元宝"));
    EXPECT_EQ(JavaHost::shared().pendingPayments(), std::vector<int>{1});
    answerPayment(true);
    // The pack's 10 diamonds count three times on the first purchase: 25 + 3 × 10 = 55.
    EXPECT_EQ(profile().forever.diamond.asInt(), 25 + 30);
    EXPECT_EQ(resourceBar()->diamondLabel->getString(), "55");
    EXPECT_FALSE(hasFrame(rowWithTitle("10元宝"), "iap3x_1.png"));
    EXPECT_TRUE(hasFrame(rowWithTitle("35元宝"), "iap3x_1.png"));
}

TEST_F(Shop, TabChangedDuringTheRedrawDelayKeepsItsOwnRows) {
    openShop(3);
    ASSERT_TRUE(buy("新手礼包"));
    answerPayment(true);
    // The tab changes before the half second is over, so the pending redraw fires while the goods
    // show. It must not put gift bags in their place.
    tapTab(0);
    stage.advance(0.6f);
    EXPECT_EQ(shop()->getTabIndex(), 0);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"玉簪", "小经验书"}));
    // The bought bag is missing on return, because the list is made afresh from the profile when
    // the tab opens.
    tapTab(3);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"福袋礼包", "华服礼包"}));
}

// Payments reported while another tab shows leave that tab's rows alone.
struct ReportCase {
    const char* event;
    int shownTab;
    std::vector<std::string> titles;
};

class LateReport : public Shop, public testing::WithParamInterface<ReportCase> {};

TEST_P(LateReport, LeavesTheShownTabAlone) {
    const ReportCase& c = GetParam();
    openShop(c.shownTab);
    // The listeners get a pointer to this local, which stays valid through the wait below.
    int product = 15;
    post(c.event, &product);
    stage.advance(0.6f);
    EXPECT_EQ(shop()->getTabIndex(), c.shownTab);
    EXPECT_EQ(rowTitles(), c.titles);
}

INSTANTIATE_TEST_SUITE_P(Events, LateReport,
                         testing::Values(ReportCase{"buyGiftBagSuccess", 0, {"玉簪", "小经验书"}},
                                         ReportCase{"buyGiftBagSuccess", 2, {"10元宝", "35元宝"}},
                                         ReportCase{"firstBuyDiamond", 3, {"新手礼包", "福袋礼包", "华服礼包"}},
                                         ReportCase{"firstBuyDiamond", 1, {"一袋金币", "一箱金币"}}));

TEST_F(Shop, GiftBagReportOutlivesItsPayload) {
    openShop(3);
    // 11 is the second gift bag. Marking it as bought by hand stands for the grant that comes
    // before the report.
    profile().forever.IAPValueVector = ValueVector{Value(11)};
    auto product = std::make_unique<int>(11);
    post("buyGiftBagSuccess", product.get());
    // Frees the number before the delayed redraw runs. The shop must have copied it while the
    // event was being sent, or it would read freed memory here.
    product.reset();
    stage.advance(0.6f);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"新手礼包", "华服礼包"}));
}

TEST_F(Shop, GoneShopLeavesOtherListenersOfItsEvents) {
    int heard = 0;
    // The counter is captured by reference, so the listener is removed before the test ends.
    EventListenerCustom* listener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "buyGiftBagSuccess", [&heard](EventCustom*) { ++heard; });
    openShop(3);
    // Another screen replaces the shop, and the two frames let the old scene go together with its
    // listeners.
    showScreen();
    stage.frames(2);
    int product = 15;
    post("buyGiftBagSuccess", &product);
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    // Exactly one call: a shop that removed listeners by event name would have taken this one
    // along and left 0.
    EXPECT_EQ(heard, 1);
}

TEST_F(Shop, GoodsBoughtWithEnoughDiamondsReachTheBagTheBarAndTheSave) {
    openShop(0);
    ASSERT_TRUE(buy("玉簪"));
    ASSERT_NE(chooser(), nullptr);
    EXPECT_EQ(chooser()->getLocalZOrder(), 5);
    stage.advance(0.5f);
    // One step makes two units, so 2 × 10 of the 25 diamonds go and 5 remain.
    ASSERT_TRUE(stage.tapPicture("btn_mark_jia.png"));
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    stage.frames(1);
    EXPECT_EQ(chooser(), nullptr);
    EXPECT_EQ(profile().forever.diamond.asInt(), 5);
    EXPECT_EQ(bagCount(profile(), 60), 1 + 1);
    EXPECT_EQ(resourceBar()->diamondLabel->getString(), "5");
    // Reads the profile again from storage, so the purchase must have been saved and not just
    // changed in memory.
    Player& saved = reopen();
    EXPECT_EQ(saved.forever.diamond.asInt(), 5);
    EXPECT_EQ(bagCount(saved, 60), 2);
}

TEST_F(Shop, GoodsBeyondTheDiamondsCannotBeConfirmed) {
    // One diamond short of a single unit, the smallest quantity the chooser allows.
    profile().forever.diamond = Value(9);
    openShop(0);
    ASSERT_TRUE(buy("玉簪"));
    stage.advance(0.5f);
    // The result is not checked, since the button is disabled and the tap is expected to do
    // nothing.
    stage.tapPicture("btn_sure_s.png");
    stage.frames(1);
    ASSERT_NE(chooser(), nullptr);
    EXPECT_EQ(profile().forever.diamond.asInt(), 9);
    EXPECT_EQ(bagCount(profile(), 60), 0);
}

TEST_F(Shop, GoldRowOpensTheChooserForItsAmountAndPrice) {
    openShop(1);
    ASSERT_TRUE(buy("一袋金币"));
    stage.advance(0.5f);
    ASSERT_NE(chooser(), nullptr);
    EXPECT_TRUE(stage.showsText("×1000"));
    // The amount of 1000 belongs to one unit and the price of 10 to the same unit, so confirming
    // without a step adds 1000 gold to 1000 and takes 10 of 25 diamonds.
    EXPECT_EQ(chooser()->total(), 10);
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    EXPECT_EQ(profile().forever.gold.asInt(), 2000);
    EXPECT_EQ(profile().forever.diamond.asInt(), 15);
}

TEST_F(Shop, PaymentTabsOnlyAskTheJavaSide) {
    openShop(2);
    int diamonds = profile().forever.diamond.asInt();
    ASSERT_TRUE(buy("35元宝"));
    tapTab(3);
    ASSERT_TRUE(buy("华服礼包"));
    // Both requests stay pending in the order they were made, each under its product number, and
    // no diamonds move until they are answered.
    EXPECT_EQ(JavaHost::shared().pendingPayments(), (std::vector<int>{2, 16}));
    EXPECT_EQ(profile().forever.diamond.asInt(), diamonds);
    EXPECT_EQ(JavaHost::shared().callCount("c2d_iapTimeControl"), 1);
}

struct EntryCase {
    std::vector<std::string> arguments;
    bool opens;
    // Only looked at when the shop opens; the refused cases fill it with 0.
    int tab;
};

class ShopEntry : public ShopStage, public testing::WithParamInterface<EntryCase> {};

TEST_P(ShopEntry, OpensTheShopOnThePage) {
    // The entries have to be registered before open can find "shop", and a screen must be running
    // for the shop to replace.
    registerLeisureEntries();
    showScreen();
    std::string reason = EntryRegistry::shared().open("shop", GetParam().arguments);
    stage.frames(1);
    // An empty reason means that the entry opened; a refusal says why.
    EXPECT_EQ(reason.empty(), GetParam().opens) << reason;
    if (GetParam().opens) {
        ASSERT_NE(shop(), nullptr);
        EXPECT_EQ(shop()->getTabIndex(), GetParam().tab);
    } else {
        EXPECT_EQ(shop(), nullptr);
    }
}

// No argument means the first page, and 2 and 4 are taken as they are. Refused are 5 and −1 as out
// of range, "two" as not a number, and a second argument as one too many.
INSTANTIATE_TEST_SUITE_P(Arguments, ShopEntry,
                         testing::Values(EntryCase{{}, true, 0}, EntryCase{{"2"}, true, 2}, EntryCase{{"4"}, true, 4},
                                         EntryCase{{"5"}, false, 0}, EntryCase{{"-1"}, false, 0},
                                         EntryCase{{"two"}, false, 0}, EntryCase{{"1", "2"}, false, 0}));

TEST_F(Shop, DamagedTableLeavesOutWhatItCannotSell) {
    // A copy, so the other tests keep the intact table. The lengths 29 and 14 below are those of
    // the searched texts and must change with them; if a text is not found, replace throws
    // std::out_of_range.
    std::string table = shopTable;
    // Goods 999 have no row and so no price; the gift bags' list is gone.
    table.replace(table.find("<integer>70</integer></array>"), 29,
                  "<integer>70</integer><integer>999</integer></array>");
    table.replace(table.find("<key>IAP</key>"), 14, "<key>packs</key>");
    // Takes the place of the table file, and so has to be written before the shop opens and reads
    // it.
    pictures.write("zh-cn/data/shop_android.plist", table);
    LogCapture capture;
    openShop(0);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"玉簪", "小经验书"}));
    EXPECT_TRUE(capture.contains("goods 999 is not in the goods table"));
    EXPECT_TRUE(capture.contains("no list \"IAP\""));
    // The tab of the missing list opens empty, while the gold tab after it still has all its rows:
    // damage to one list stays with that list.
    tapTab(3);
    EXPECT_TRUE(rowFrames().empty());
    tapTab(1);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"一袋金币", "一箱金币"}));
}

TEST_F(ShopStage, EntryOpensTheShopOnTheSavedStory) {
    profile().player.rewardSpecialMap = ValueMap{{"70", Value(ValueMap{{"rewardId", Value(70)},
                                                                       {"rewardNum", Value(1)},
                                                                       {"coinId", Value(39)},
                                                                       {"coinNum", Value(10)},
                                                                       {"getted", Value(1)},
                                                                       {"zhekou", Value(30)}})}};
    // Stamps the offers with today's time, so that the stored list is kept instead of being
    // replaced by a new one.
    profile().player.rewardSpecialPriceTime = Value(static_cast<int>(VeyClass::getTodayTime()));
    profile().saveProfile();
    // A new process: the account is read at once, the story only when the game goes on.
    GameManager::purgeGameManager();
    // With the manager and the storage object both dropped, the next profile() has to read
    // everything from the save.
    VeyUserDefault::purgeShared();
    // The precondition of this test: the story is not loaded yet, so the entry has to load it
    // before the shop can list the saved offers.
    ASSERT_FALSE(profile().isGameRecordReady());
    registerLeisureEntries();
    EXPECT_EQ(EntryRegistry::shared().open("shop", {"4"}), "");
    stage.frames(1);
    ASSERT_NE(shop(), nullptr);
    EXPECT_EQ(shop()->getNowList(), ValueVector{Value("70")});
    // The offer was saved with "getted" set to 1, so its row is listed but cannot be bought again.
    EXPECT_FALSE(buyButton(rowFrames().front())->isEnabled());
}

TEST_F(Shop, UnknownTabOpensTheGoods) {
    // The scene falls back to the goods for a tab out of range, whereas the "shop" entry refuses
    // such a page.
    EXPECT_EQ(openShop(9)->getTabIndex(), 0);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"玉簪", "小经验书"}));
}

} // namespace
