/*
 * Fills the wardrobe panel and passes the player's choice on to the hub. init copies the fixed
 * cloth list and creates a table that takes this layer as its data source; the table then asks for
 * row count, size and cells, and each cell is built from the goods table, the account's clothes
 * and the bag. A cloth's id travels as the tag of its menu item, which is how a click reaches the
 * princess's sprite. Touches outside the list arrive at the layer itself and may close it through
 * the hub.
 */
#include "screens/reloadingLayer.h"

#include <string>

#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Touch.h"
#include "screens/MainLayer.h"
#include "story/PlayerSprite.h"
#include "ui/BoScrollviewMenu.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

Size visibleSize() { return Director::getInstance()->getVisibleSize(); }

// The height of 0 leaves the label's height open, so long text wraps at the given width instead of
// being cut to a fixed box.
Label* text(const std::string& shown, float size, float width, TextVAlignment vertical, const Color3B& colour) {
    Label* label = Label::createWithSystemFont(shown, "Arial", size, Size(width, 0), TextHAlignment::LEFT, vertical);
    label->setColor(colour);
    return label;
}

} // namespace

reloadingLayer* reloadingLayer::createreloadingLayer() {
    auto* layer = new reloadingLayer();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->setName("reloadingLayer");
    layer->autorelease();
    return layer;
}

bool reloadingLayer::init() {
    if (!ELayer::init())
        return false;
    // Must be done before reloadData below, since the table takes its number of rows from this
    // list.
    clothList.assign(std::begin(wardrobeClothes), std::end(wardrobeClothes));

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    Vec2 origin = VeyClass::shared()->getOriginPoint();
    Sprite* background = ScreenArt::file("WhackAMole/choice_bg_l.png");
    background->setPosition(origin + Vec2(320, 216));
    addChild(background);

    // At 390 high and 150 per cell, about two and a half rows are visible at once.
    table = TableView::create(this, Size(visibleSize().width, 390));
    table->setName("clothes");
    table->setDelegate(this);
    table->ignoreAnchorPointForPosition(false);
    table->setAnchorPoint(Vec2(0.5f, 0.5f));
    table->setDirection(ScrollView::Direction::VERTICAL);
    table->setPosition(origin + Vec2(320, 210));
    addChild(table, 1);
    table->reloadData();
    return true;
}

Size reloadingLayer::cellSizeForTable(TableView*) { return Size(visibleSize().width, cellHeight); }

ssize_t reloadingLayer::numberOfCellsInTableView(TableView*) {
    // Rounds up so that an odd last cloth gets a row of its own: the 39 listed clothes make (39 +
    // 1) / 2 = 20 rows.
    return static_cast<ssize_t>((clothList.size() + 1) / 2);
}

