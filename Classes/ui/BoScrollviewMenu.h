#pragma once

#include <vector>

#include "platform/engine/Menu.h"

// A menu for buttons inside a scroll view: it lets every touch through to the view and activates an item
// only when the finger has moved less than clickDistance, so a drag over the buttons scrolls instead.
class BoScrollviewMenu : public qoru::Menu {
public:
    static BoScrollviewMenu* create();
    // Items up to the first null.
    template <class... Items> static BoScrollviewMenu* create(qoru::MenuItem* first, Items... rest) {
        std::vector<qoru::MenuItem*> items;
        bool ended = false;
        for (qoru::MenuItem* item : {first, qoru::MenuItemToggle::itemOrNull(rest)...}) {
            ended = ended || item == nullptr;
            if (!ended)
                items.push_back(item);
        }
        return createWithArray(items);
    }
    template <class... Items> static BoScrollviewMenu* createWithItems(qoru::MenuItem* first, Items... rest) {
        return create(first, rest...);
    }
    static BoScrollviewMenu* createWithArray(const std::vector<qoru::MenuItem*>& items);

    bool initWithArray(const std::vector<qoru::MenuItem*>& items) override;

    bool onTouchBegan(qoru::Touch* touch, qoru::Event* event) override;
    void onTouchMoved(qoru::Touch* touch, qoru::Event* event) override;
    void onTouchEnded(qoru::Touch* touch, qoru::Event* event) override;
    void onTouchCancelled(qoru::Touch* touch, qoru::Event* event) override;

    static constexpr float clickDistance = 15;

    // Where the current touch began, converted into the menu's space twice. Measured against a point
    // converted the same way, the distance is the finger's movement whether the scroll view's container
    // stands still or follows the finger.
    qoru::Vec2 touchBeganPoint;

private:
    BoScrollviewMenu() = default;
    qoru::Vec2 twiceInNodeSpace(const qoru::Touch* touch) const;
};
