#pragma once

#include <string>
#include <vector>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Geometry.h"

namespace qoru {
class Event;
class Label;
class LabelAtlas;
class Node;
class ParticleSystem;
class Touch;
} // namespace qoru

class FruitSprite;

// Mini-game 4: for 15 seconds fruits fly in arcs from the lower right and the player cuts them with a
// moving finger, 100 points a fruit and 20 more inside the combo window; cutting the bomb ends the play
// at once. The score is paid as gold and the best score kept.
class GameLayer : public ELayer, public gameObject {
public:
    // Autoreleased; null when the initialisation fails.
    static GameLayer* create(bool storyMode);
    ~GameLayer() override;

    virtual bool initWithFlag(bool storyMode);
    virtual bool getPlot() const { return plot; }
    virtual void setPlot(bool value) { plot = value; }
    virtual int getStartGameEventID() const { return StartGameEventID; }
    virtual void setStartGameEventID(int value) { StartGameEventID = value; }

    void update(float dt) override;
    void onExit() override;
    void onEventFin(EventLayer* event) override;
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);
    virtual void onTouchMoved(qoru::Touch* touch, qoru::Event* event);
    virtual void onTouchEnded(qoru::Touch* touch, qoru::Event* event);

    void initData();
    void initFruit();
    void initUI();
    // The start message, then the play half a second later.
    void tipsArm();
    void gameStart();
    void throwFruit();
    void throwFruitX();
    // Takes away the fruits that left at the bottom.
    void checkRemove();
    void showScoreTips(const qoru::Vec2& position, int points);
    void selfremove(qoru::Node* node);
    // Modifies: "gold", the bag and the best score, saved before the pop-up shows.
    void gameOver();

    int getScore() const { return score; }
    float getComboWindow() const { return comboWindow; }
    bool getIsGameOver() const { return isGameOver == 1; }
    const std::vector<FruitSprite*>& getFruits() const { return fruits; }

    // The fruit table: points and frames by kind.
    struct FruitKind {
        int kind = 0;
        int points = 0;
        std::string whole;
        std::string half1;
        std::string half2;
    };
    const std::vector<FruitKind>& getFruitTable() const { return fruitTable; }

    static float throwtime;
    static constexpr int music = 39;
    static constexpr int cutEffect = 7;
    static constexpr int bombEffect = 3;
    static constexpr float playTime = 15;
    static constexpr float removeLine = -50;
    static constexpr int comboBonus = 20;
    static constexpr const char* startMessage = "游戏开始";

private:
    GameLayer() = default;
    // Creates, places and lists one fruit; the flight is the caller's.
    FruitSprite* launch(int& dx);
    // Throws one fruit on an arc from left, up to topBase and a random 0 to 99 more, and down to bottom.
    void throwAlong(float left, float topBase, float bottom);
    void cut(FruitSprite* fruit);
    void detachBlade();

    std::vector<FruitKind> fruitTable;
    std::vector<FruitSprite*> fruits;
    qoru::Vec2 currentPoint;
    int score = 0;
    float comboWindow = 0;
    int isGameOver = 0;
    float throwTimer = 0;
    float gameTimer = 0;
    qoru::LabelAtlas* countdown = nullptr;
    qoru::Label* scoreLabel = nullptr;
    qoru::ParticleSystem* blade = nullptr;
    bool comboFlag = false;
    bool plot = false;
    int StartGameEventID = 0;
    bool started = false;
    bool resultShown = false;
};