// Builds one row of up to two clothes. A recycled cell still carries the clothes of its former
// row, so it is emptied first.
TableViewCell* reloadingLayer::tableCellAtIndex(TableView* view, ssize_t idx) {
    TableViewCell* cell = view->dequeueCell();
    if (cell)
        cell->removeAllChildren();
    else
        cell = TableViewCell::create();
    // Cell 0 lies at the bottom, so the list reads from the top.
    size_t row = static_cast<size_t>(numberOfCellsInTableView(view) - 1 - idx);
    GameManager* manager = getGameManager();
    const boForever& account = getPlayer()->forever;
    float width = visibleSize().width;
    for (size_t side = 0; side < 2; ++side) {
        size_t entry = 2 * row + side;
        if (entry >= clothList.size())
            break;
        int cloth = clothList[entry];
        std::string id = std::to_string(cloth);
        const Value& goods = valueAt(manager->rewardMap, id);
        // A cloth without a map in the goods table falls back to an empty one and is shown without
        // texts.
        const ValueMap& goodsRow = goods.getType() == Value::Type::MAP ? goods.asValueMap() : Value::Null.asValueMap();
        // A fragment id of 0 means that no fragments make this cloth; the bag is then not
        // consulted and the title gets no counter.
        int fragment = valueAt(manager->clothesMap, id).asInt();
        bool owned = VeyClass::containsValueVector(account.clothesArray, Value(id));
        int fragments = fragment == 0 ? 0 : valueAt(account.bagMap, std::to_string(fragment)).asInt();

        auto* item = MenuItemSprite::create(ScreenArt::file("reloadingLayer/cloth_kuang.png"),
                                            ScreenArt::file("reloadingLayer/cloth_kuang.png"),
                                            [this](Ref* sender) { clothIconClicked(sender); });
        item->setTag(cloth);
        item->setName("cloth" + id);
        // Centres the two items at a quarter and three quarters of the width, for example 160 and
        // 480 when the width is 640.
        item->setPosition((0.25f + 0.5f * static_cast<float>(side)) * width, 80);
        BoScrollviewMenu* menu = BoScrollviewMenu::create(item, nullptr);
        menu->setPosition(0, 0);
        cell->addChild(menu);

        std::string title = valueAt(goodsRow, "title").asString();
        // With 37 fragments in the bag the title ends in "(37/100)". Once the cloth is owned the
        // counter disappears.
        if (fragment != 0 && !owned) {
            const std::string progress = formatted("%s(%d/100)", title.c_str(), fragments);
            title = progress;
        }
        Label* name = text(title, 24, 320, TextVAlignment::CENTER, Color3B(64, 37, 45));
        name->setAnchorPoint(Vec2(0, 0.5f));
        name->setPosition(125, 123);
        item->addChild(name);

        std::string icon = "reloadingLayer/clothicon_" + id + ".png";
        Sprite* look = owned ? ScreenArt::file(icon) : VeyClass::createGraySprite(icon);
        // If the gray version cannot be made, the coloured icon stands in; the item is still
        // disabled below.
        if (!look)
            look = ScreenArt::file(icon);
        look->setPosition(65, 75);
        item->addChild(look);

        // Owned clothes show the "details" text, the others the "cloth" text of the same goods
        // row.
        Label* description = text(valueAt(goodsRow, owned ? "details" : "cloth").asString(), 22, 170,
                                  TextVAlignment::TOP, Color3B(168, 61, 51));
        description->setAnchorPoint(Vec2(0, 1));
        description->setPosition(125, 105);
        item->addChild(description);

        if (!owned)
            item->setEnabled(false);
    }
    return cell;
}

// Finds the princess by tag among the hub's children and hands her the cloth id from the item's
// tag. If that child is missing or of another type, the click has no effect.
void reloadingLayer::clothIconClicked(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    QORU_FAIL_IF_VOID(!item, "reloadingLayer: a cloth click without its cloth");
    Node* hub = getParent();
    QORU_FAIL_IF_VOID(!hub, "reloadingLayer: no hub to dress the princess on");
    if (auto* princess = dynamic_cast<PlayerSprite*>(hub->getChildByTag(MainLayer::heroineTag)))
        princess->reloadingWithClothID(item->getTag());
}

// Returning true is what makes the matching onTouchEnded arrive; the starting point is kept for
// it.
bool reloadingLayer::onTouchBegan(Touch* touch, Event*) {
    touchBeganPoint = touch->getLocation();
    return true;
}

// Both ends of the touch must lie strictly between 500 and 100 below the top edge. At a height of
// 960 that is 500 to 860, so a drag from 600 down to 300 leaves the panel open.
void reloadingLayer::onTouchEnded(Touch* touch, Event*) {
    float top = visibleSize().height - 100;
    auto inBand = [top](float y) { return y > 500 && y < top; };
    if (inBand(touchBeganPoint.y) && inBand(touch->getLocation().y))
        close();
}

// Slides the panel down by way of a move to y -500 and leaves the final step to the hub, which is
// told in the callback handed to closePanel. The parent is looked up when that callback runs.
void reloadingLayer::close() {
    ScreenArt::closePanel(this, this, EaseBackOut::create(MoveTo::create(0.5f, Vec2(0, -500))), [this] {
        if (auto* hub = dynamic_cast<MainLayer*>(getParent()))
            hub->closeReoladingLayer();
    });
}
