/*
 * Shows the shop's five tabs in one table view and starts the purchases made from its rows. The
 * lists are filled once from the shop's table and the player's record, and switching tabs copies
 * one of them into nowList and reloads the table. Each cell is then filled by the builder that
 * tabIndex selects, so tabIndex and nowList must change together. Goods and gold open the quantity
 * pop-up, diamond packs and gift bags go to the platform bridge, and offers are exchanged here.
 * Two custom events redraw the affected tab after a payment.
 */
#include "leisure/ShopMainLayer.h"

#include "bridge/Plovex_android.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "leisure/PopFrameLayer.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/ChoseOnlyMenu.h"
#include "ui/GoldLayer.h"
#include "ui/ItemSprite.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

const Color3B descriptionColour(168, 97, 81);

Size visibleSize() { return Director::getInstance()->getVisibleSize(); }

// A vector of the shop's table; a missing one gives an empty tab.
ValueVector listIn(const ValueMap& table, const char* key) {
    // The type test covers a missing key and an entry of another kind alike. The caller gets its
    // own copy, so filtering a list later does not touch the table.
    const Value& list = valueAt(table, key);
    if (list.getType() != Value::Type::VECTOR) {
        log("ShopMainLayer: the shop's table has no list \"%s\"; its tab stays empty", key);
        return {};
    }
    return list.asValueVector();
}

const ValueMap& mapOf(const Value& value) { return value.asValueMap(); }

void addLabel(Node* frame, const std::string& text, float size, const Color3B& colour, const Vec2& anchor,
              const Vec2& position, const Size& box = Size::ZERO) {
    // Text given a box with a height is centred in it vertically; without a box the label takes
    // the size of its text.
    Label* label = Label::createWithSystemFont(text, "Arial", size, box, TextHAlignment::LEFT,
                                               box.height > 0 ? TextVAlignment::CENTER : TextVAlignment::TOP);
    label->setColor(colour);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    frame->addChild(label);
}

// The layout every row of tabs 0 to 3 shares: picture, title, price with its currency mark.
void addRowHead(Node* frame, const std::string& picture, const std::string& title, const std::string& price,
                const std::string& currencyFrame) {
    Sprite* image = ScreenArt::file(picture);
    image->setPosition(80, 72);
    frame->addChild(image);
    addLabel(frame, title, 26, Color3B(255, 255, 255), Vec2(0, 0.5f), Vec2(144, 112));
    // The digits come from a strip of tiles 18 wide and 32 high that starts at '0', so '7' takes
    // the tile at index 7. The price therefore has to be made of characters the strip holds.
    LabelAtlas* digits = LabelAtlas::create(price, "num_shop_w30.png", 18, 32, '0');
    digits->setAnchorPoint(Vec2(0, 0.5f));
    digits->setPosition(526, 112);
    frame->addChild(digits);
    Sprite* mark = ScreenArt::frame(currencyFrame);
    mark->setPosition(496, 112);
    frame->addChild(mark);
}

void addDescription(Node* frame, const std::string& text, float size) {
    // The box covers x 142 to 418, between the picture on the left and the buy button at 504.
    addLabel(frame, text, size, descriptionColour, Vec2(0.5f, 0.5f), Vec2(280, 52), Size(276, 76));
}

// The buy button in a menu of its own on the frame.
MenuItem* addBuyButton(Node* frame, const Vec2& position, const MenuCallback& action) {
    // Normal and pressed share one picture; the gray one is for the disabled state, which the
    // offers tab uses. The button is returned so that the caller can tag or disable it.
    MenuItem* button =
        BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame("btn_buy.png"), ScreenArt::frame("btn_buy.png"),
                                                    VeyClass::createGraySpriteWithFrameName("btn_buy.png"), action);
    button->setPosition(position);
    Menu* menu = Menu::create(button, nullptr);
    // With the menu at the frame's origin, the button's position counts in the frame's own
    // coordinates.
    menu->setPosition(0, 0);
    frame->addChild(menu);
    return button;
}

} // namespace

Scene* ShopMainLayer::createScene(int tab) {
    Scene* scene = Scene::create();
    // A layer that could not be made still leaves a valid, empty scene for the caller to show.
    if (ShopMainLayer* layer = createWithIndex(tab))
        scene->addChild(layer);
    scene->setName("ShopMainLayer");
    return scene;
}

