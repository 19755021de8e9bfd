#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"

namespace qoru {
class Event;
class Menu;
class MenuItem;
class Ref;
class Scene;
class Sprite;
class Touch;
} // namespace qoru

// Mini-game 2: the player bets gold on one die showing small (1 to 3) or big (4 to 6); a right guess pays
// three times the bet. The day's free play lands in the guessed half four times in five. In story mode
// there is no bet, the roll always matches the guess, and confirming the win message hands the section
// back with "attackOver".
class DiceGame : public ELayer, public gameObject {
public:
    // Autoreleased; null when the initialisation fails.
    static DiceGame* createDiceGameLayer(bool storyMode, bool freeRoll);
    // A practice play in a new scene.
    static qoru::Scene* createScene(bool storyMode, bool freeRoll);
    ~DiceGame() override;

    virtual bool init(bool storyMode, bool freeRoll);
    virtual int getmapNum() const { return mapNum; }
    virtual void setmapNum(int value) { mapNum = value; }
    virtual int getstageNum() const { return stageNum; }
    virtual void setstageNum(int value) { stageNum = value; }
    virtual int getCoinNum() const { return CoinNum; }
    virtual void setCoinNum(int value) { CoinNum = value; }
    virtual int getGuessNum() const { return GuessNum; }
    virtual void setGuessNum(int value) { GuessNum = value; }
    virtual int getGuessNum1() const { return GuessNum1; }
    virtual void setGuessNum1(int value) { GuessNum1 = value; }
    virtual int getStartGameEventID() const { return StartGameEventID; }
    virtual void setStartGameEventID(int value) { StartGameEventID = value; }

    void onEventFin(EventLayer* event) override;
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event) { return true; }

    // Builds the board: the die, the bets (practice), the guesses and the start button.
    void startGame();
    void chooseCoinClicked(qoru::Ref* sender);
    void chooseGuessClicked(qoru::Ref* sender);
    // Takes the bet and rolls. Modifies: "gold", saved at once, so that ending the app does not undo a bet.
    void startGameClicked(qoru::Ref* sender);
    // The roll has stopped: the badge, then the result pop-up or the story's win message.
    // Modifies: "gold" and the bag on a won practice play, saved before the pop-up shows.
    void endGame(float dt);

    bool isStoryMode() const { return plot; }
    bool isFreeRoll() const { return freeRoll; }

    static constexpr int small = 1;
    static constexpr int big = 6;
    static constexpr int bets[3] = {100, 300, 500};
    static constexpr const char* noGoldForBet = "没有足够的金币下注";
    static constexpr const char* storyRules = "请点击你要下注的范围：1-3点为［小］；4-6点为［大］，选择确定后骰子转动，"
                                              "停止时最上面所显的数字即为你的结果。来试试吧！";
    static constexpr const char* storyWinSmall = "当前数字为小，恭喜你赢了！";
    static constexpr const char* storyWinBig = "当前数字为大，恭喜你赢了！";

private:
    DiceGame() = default;
    // The face of the die, its half stored in GuessNum1.
    int drawFace();
    void showStoryWin();
    void showResult(const qoru::ValueMap& result);

    bool plot = false;
    bool freeRoll = false;
    int mapNum = 0;
    int stageNum = 0;
    int CoinNum = 100;
    int GuessNum = big;
    int GuessNum1 = 0;
    int StartGameEventID = 0;
    bool boardBuilt = false;

    qoru::Sprite* dice = nullptr;
    qoru::Menu* coinMenu = nullptr;
    qoru::Menu* guessMenu = nullptr;
    qoru::Menu* startMenu = nullptr;
    qoru::MenuItem* startButton = nullptr;
};
