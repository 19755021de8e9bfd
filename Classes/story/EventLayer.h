#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/Layer.h"

namespace qoru {
class Action;
class Event;
class Label;
class LayerColor;
class Menu;
class MenuItemSprite;
class Scene;
class Sprite;
class Touch;
} // namespace qoru

class PlayerSprite;

// A dialogue event: plays the script "csv/%d.csv" row by row over its host screen, swallowing every touch
// its own buttons do not take. At the end it records the event as seen, tells the host (an ELayer) through
// onEventFin and removes itself. Column 1 of a row is the command word, column 2 the 1-based row to jump
// to (0: the next one), column 3 a sound effect, columns 4 on the arguments.
class EventLayer : public qoru::Layer, public gameObject {
public:
    // Autoreleased; null when the layer cannot initialise.
    static EventLayer* newLayer(int eventId, bool allowSkip);
    // A scene of its own holding the event; at the end the scene is popped.
    static qoru::Scene* sceneWithID(int eventId, bool allowSkip);
    ~EventLayer() override;

    // Builds the fixed nodes, reads the script and runs its first row.
    bool initData(int eventId, bool allowSkip);
    // Every touch that reaches the layer is taken.
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);

    virtual int geteventId() const { return eventId; }
    virtual void seteventId(int value) { eventId = value; }
    virtual int getCGMoveTime() const { return CGMoveTime; }
    virtual void setCGMoveTime(int value) { CGMoveTime = value; }
    virtual bool getisScene() const { return isScene; }
    virtual void setisScene(bool value) { isScene = value; }
    virtual int getEventPoint() const { return EventPoint; }
    virtual void setEventPoint(int value) { EventPoint = value; }
    virtual std::string getOutChara() const { return OutChara; }
    virtual void setOutChara(std::string value) { OutChara = std::move(value); }
    virtual int getsentencePointer() const { return sentencePointer; }
    virtual void setsentencePointer(int value) { sentencePointer = value; }
    virtual int getcharPointer() const { return charPointer; }
    virtual void setcharPointer(int value) { charPointer = value; }
    virtual int gett() const { return t; }
    virtual void sett(int value) { t = value; }

    // A command of the scripts: its word, the fewest columns a row of it needs, and the action that runs it.
    struct Command {
        const char* word;
        size_t columns;
        void (EventLayer::*run)();
    };
    // The command of a row's word; null when the interpreter knows no such word.
    static const Command* commandOf(const std::string& word);

    // The interpreter.
    void actionEvent();
    void nextEvent();
    // Ends the event once: a later call (a second skip, a fin after a skip) changes nothing.
    void actionFin();
    void skipGuideEvent();
    bool isFinishing() const { return finishing_; }

    // Dialogue.
    void actionSay();
    void sayNew();
    void nextSentence();
    void onClickTextField(qoru::Ref* sender);
    void sayOverFunc();
    // Shows one more character of the sentence (a typewriter nothing schedules); the arrow once complete.
    void typeText(float dt);
    void actionWord();
    void wordsRoll(float dt);
    void wordsClick(qoru::Ref* sender) {}
    void actionChoose();
    void dialogChoose(qoru::Ref* sender);
    void actionReward();
    void actionWait();
    void actionDelay();
    void actionMusic();

    // Stage and pictures.
    void actionScene();
    void actionCGIn();
    void actionCgout();
    void actionCGMove();
    void actionCGScale();
    void actionShake();
    void actionBeat();
    void actionHeart();
    void actionAnimate();
    void actionAnimateStop();
    void sceneCallFo(qoru::Sprite* sprite, int number);
    void cginCallFo2(qoru::Sprite* sprite, const std::string& id);
    void updateCGMoveTime(float dt);
    qoru::Action* shakeAction(int kind);

    // Characters.
    void actionIn();
    void actionOut();
    void actionEmote();
    void actionMove();
    void actionFlip();
    // The character in the slot a word names ("left", "right", anything else the centre), or null.
    PlayerSprite* selectPlayerSpriteFromString(const qoru::Value& word);

    // Pieces of a text of at most count characters (UTF-8 code points).
    static std::vector<std::string> cutByCharacters(const std::string& text, size_t count);

    // The naming scene (with or without its intro), where the guide skip of the prologue leads. The naming
    // screen registers its creator; until then that skip logs and the event plays on.
    static void setNamingScene(std::function<qoru::Scene*(bool)> naming);

    static constexpr int panelTag = 4;
    static constexpr int wordOverlayTag = 5;

protected:
    EventLayer() = default;

    // Cells of the current row; a missing cell reads as empty.
    std::string cell(size_t column) const;
    int cellInt(size_t column) const;
    float cellFloat(size_t column) const;
    PlayerSprite*& slotFor(const std::string& word);
    // Runs the next row after the delay (at once when it is 0), unless the event is ending.
    void nextAfter(float seconds);
    void addSkipButton(bool guide);
    void finishNow();
    // Runs the current row; rows that end at once follow in a loop, not in nested calls.
    void runRows();
    void endWithoutRows(float dt);

    int eventId = 0;
    int CGMoveTime = 0;
    bool isScene = false;
    int EventPoint = 0;
    std::string OutChara;
    qoru::ValueVector eventRows;
    qoru::ValueVector currentRow;
    qoru::MenuItemSprite* textField = nullptr;
    qoru::Label* textLabel = nullptr;
    qoru::Sprite* portraitSprite = nullptr;
    qoru::Label* nameLabel = nullptr;
    qoru::Sprite* arrowSprite = nullptr;
    qoru::Sprite* heartSprite = nullptr;
    qoru::Sprite* bgSprite = nullptr;
    PlayerSprite* leftChara = nullptr;
    PlayerSprite* centerChara = nullptr;
    PlayerSprite* rightChara = nullptr;
    qoru::LayerColor* flashLayer = nullptr;
    qoru::Sprite* cgSprite = nullptr;
    qoru::ValueVector sentences;
    int sentencePointer = 0;
    int charPointer = 0;
    // Each label here is retained while it is listed.
    std::vector<qoru::Label*> waitingWords;
    std::vector<qoru::Label*> rollingWords;
    int t = 0;

    qoru::Menu* skipMenu_ = nullptr;
    bool finishing_ = false;
    bool dispatching_ = false;
    bool pendingRow_ = false;
};
