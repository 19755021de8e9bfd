#pragma once

#include "platform/engine/MenuItem.h"

// The game's standard button: a sprite item that grows to 1.25 times its size while pressed and goes back
// to its size when released. A disabled button does not react at all.
class BoMenuItemSpriteScale : public qoru::MenuItemSprite {
public:
    // Selected and disabled images may be null. Autoreleased.
    static BoMenuItemSpriteScale* itemFromNormalSprite(qoru::Node* normalSprite, qoru::Node* selectedSprite,
                                                       qoru::Node* disabledSprite, const qoru::MenuCallback& callback);

    void activate() override;
    void selected() override;
    void unselected() override;

    // The tag of the scale action, so that a new press replaces the running one.
    static constexpr int scaleActionTag = 999;
    static constexpr float scaleTime = 0.05f;

private:
    BoMenuItemSpriteScale() = default;
    void scaleTo(float scale);

    // Both start at 0 and take their values the first time they are needed.
    float normalScale = 0;
    float pressedScale = 0;
};
