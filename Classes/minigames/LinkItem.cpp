/*
 * Makes a board tile that carries its own kind, order and cell, and animates its highlight when
 * the board selects or deselects it.
 */
#include "minigames/LinkItem.h"

#include "core/VeyClass.h"
#include "minigames/SmallGames.h"
#include "platform/base/Format.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Sprite.h"
#include "ui/ScreenArt.h"

using namespace qoru;

LinkItem* LinkItem::createWithMatchID(int kind, int mapOrder, const std::string& cell, const MenuCallback& callback) {
    auto* item = new LinkItem();
    const std::string frame = formatted("llk_btn_%d.png", kind);
    if (!item->initWithNormalSprite(ScreenArt::frame(frame), nullptr, nullptr, callback)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    item->spriteID = kind;
    item->setTag(kind);
    item->mapOrder = mapOrder;
    item->mapCell = cell;
    item->setName(cell);
    return item;
}

// The cell is kept as text and parsed on request, so the point agrees with the key that the board
// uses for the same cell.
Vec2 LinkItem::getMapPosition() const { return VeyClass::stringToPointFunc(mapCell); }

void LinkItem::selectBig() {
    big = true;
    Action* grow = ScaleTo::create(0.05f, 1.2f);
    // The tag lets stopHighlight end this scaling alone; the deal and removal animations that the
    // board runs on the tile carry on.
    grow->setTag(highlightTag);
    runAction(grow);
}

void LinkItem::selectNormal() {
    big = false;
    Action* shrink = ScaleTo::create(0.05f, 1.0f);
    shrink->setTag(highlightTag);
    runAction(shrink);
}

void LinkItem::stopHighlight() { stopActionByTag(highlightTag); }

void LinkItem::selected() {
    MenuItemSprite::selected();
    stopHighlight();
}

void LinkItem::unselected() {
    MenuItemSprite::unselected();
    stopHighlight();
}
