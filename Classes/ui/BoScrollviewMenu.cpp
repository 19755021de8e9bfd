/*
 * Leaves picking and highlighting an item to the base menu and decides the release itself. The
 * starting point is noted at touch began and compared at touch ended, so a drag ends with the item
 * unselected but not activated.
 */
#include "ui/BoScrollviewMenu.h"

#include "platform/engine/EventListener.h"
#include "platform/engine/Touch.h"

using namespace qoru;

BoScrollviewMenu* BoScrollviewMenu::create() { return createWithArray({}); }

BoScrollviewMenu* BoScrollviewMenu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new BoScrollviewMenu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    menu->release();
    return nullptr;
}

bool BoScrollviewMenu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Menu::initWithArray(items))
        return false;
    // The scroll view below must hear the same touch.
    if (getTouchListener())
        getTouchListener()->setSwallowTouches(false);
    return true;
}

Vec2 BoScrollviewMenu::twiceInNodeSpace(const Touch* touch) const {
    // If finger and container both move 20, one conversion shows no change, but the second takes
    // the container's 20 off again, giving 20 - 40 = -20: a distance of 20, over the limit of 15.
    return convertToNodeSpace(convertToNodeSpace(touch->getLocation()));
}

bool BoScrollviewMenu::onTouchBegan(Touch* touch, Event* event) {
    touchBeganPoint = twiceInNodeSpace(touch);
    return Menu::onTouchBegan(touch, event);
}

void BoScrollviewMenu::onTouchMoved(Touch* touch, Event* event) { Menu::onTouchMoved(touch, event); }

void BoScrollviewMenu::onTouchEnded(Touch* touch, Event* event) {
    // Activating an item may run a callback that removes this menu or the item, so both are held
    // until the method returns.
    RefGuard<BoScrollviewMenu> keep(this);
    if (state_ != State::TRACKING_TOUCH)
        return;
    MenuItem* item = selectedItem_;
    state_ = State::WAITING;
    selectedWithCamera_ = nullptr;
    if (!item)
        return;
    RefGuard<MenuItem> keepItem(item);
    item->unselected();
    if (twiceInNodeSpace(touch).distance(touchBeganPoint) < clickDistance)
        item->activate();
}

void BoScrollviewMenu::onTouchCancelled(Touch* touch, Event* event) { Menu::onTouchCancelled(touch, event); }
