#pragma once

#include "platform/engine/Sprite.h"

// A card of the memory game: a face (tag 1) and a back (tag 2) centred on the card, turned about the
// vertical axis. The card counts as open from the moment a flip starts.
class FlopCard : public qoru::Sprite {
public:
    // A closed card. Autoreleased; null when the initialisation fails.
    static FlopCard* create(qoru::Sprite* face, qoru::Sprite* back, float flipTime);

    virtual bool init(qoru::Sprite* face, qoru::Sprite* back, float flipTime);
    // Turns the card over and gives the new state.
    virtual bool openCard();

    // Dresses the face with the goods' icon and title.
    void setCardType(int goodsId);
    int getCardType() const { return cardType; }
    bool getisOpen() const { return isOpen; }

    static constexpr int faceTag = 1;
    static constexpr int backTag = 2;

private:
    FlopCard() = default;

    float flipTime = 0.5f;
    bool isOpen = false;
    int cardType = 0;
};
