/*
 * Animates a button with one tagged scale action: a press runs it towards the larger scale and a
 * release towards the normal one, both through the same helper, while a disabled item skips the
 * base handling and the animation alike.
 */
#include "ui/BoMenuItemSpriteScale.h"

#include "platform/engine/ActionInterval.h"

using namespace qoru;

BoMenuItemSpriteScale* BoMenuItemSpriteScale::itemFromNormalSprite(Node* normalSprite, Node* selectedSprite,
                                                                   Node* disabledSprite, const MenuCallback& callback) {
    auto* item = new BoMenuItemSpriteScale();
    item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback);
    item->autorelease();
    return item;
}

void BoMenuItemSpriteScale::activate() { MenuItemSprite::activate(); }

void BoMenuItemSpriteScale::scaleTo(float scale) {
    if (normalScale == 0)
        normalScale = 1.0f;
    if (pressedScale == 0)
        pressedScale = 1.25f;
    stopActionByTag(scaleActionTag);
    Action* action = ScaleTo::create(scaleTime, scale);
    action->setTag(scaleActionTag);
    runAction(action);
}

void BoMenuItemSpriteScale::selected() {
    if (!isEnabled())
        return;
    MenuItemSprite::selected();
    // The default is repeated because the argument is worked out before scaleTo fills the fields:
    // on the first press pressedScale is still 0, so 1.25 is passed.
    scaleTo(pressedScale == 0 ? 1.25f : pressedScale);
}

void BoMenuItemSpriteScale::unselected() {
    if (!isEnabled())
        return;
    MenuItemSprite::unselected();
    scaleTo(normalScale == 0 ? 1.0f : normalScale);
}
