/*
 * Shows a scrolling grid of goods from which the player picks one to ask a friend for. init
 * collects the item ids, then builds the panel, its close button and a table that draws its rows
 * from that list. Each icon carries its id as a tag, and a tap passes this id to the friends
 * screen that holds the layer, after which the layer removes itself. Missing images are replaced,
 * so the picker still opens without them.
 */
#include "server/AskForGiftLayer.h"

#include <algorithm>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Sprite.h"
#include "server/FriendsLayer.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/BoScrollviewMenu.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {
// Used both for counting rows and for finding an item's place in the list; the horizontal spacing
// in tableCellAtIndex is laid out for four as well.
constexpr int columns = 4;
constexpr int clickEffect = 18;
} // namespace

bool AskForGiftLayer::init() {
    if (!ELayer::init())
        return false;
    setName("AskForGiftLayer");
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claims touches that nothing above the layer has taken, so the screen underneath does not
    // react while the picker is open.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    // The list has to be complete before reloadData at the end of init asks for the number of
    // rows.
    initData();

    Size visible = Director::getInstance()->getVisibleSize();
    Sprite* panel = Sprite::create("haoyou_bg_7.png");
    // An empty sprite takes the place of a missing panel image, because the close button and the
    // table need a parent to hang on.
    if (!panel)
        panel = Sprite::create();
    panel->setPosition(Vec2(visible.width / 2, visible.height / 2));
    addChild(panel);
    Size panelSize = panel->getContentSize();
    Sprite* closeImage = Sprite::createWithSpriteFrameName("btn_x.png");
    BoMenuItemSpriteScale* close = BoMenuItemSpriteScale::itemFromNormalSprite(
        closeImage ? closeImage : Sprite::create(), nullptr, nullptr, [this, panel](Ref*) {
            getGameManager()->getGameAudio()->playEffect(clickEffect);
            ScreenArt::popOut(this, panel);
        });
    close->setPosition(Vec2(panelSize.width * 0.96f, panelSize.height * 0.97f));
    close->setName("close");
    Menu* menu = Menu::create(close, nullptr);
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu);
    ScreenArt::popIn(panel);

    TableView* table = TableView::create(this, Size(582, 480));
    table->setDelegate(this);
    table->setDirection(ScrollView::Direction::VERTICAL);
    table->ignoreAnchorPointForPosition(false);
    table->setAnchorPoint(Vec2(0.5f, 1));
    // The anchor is the middle of the top edge, so the 582 by 480 table spans x 0 to 582 and y 40
    // to 520 of the panel.
    table->setPosition(Vec2(291, 520));
    table->setName("items");
    panel->addChild(table, 1);
    table->reloadData();
    return true;
}

// Puts 13 fixed ids first, 12 to 22 followed by 62 and 63, and after them the goods whose "type"
// is 2. Clearing the list first means that a repeated call does not double it.
void AskForGiftLayer::initData() {
    items.clear();
    for (int id = 12; id <= 22; ++id)
        items.push_back(std::to_string(id));
    items.push_back("62");
    items.push_back("63");
    // By id, so the picker's order does not depend on how the table happens to be stored.
    std::vector<int> typed;
    for (const auto& [key, row] : getGameManager()->rewardMap) {
        if (row.getType() != Value::Type::MAP)
            continue;
        const ValueMap& fields = row.asValueMap();
        auto type = fields.find("type");
        if (type != fields.end() && type->second.asInt() == 2)
            typed.push_back(Value(key).asInt());
    }
    // Sorted as numbers, not as text: 23 comes before 100, whereas the strings "100" and "23"
    // would sort the other way round.
    std::sort(typed.begin(), typed.end());
    for (int id : typed)
        items.push_back(std::to_string(id));
}

Size AskForGiftLayer::tableCellSizeForIndex(TableView*, ssize_t) {
    return Size(Director::getInstance()->getVisibleSize().width, 150);
}

ssize_t AskForGiftLayer::numberOfCellsInTableView(TableView*) {
    // Division rounded up: 13 items give (13 + 3) / 4 = 4 rows, the last of them with a single
    // item.
    return static_cast<ssize_t>((items.size() + columns - 1) / columns);
}

TableViewCell* AskForGiftLayer::tableCellAtIndex(TableView* table, ssize_t idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell)
        cell = TableViewCell::create();
    cell->removeAllChildren();
    ssize_t rows = numberOfCellsInTableView(table);
    // Rows are counted from the bottom, so the index is turned round to start the list at the top.
    // With 13 items in 4 rows, idx 3 is row 0 with slots 0 to 3, and idx 0 is row 3, where slot 12
    // is filled and slot 13 ends the loop.
    ssize_t row = rows - 1 - idx;
    for (int column = 0; column < columns; ++column) {
        ssize_t slot = row * columns + column;
        if (slot < 0 || static_cast<size_t>(slot) >= items.size())
            break;
        const std::string& item = items[static_cast<size_t>(slot)];
        Sprite* icon = Sprite::create("goods/icon_" + item + ".jpg");
        // An item without a picture of its own borrows that of item 12, but keeps its own id in
        // tag and name.
        if (!icon)
            icon = Sprite::create("goods/icon_12.jpg");
        if (!icon)
            icon = Sprite::create();
        MenuItemSprite* entry = MenuItemSprite::create(icon, nullptr, [this](Ref* sender) { itemClicked(sender); });
        entry->setTag(Value(item).asInt());
        entry->setName("item" + item);
        // The columns are centred at 100, 229, 358 and 487, and 75 is half the cell height of 150.
        entry->setPosition(Vec2(static_cast<float>(column * 129 + 100), 75));
        BoScrollviewMenu* menu = BoScrollviewMenu::create(entry, nullptr);
        menu->setPosition(Vec2::ZERO);
        cell->addChild(menu);
    }
    return cell;
}

void AskForGiftLayer::itemClicked(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    QORU_FAIL_IF_VOID(!item, "AskForGiftLayer: an item without a node");
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    // Only the friends screen opens the picker; any other parent just closes it.
    if (auto* friends = dynamic_cast<FriendsLayer*>(getParent()))
        friends->askForGift(item->getTag());
    else
        log("AskForGiftLayer: not on the friends screen; the request goes nowhere");
    // Has to come last: the request above needs the parent, which is gone once the layer has been
    // removed from it.
    removeFromParentAndCleanup(true);
}