ShopMainLayer* ShopMainLayer::createWithIndex(int tab) {
    auto* layer = new ShopMainLayer();
    if (layer->initWithIndex(tab)) {
        layer->autorelease();
        return layer;
    }
    layer->release();
    return nullptr;
}

bool ShopMainLayer::initWithIndex(int tab) {
    if (!ELayer::init())
        return false;
    setName("ShopMainLayer");
    EventDispatcher* dispatcher = getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("buyGiftBagSuccess",
                                    [this](EventCustom* event) {
                                        auto* product = static_cast<int*>(event->getUserData());
                                        QORU_FAIL_IF_VOID(!product, "ShopMainLayer: a gift bag without its id");
                                        // The id lives only as long as the dispatch; the delayed redraw
                                        // keeps its own copy.
                                        int id = *product;
                                        log("iapID = %d", id);
                                        // The wait runs as an action of this layer, so the redraw
                                        // belongs to the layer's own lifetime.
                                        runAction(Sequence::create(DelayTime::create(giftBagRedrawDelay),
                                                                   CallFunc::create([this, id] { updateData_IAP(id); }),
                                                                   nullptr));
                                    }),
        this);
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("firstBuyDiamond", [this](EventCustom*) { updateData_DiamondFirstBuy(); }), this);

    // Must be set before initUI builds the table, because tableCellAtIndex reads it to decide
    // whether a row slides in.
    setIsScrolled(false);
    getGameManager()->setsceneTag(sceneTag);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(VeyClass::LocalLanguages("textures/tShop_default.plist"));

    // The index is used unchecked on the vector of tab buttons in initUI, so it has to be put in
    // range here.
    if (tab < 0 || tab >= tabCount) {
        log("ShopMainLayer: there is no tab %d; the shop opens on tab 0", tab);
        tab = 0;
    }
    tabIndex = tab;
    // Tall screens get a longer table: 672 plus 88 gives 760.
    if (Director::getInstance()->getWinSize().height >= 1136)
        tableExtraHeight = 88;

    if (GoldLayer* bar = GoldLayer::create(true, true)) {
        // Order 2 puts the bar above the background and the table, which are added with the
        // default order, and below the quantity pop-up, which is added with 5.
        bar->setPosition(0, 0);
        addChild(bar, 2);
    }
    // The data comes first: the table asks for its number of rows and their content while initUI
    // creates it.
    initData();
    initUI();
    return true;
}

void ShopMainLayer::initData() {
    ValueMap table = FileUtils::getInstance()->getValueMapFromFile(VeyClass::LocalLanguages("data/shop_android.plist"));
    if (table.empty())
        log("ShopMainLayer: the shop's table is missing or empty");
    // A goods id without a row in the goods table would have no price; it is not offered.
    const ValueMap& goods = getGameManager()->rewardMap;
    for (const Value& id : listIn(table, "props")) {
        if (valueAt(goods, id.asString()).getType() == Value::Type::MAP)
            propsList.push_back(id);
        else
            log("ShopMainLayer: goods %s is not in the goods table; it is not sold", id.asString().c_str());
    }
    coinsList = listIn(table, "coins");
    diamondsList = listIn(table, "diamonds");
    iapList = listIn(table, "IAP");

    // The record is held by reference, so offers that the call below puts into this map are seen
    // by the loop that follows.
    boPlayer& record = getPlayer()->player;
    if (record.rewardSpecialMap.empty())
        getGameManager()->getSpecialRewardMap();
    specialList.clear();
    // Just the keys are copied. The offers stay in the player's record, where the row builder and
    // the exchange read their current state.
    for (const auto& [key, offer] : record.rewardSpecialMap)
        specialList.push_back(Value(key));

    getGameManager()->getPlovex()->c2d_iapTimeControl();
    filterGiftBags();
    // Taken after the filter, or a shop opened on tab 3 would list gift bags that were already
    // bought.
    nowList = listOf(tabIndex);
}

