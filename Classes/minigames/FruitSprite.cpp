/*
 * Gives the caller a sprite with its kind set, falling back to an empty sprite; null means that
 * even the empty one could not be initialised.
 */
#include "minigames/FruitSprite.h"

#include "platform/base/Log.h"

using namespace qoru;

FruitSprite* FruitSprite::createFruit(int kind, const std::string& frameName) {
    auto* fruit = new FruitSprite();
    if (!fruit->initWithSpriteFrameName(frameName)) {
        log("FruitSprite: no frame %s; an empty fruit stands in", frameName.c_str());
        if (!fruit->init()) {
            delete fruit;
            return nullptr;
        }
    }
    fruit->autorelease();
    fruit->setNum(kind);
    return fruit;
}
