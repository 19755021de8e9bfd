#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"

namespace qoru {
class Event;
class Ref;
class Sprite;
class Touch;
} // namespace qoru

// The modal pop-up that ends every practice play of a mini-game: what the play won (the goods of the
// result map with their counts) or lost, a button back to the mini-game menu and one that buys another
// play of the same game. The game granted and saved its result before it made the pop-up.
class SmallGameRewardLayer : public ELayer, public gameObject {
public:
    // The result map holds "result" (1 won), the goods won by id in decimal ("39" gold) or "gold" lost.
    // Autoreleased; null when the initialisation fails. The caller adds it over the game.
    static SmallGameRewardLayer* createSmallGameRewardLayer(int gameId, const qoru::ValueMap& result);

    virtual bool init(int gameId, qoru::ValueMap result);
    virtual int getSmallGameID() const { return SmallGameID; }
    virtual void setSmallGameID(int value) { SmallGameID = value; }

    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event) { return true; }

    void initSmallGameRewardLayer1(int gameId, const qoru::ValueMap& result);
    void initSmallGameRewardLayer3(const qoru::ValueMap& result);
    void initSmallGameFailedLayer(int gameId, const qoru::ValueMap& result);
    // Charges the price of another play and starts it; too few diamonds (or, for the dice, too little gold)
    // show the not-enough prompt and charge nothing.
    // Modifies: "diamond", saved at once so that ending the app does not refund the play.
    void btnAgainGameClicked(qoru::Ref* sender);
    void btnBackClicked(qoru::Ref* sender);

    // The diamonds another play of the game costs.
    static int againPrice(int gameId) { return gameId == 6 ? 10 : 3; }
    static constexpr int panelTag = 0;
    static constexpr const char* lossText = "损失了%d金币";

private:
    SmallGameRewardLayer() = default;
    qoru::Sprite* panel() const;
    void addButtons(int gameId);

    int SmallGameID = 0;
};