void ShopMainLayer::filterGiftBags() {
    // Keeps the rows whose ID is not among the bought ones, in their old order: with 1, 2 and 3
    // listed and 2 bought, 1 and 3 remain. Running it again without a new purchase changes
    // nothing, so it may be called before any redraw.
    const ValueVector& bought = getPlayer()->forever.IAPValueVector;
    ValueVector kept;
    for (const Value& row : iapList)
        if (!VeyClass::containsValueVector(bought, valueAt(mapOf(row), "ID")))
            kept.push_back(row);
    iapList = std::move(kept);
}

const ValueVector& ShopMainLayer::listOf(int tab) const {
    // Returns a reference to the member list, not a copy. Numbers above 3 fall through to the
    // offers, so callers check the range first.
    switch (tab) {
    case 0: return propsList;
    case 1: return coinsList;
    case 2: return diamondsList;
    case 3: return iapList;
    default: return specialList;
    }
}

void ShopMainLayer::initUI() {
    auto* listener = EventListenerTouchOneByOne::create();
    // Together with the callback that accepts any touch, this keeps touches from reaching nodes
    // behind the shop.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    Size visible = visibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    Sprite* background = ScreenArt::file("bg/bg_shop.jpg");
    background->setPosition(visible.width / 2, visible.height / 2);
    addChild(background);

    std::vector<MenuItem*> tabs;
    for (int i = 0; i < tabCount; ++i) {
        MenuItem* item = MenuItemSprite::create(ScreenArt::frame(formatted("shop_btn_%d_1.png", i + 1)),
                                                ScreenArt::frame(formatted("shop_btn_%d_2.png", i + 1)),
                                                [this](Ref* sender) { onItemOnlyCallBack(sender); });
        // The tag is the tab's number; onItemOnlyCallBack reads it back to know which list to
        // show.
        item->setTag(i);
        // The centres lie at 64, 192, 320, 448 and 576 from the origin, so five tabs of 128 fill a
        // width of 640.
        item->setPosition(origin.x + 64 + 128 * i, visible.height - 112);
        tabs.push_back(item);
    }
    ChoseOnlyMenu* menu = ChoseOnlyMenu::createWithArray(tabs);
    menu->setPosition(0, 0);
    addChild(menu);
    // The look and the menu's record of the current item are separate, and both have to match
    // tabIndex from the start.
    tabs[tabIndex]->selected();
    menu->setNowItem(tabs[tabIndex]);
    // The offers tab is hidden and disabled rather than left out, so the positions in the vector
    // still equal the tab numbers.
    if (!getGameManager()->getPlovex()->c2d_canShowFestivalPromotion()) {
        tabs[4]->setEnabled(false);
        tabs[4]->setVisible(false);
    }

    Sprite* panel = ScreenArt::file("reword_pop_bg.png");
    panel->setAnchorPoint(Vec2(0.5f, 1));
    panel->setPosition(visible.width / 2, visible.height - 144);
    addChild(panel);

    // Created before the delegate is set: the rows built now slide in.
    tableView = TableView::create(this, Size(640, 672 + tableExtraHeight));
    tableView->setDirection(ScrollView::Direction::VERTICAL);
    // Without this the anchor set next would not count for the position, and the table would not
    // hang from its top edge.
    tableView->ignoreAnchorPointForPosition(false);
    tableView->setAnchorPoint(Vec2(0.5f, 1));
    tableView->setPosition(visible.width / 2, visible.height - 168);
    tableView->setDelegate(this);
    addChild(tableView);
}

void ShopMainLayer::onItemOnlyCallBack(Ref* sender) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    auto* item = dynamic_cast<Node*>(sender);
    QORU_FAIL_IF_VOID(!item, "ShopMainLayer: a tab without its button");
    int tab = item->getTag();
    // A tap on the open tab plays the sound but does not reload, so the scroll position is kept.
    if (tab == tabIndex)
        return;
    QORU_FAIL_IF_VOID(tab < 0 || tab >= tabCount, "ShopMainLayer: there is no tab %d", tab);
    tabIndex = tab;
    // Run before the list is fetched, so a gift bag bought since the last filter is gone when tab
    // 3 opens.
    filterGiftBags();
    showList(listOf(tabIndex));
}

