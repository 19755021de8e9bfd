#pragma once

#include <vector>

#include "platform/engine/Menu.h"

// A tab bar: the chosen item (the menu's selected item) keeps its selected look until another is chosen. A
// touch that begins on an item chooses it, moving onto another item chooses that one, and lifting the
// finger anywhere activates the chosen item, also when it was chosen already.
class ChoseOnlyMenu : public qoru::Menu {
public:
    static ChoseOnlyMenu* create();
    // Items up to the first null.
    template <class... Items> static ChoseOnlyMenu* create(qoru::MenuItem* first, Items... rest) {
        std::vector<qoru::MenuItem*> items;
        bool ended = false;
        for (qoru::MenuItem* item : {first, qoru::MenuItemToggle::itemOrNull(rest)...}) {
            ended = ended || item == nullptr;
            if (!ended)
                items.push_back(item);
        }
        return createWithArray(items);
    }
    template <class... Items> static ChoseOnlyMenu* createWithItems(qoru::MenuItem* first, Items... rest) {
        return create(first, rest...);
    }
    static ChoseOnlyMenu* createWithItem(qoru::MenuItem* item);
    static ChoseOnlyMenu* createWithArray(const std::vector<qoru::MenuItem*>& items);

    // Makes the item the chosen one without changing any look; the caller shows it selected.
    void setNowItem(qoru::MenuItem* item) { selectedItem_ = item; }
    qoru::MenuItem* getNowItem() const { return selectedItem_; }
    // Shows the chosen item unselected and clears the choice.
    void becameBack();

    bool onTouchBegan(qoru::Touch* touch, qoru::Event* event) override;
    void onTouchMoved(qoru::Touch* touch, qoru::Event* event) override;
    void onTouchEnded(qoru::Touch* touch, qoru::Event* event) override;

protected:
    // Every child is looked at, last to first, so the first child in child order that holds the point wins;
    // on the way the items the touch is not on, other than the chosen one, are shown unselected.
    qoru::MenuItem* getItemForTouch(qoru::Touch* touch, const qoru::Camera* camera) override;

private:
    ChoseOnlyMenu() = default;
};
