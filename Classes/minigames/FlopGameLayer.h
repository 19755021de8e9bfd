#pragma once

#include <functional>
#include <vector>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Geometry.h"
#include "platform/base/Value.h"

namespace qoru {
class ActionInterval;
class Event;
class Node;
class Scene;
class Sprite;
class Touch;
} // namespace qoru

class FlopCard;
class MaskLayer;

// Mini-game 6: the player and a computer opponent take turns on sixteen face-down cards, eight goods
// twice each. A matched pair is won and the same side tries again; a miss passes the turn. The player
// receives one of every goods of the pairs won (a gold pair pays 1000 gold); the opponent opens closed
// cards at random and remembers nothing.
class FlopGameLayer : public ELayer, public gameObject {
public:
    // Autoreleased; null when the initialisation fails.
    static FlopGameLayer* create(bool storyMode);
    // A practice play in a new scene.
    static qoru::Scene* createScene(bool storyMode);
    ~FlopGameLayer() override;

    virtual bool init(bool storyMode);
    virtual int getStartGameEventID() const { return StartGameEventID; }
    virtual void setStartGameEventID(int value) { StartGameEventID = value; }

    void onExit() override;
    void onEventFin(EventLayer* event) override;
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);
    virtual void onTouchEnded(qoru::Touch* touch, qoru::Event* event);

    void initPublicUI();
    void initGame();
    void initCardData();
    // The deal: the eight goods, each on two cards at random places.
    void initCardUI();
    FlopCard* produceCard(int goodsId);
    void NPCOpenOne();
    void NPCOpenTwo();
    // Compares the two picks under a touch mask.
    void addTipsArm();
    void turnBack();
    // Highlights the side that plays next.
    void flashArm();
    void removeTipsArm();
    void checkWhoesTurn(bool matched);
    void updateData();
    void starAction(FlopCard* card);
    qoru::ActionInterval* getBezierAct(FlopCard* card);
    void onDestination(qoru::Node* icon);
    // Modifies: "gold" and the bag, saved before the pop-up shows.
    void gameSettlement();

    // The goods of the eight pairs for the clothes held, drawing from the random source.
    static std::vector<int> drawCardTypes(const qoru::ValueVector& clothes);

    const std::vector<FlopCard*>& getCards() const { return cards; }
    const std::vector<int>& getPlayerPairs() const { return playerPairs; }
    const std::vector<int>& getNpcPairs() const { return npcPairs; }
    const std::vector<int>& getCardTypes() const { return cardTypes; }
    bool getisPlayerTurn() const { return isPlayerTurn; }
    bool getisBusy() const { return isBusy; }
    qoru::Sprite* getTurnMarker() const { return turnMarker; }
    // Board place i (0 to 15) on the screen.
    qoru::Vec2 boardPosition(int index) const;

    static constexpr int music = 39;
    static constexpr int openEffect = 40;
    static constexpr int matchEffect = 38;
    static constexpr int missEffect = 41;
    static constexpr int goldPairPay = 1000;
    static constexpr float flipTime = 0.5f;

private:
    FlopGameLayer();
    std::vector<FlopCard*> closedCards() const;
    bool picksMatch() const;
    void runLater(float delay, const std::function<void()>& step);

    bool plot = false;
    int StartGameEventID = 0;
    bool started = false;
    bool settled = false;
    qoru::Size cardSize;
    qoru::Sprite* background = nullptr;
    qoru::Sprite* turnMarker = nullptr;
    qoru::Sprite* heroine = nullptr;
    qoru::Sprite* opponent = nullptr;
    bool isPlayerTurn = true;
    std::vector<int> playerPairs;
    std::vector<int> npcPairs;
    std::vector<FlopCard*> cards;
    std::vector<qoru::Vec2> playerPileSlots;
    std::vector<qoru::Vec2> npcPileSlots;
    std::vector<qoru::Vec2> boardPositions;
    FlopCard* firstPick = nullptr;
    FlopCard* secondPick = nullptr;
    MaskLayer* tipsMask = nullptr;
    qoru::Sprite* banner = nullptr;
    std::vector<int> cardTypes;
    bool isBusy = false;
};