void ShopMainLayer::showList(const ValueVector& list) {
    // A copy, so the rows the table counts and builds stay the same until the next reload, even
    // when filterGiftBags replaces iapList.
    nowList = list;
    // Only the rows of the opening slide in; a reload counts as a scroll whether or not it moves the
    // table, so the rows of another tab or of a redraw show in place.
    setIsScrolled(true);
    tableView->reloadData();
}

ssize_t ShopMainLayer::numberOfCellsInTableView(TableView*) { return static_cast<ssize_t>(nowList.size()); }

TableViewCell* ShopMainLayer::tableCellAtIndex(TableView* table, ssize_t idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell)
        cell = TableViewCell::create();
    // A reused cell still carries the nodes of the row it showed before; they would otherwise lie
    // under the new ones.
    cell->removeAllChildren();
    int count = static_cast<int>(nowList.size());
    // Cells and rows run in opposite directions: with five rows, cell 0 shows row 4 and cell 4
    // shows row 0.
    int row = count - 1 - static_cast<int>(idx);
    QORU_FAIL_IF(row < 0 || row >= count, cell, "ShopMainLayer: no row for cell %zd", static_cast<size_t>(idx));

    Sprite* frame = ScreenArt::frame(tabIndex == 4 ? "frame_tejia.png" : "frame_shop.png");
    cell->addChild(frame);
    Vec2 place(320, 68);
    if (getIsScrolled()) {
        frame->setPosition(place);
    } else {
        // Later rows start further out and take longer, which staggers them. Row 0 starts 1.15
        // screen widths to the left and takes 0.33 seconds; row 4 starts at 1.35 widths and takes
        // 0.45. The easing overshoots a little before the row settles.
        float k = static_cast<float>(row + 1);
        frame->setPosition(-visibleSize().width * (1.1f + 0.05f * k), place.y);
        frame->runAction(EaseBackOut::create(MoveTo::create(0.3f + 0.03f * k, place)));
    }
    // Each builder expects its own kind of entry in nowList: tab 0 holds goods ids, tabs 1 to 3
    // hold maps, and the offers tab holds keys.
    switch (tabIndex) {
    case 0: intoData_props(frame, row); break;
    case 1: intoData_coins(frame, row); break;
    case 2: intoData_diamond(frame, row); break;
    case 3: intoData_IAP(frame, row); break;
    default: intoData_special(frame, row); break;
    }
    return cell;
}

void ShopMainLayer::intoData_props(Node* frame, int row) {
    int goodsId = nowList[row].asInt();
    const ValueMap& goods = valueAt(getGameManager()->rewardMap, std::to_string(goodsId)).asValueMap();
    addRowHead(frame, formatted("goods/icon_%d.jpg", goodsId), valueAt(goods, "title").asString(),
               valueAt(goods, "diamonds").asString(), "mark_jingshi_s.png");
    addDescription(frame, valueAt(goods, "details").asString(), 22);
    // Copied for the callback, which runs long after this method's references are gone.
    Value price = valueAt(goods, "diamonds");
    addBuyButton(frame, Vec2(504, 52), [this, goodsId, price](Ref*) {
        getGameManager()->getGameAudio()->playEffect(clickEffect);
        log("恭喜你点击了购买按钮");
        // One unit of the pop-up is one piece of the goods, and the player picks how many.
        if (PopFrameLayer* chooser = PopFrameLayer::create(Value(goodsId), Value(1), price)) {
            chooser->setPosition(0, 0);
            addChild(chooser, 5);
        }
    });
}

void ShopMainLayer::intoData_coins(Node* frame, int row) {
    const ValueMap& coins = mapOf(nowList[row]);
    addRowHead(frame, formatted("goods/gold_%d.jpg", valueAt(coins, "ID").asInt()), valueAt(coins, "name").asString(),
               formatted("%d", valueAt(coins, "price").asInt()), "mark_jingshi_s.png");
    addDescription(frame, valueAt(coins, "detail").asString(), 26);
    // Both are captured by value, because a change of tab replaces nowList and with it the map
    // they come from.
    Value perUnit = valueAt(coins, "num");
    Value price = valueAt(coins, "price");
    addBuyButton(frame, Vec2(504, 52), [this, perUnit, price](Ref*) {
        getGameManager()->getGameAudio()->playEffect(clickEffect);
        log("恭喜你点击了购买按钮");
        // Every pack is sold as goods 39, the id exchangeOffer takes from the gold; the packs
        // differ in amount and price. Three units of a pack with num 1000 and price 10 cost 30
        // diamonds and grant 3000.
        if (PopFrameLayer* chooser = PopFrameLayer::create(Value(39), perUnit, price)) {
            chooser->setPosition(0, 0);
            addChild(chooser, 5);
        }
    });
}

