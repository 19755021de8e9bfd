/*
 * A menu whose chosen item stays chosen after the finger lifts. A touch on an item moves the
 * highlight to it, sliding onto another moves it again, and the release activates whatever
 * selectedItem_ holds without clearing it. The choice lasts until another item is touched or
 * becameBack drops it.
 */
#include "ui/ChoseOnlyMenu.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Touch.h"

using namespace qoru;

ChoseOnlyMenu* ChoseOnlyMenu::create() { return createWithArray({}); }

ChoseOnlyMenu* ChoseOnlyMenu::createWithItem(MenuItem* item) {
    // A null item gives an empty menu, not a list holding a null.
    return createWithArray(item ? std::vector<MenuItem*>{item} : std::vector<MenuItem*>());
}

ChoseOnlyMenu* ChoseOnlyMenu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new ChoseOnlyMenu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    menu->release();
    return nullptr;
}

void ChoseOnlyMenu::becameBack() {
    if (selectedItem_)
        selectedItem_->unselected();
    selectedItem_ = nullptr;
}

// Besides searching, this unselects the items missed by the first test while another is chosen.
// The loop runs from the last child to the first without stopping, so of two overlapping items the
// earlier in children_ is returned.
MenuItem* ChoseOnlyMenu::getItemForTouch(Touch* touch, const Camera* camera) {
    MenuItem* found = nullptr;
    Vec2 location = touch->getLocation();
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        Rect box(Vec2::ZERO, item->getContentSize());
        if (box.containsPoint(item->convertToNodeSpace(location)))
            found = item;
        else if (item != selectedItem_ && selectedItem_)
            item->unselected();
        if (isScreenPointInRect(location, camera, item->getWorldToNodeTransform(), box, nullptr))
            found = item;
    }
    return found;
}

bool ChoseOnlyMenu::onTouchBegan(Touch* touch, Event* event) {
    const Camera* camera = Camera::getVisitingCamera();
    if (state_ != State::WAITING || !enabled_ || !camera || !isShownWithAncestors())
        return false;
    if (!getItemForTouch(touch, camera)) {
        if (selectedItem_)
            selectedItem_->selected();
        return false;
    }
    // Touching the chosen item again also passes through unselected and selected, so it shows the
    // press anew.
    if (selectedItem_)
        selectedItem_->unselected();
    selectedItem_ = nullptr;
    selectedItem_ = getItemForTouch(touch, camera);
    if (!selectedItem_)
        return false;
    selectedItem_->selected();
    return true;
}

void ChoseOnlyMenu::onTouchMoved(Touch* touch, Event* event) {
    // No camera is remembered, so only the test in the item's own space can hit.
    MenuItem* item = getItemForTouch(touch, selectedWithCamera_);
    if (!item || item == selectedItem_)
        return;
    if (selectedItem_)
        selectedItem_->unselected();
    selectedItem_ = item;
    selectedItem_->selected();
}

void ChoseOnlyMenu::onTouchEnded(Touch* touch, Event* event) {
    RefGuard<ChoseOnlyMenu> keep(this);
    // The finger's position is not checked: sliding off the items keeps the last choice, and
    // releasing there still activates it.
    if (MenuItem* item = selectedItem_) {
        RefGuard<MenuItem> keepItem(item);
        item->activate();
    }
}
