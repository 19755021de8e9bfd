#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Geometry.h"

namespace qoru {
class Event;
class Label;
class Scene;
class Sprite;
class Touch;
} // namespace qoru

class WhiteBlock;

// Mini-game 5: single tiles scroll down three lanes; the player taps the lowest tile not yet tapped, 30
// points a tile, and the scrolling speeds up by half a point a tick for every five tiles. Tapping empty
// screen or letting the lowest untapped tile pass the bottom ends the play, whose score is paid as gold.
class WhiteBlockGame : public ELayer, public gameObject {
public:
    // Autoreleased; null when the initialisation fails.
    static WhiteBlockGame* createWhiteBlockLayer(bool storyMode);
    // A practice play in a new scene.
    static qoru::Scene* createScene(bool storyMode);
    ~WhiteBlockGame() override;

    virtual bool init(bool storyMode);
    virtual int getStartGameEventID() const { return StartGameEventID; }
    virtual void setStartGameEventID(int value) { StartGameEventID = value; }
    virtual bool getGameIsStarted() const { return gameIsStarted; }
    virtual void setGameIsStarted(bool value) { gameIsStarted = value; }

    void onExit() override;
    void onEventFin(EventLayer* event) override;
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);

    // One line at the height: its tile in one of the three lanes.
    void addNormalLine(float y);
    // The toast, then the scrolling 2 s later.
    void startGame();
    // The scrolling tick.
    void updateBG(float dt);
    // Modifies: "gold", the bag and the best score, saved before the pop-up shows.
    void endGame();

    int getTapCount() const { return tapCount; }
    // Points a tick at the current tap count.
    float speed() const;

    static constexpr int music = 23;
    static constexpr int tapEffect = 42;
    static constexpr int missEffect = 41;
    static constexpr int pointsPerTile = 30;
    static constexpr float passLine = -120;
    static constexpr float lineGap = 260;
    static constexpr float tickInterval = 0.01f;
    static constexpr const char* startMessage = "游戏开始";

private:
    WhiteBlockGame();
    void lostByPassing(WhiteBlock* passed);
    void stopPlay();

    bool plot = false;
    int StartGameEventID = 0;
    bool gameIsStarted = false;
    bool ended = false;
    bool scrolling = false;
    int tapCount = 0;
    qoru::Size visibleSize;
    qoru::Label* scoreLabel = nullptr;
    qoru::Sprite* background1 = nullptr;
    qoru::Sprite* background2 = nullptr;
};
