#pragma once

#include <string>

#include "platform/engine/Sprite.h"

// A thrown fruit of the fruit-cutting game; kind 5 is the bomb.
class FruitSprite : public qoru::Sprite {
public:
    // A sprite of the named frame of the loaded sheets, with the kind. Autoreleased; a missing frame gives
    // an empty fruit (and a log line), so that a broken sheet does not stop the play.
    static FruitSprite* createFruit(int kind, const std::string& frameName);

    virtual int getNum() const { return num; }
    virtual void setNum(int value) { num = value; }

    static constexpr int bombKind = 5;

private:
    FruitSprite() = default;

    int num = 0;
};