void ShopMainLayer::intoData_diamond(Node* frame, int row) {
    const ValueMap& pack = mapOf(nowList[row]);
    int productId = valueAt(pack, "ID").asInt();
    addRowHead(frame, formatted("goods/iap_%d.jpg", productId), valueAt(pack, "name").asString(),
               valueAt(pack, "price").asString(), "mark_shop_dollar.png");
    // The detail text holds its lines separated by a bar. They are placed 35 apart going down, so
    // "a|b" puts a at height 75 and b at 40.
    ValueVector lines = VeyClass::splitToValueVector(valueAt(pack, "detail").asString(), "|");
    for (size_t k = 0; k < lines.size(); ++k)
        addLabel(frame, lines[k].asString(), 26, descriptionColour, Vec2(0, 0.5f),
                 Vec2(140, 75 - 35 * static_cast<float>(k)), Size(276, 76));
    MenuItem* button = addBuyButton(frame, Vec2(504, 52), [this](Ref* sender) {
        int tag = static_cast<Node*>(sender)->getTag();
        getGameManager()->getGameAudio()->playEffect(clickEffect);
        getGameManager()->getPlovex()->IAPbuy(tag);
        log("恭喜你点击了购买按钮%d", tag);
    });
    // The callback takes the product from the button's tag, so without this line the purchase
    // would be requested for the wrong id.
    button->setTag(productId);
    // The two badge pictures show while the bridge allows it and this pack's id is not yet among
    // the bought ones. The test is made when the row is built, so a change shows after a reload.
    if (getGameManager()->getPlovex()->c2d_canGetDailReward() &&
        !VeyClass::containsValueVector(getPlayer()->forever.BuyDiamondIDVec, Value(productId))) {
        Sprite* badge = ScreenArt::frame("iap3x_1.png");
        badge->setPosition(300, 40);
        frame->addChild(badge);
        Sprite* times = ScreenArt::frame("iap3x_2.png");
        times->setPosition(360, 75);
        frame->addChild(times);
    }
}

void ShopMainLayer::intoData_IAP(Node* frame, int row) {
    const ValueMap& bag = mapOf(nowList[row]);
    int productId = valueAt(bag, "ID").asInt();
    addRowHead(frame, formatted("goods/iap_%d.jpg", productId), valueAt(bag, "name").asString(),
               valueAt(bag, "price").asString(), "mark_shop_dollar.png");
    addDescription(frame, valueAt(bag, "detail").asString(), 26);
    // The tap just hands the id to the bridge and leaves the row alone. The bag goes from the list
    // when filterGiftBags finds its ID among the bought ones.
    MenuItem* button = addBuyButton(frame, Vec2(504, 52), [this](Ref* sender) {
        int tag = static_cast<Node*>(sender)->getTag();
        log(">>>>>>iap id = %d", tag);
        getGameManager()->getGameAudio()->playEffect(clickEffect);
        getGameManager()->getPlovex()->IAPbuy(tag);
        log("恭喜你点击了IAP购买按钮");
    });
    button->setTag(productId);
}

void ShopMainLayer::intoData_special(Node* frame, int row) {
    // The entry is a key into the player's record, so the row shows the offer as it stands there
    // now.
    std::string key = nowList[row].asString();
    const ValueMap& offer = valueAt(getPlayer()->player.rewardSpecialMap, key).asValueMap();
    int coinId = valueAt(offer, "coinId").asInt();
    int rewardId = valueAt(offer, "rewardId").asInt();

    // The doubled percent sign prints one, so a value of 50 asks for the frame "mark_50%.png".
    Sprite* badge = ScreenArt::frame(formatted("mark_%d%%.png", valueAt(offer, "zhekou").asInt()));
    badge->setPosition(52, 100);
    frame->addChild(badge, 10);
    // What is paid stands left of the arrow and what is received right of it, 88 apart. An item
    // that cannot be made is left out and the rest of the row is still built.
    if (ItemSprite* price = ItemSprite::createWithInfo(formatted("goods/icon_%d.jpg", coinId),
                                                       valueAt(offer, "coinNum").asInt(), 0.8f)) {
        price->setPosition(124, 68);
        frame->addChild(price);
    }
    Sprite* arrow = ScreenArt::frame("mark_exchange.png");
    arrow->setPosition(212, 68);
    frame->addChild(arrow);
    if (ItemSprite* reward = ItemSprite::createWithInfo(formatted("goods/icon_%d.jpg", rewardId),
                                                        valueAt(offer, "rewardNum").asInt(), 0.8f)) {
        reward->setPosition(300, 68);
        frame->addChild(reward);
    }
    MenuItem* button = addBuyButton(frame, Vec2(504, 68),
                                    [this, key](Ref* sender) { exchangeOffer(key, static_cast<MenuItem*>(sender)); });
    // Turns the row back into its cell index, the reverse of the step in tableCellAtIndex: with
    // five offers, row 0 gets 4. The exchange itself goes by the captured key.
    button->setTag(static_cast<int>(nowList.size()) - 1 - row);
    // A used offer stays in the list with its button gray.
    if (valueAt(offer, "getted").asInt() == 1)
        button->setEnabled(false);
}

void ShopMainLayer::exchangeOffer(const std::string& key, MenuItem* button) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    Player& profile = *getPlayer();
    ValueMap& offers = profile.player.rewardSpecialMap;
    // Looked up again at the tap, because the record may have changed since the row was built. The
    // references lead into the record itself, so the mark set below is what gets saved.
    auto found = offers.find(key);
    QORU_FAIL_IF_VOID(found == offers.end() || found->second.getType() != Value::Type::MAP,
                      "ShopMainLayer: the offer %s is gone", key.c_str());
    ValueMap& offer = found->second.asValueMap();
    int coinId = valueAt(offer, "coinId").asInt();
    int coinNum = valueAt(offer, "coinNum").asInt();
    int rewardId = valueAt(offer, "rewardId").asInt();
    int rewardNum = valueAt(offer, "rewardNum").asInt();

    boForever& account = profile.forever;
    if (coinId == 39) {
        // Too little gold shows a tip and returns before anything in the profile has changed; the
        // diamond branch works the same way.
        if (account.gold.asInt() < coinNum) {
            getGameManager()->addNoItemTipsLayer(this, 0);
            return;
        }
        // The price is widened before its sign is turned, so the negation cannot overflow. From
        // 500 gold, a price of 200 leaves 300.
        account.gold = Value(addSaturated(account.gold.asInt(), -int64_t{coinNum}));
    } else if (coinId == 38) {
        if (account.diamond.asInt() < coinNum) {
            getGameManager()->addNoItemTipsLayer(this, 1);
            return;
        }
        account.diamond = Value(addSaturated(account.diamond.asInt(), -int64_t{coinNum}));
    } else {
        log("ShopMainLayer: the offer %s is paid in goods %d, which is not taken", key.c_str(), coinId);
    }
    offer["getted"] = Value(1);
    profile.addGoods(rewardId, rewardNum);
    // Saved after the payment, the mark and the reward, so the stored profile holds them together.
    profile.saveProfile();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("ResourcesToModify");
    // The table is not reloaded here, so the button is switched off by hand. When the row is built
    // again, the saved mark has the same effect.
    button->setEnabled(false);
    getGameManager()->addAlertwithReward(this, GameManager::getRewardValueMap(Value(rewardId), Value(rewardNum)));
}

// Runs when the delay after "buyGiftBagSuccess" is over. The list is trimmed whichever tab is
// open, so the bag is also gone when the player turns to tab 3 later.
void ShopMainLayer::updateData_IAP(int productId) {
    // A purchase reported while another tab shows must not put gift bags into that tab's rows.
    filterGiftBags();
    if (tabIndex == 3)
        showList(iapList);
}

// The list itself does not change. The reload builds the rows again so that intoData_diamond
// repeats its badge test; on another tab nothing is needed, since opening tab 2 builds them
// anyway.
void ShopMainLayer::updateData_DiamondFirstBuy() {
    if (tabIndex == 2)
        showList(diamondsList);
}
