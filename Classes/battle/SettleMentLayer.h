#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"

namespace qoru {
class Layer;
class Ref;
class Sprite;
} // namespace qoru

// The pop-up that closes a battle, on the battle layer. With no stars it shows the loss; with 1 to 3 it pays
// the stage's gold, experience and perhaps a clothes fragment into the profile, recomputes the level and
// shows the stars and rewards one by one. Its OK leads on: the section list after a loss; after a win the
// essence gift on a first clear, else the level-up pop-up when the level rose, else "attackOver".
class SettleMentLayer : public ELayer, public gameObject {
public:
    // Autoreleased; null when the layer cannot initialise.
    static SettleMentLayer* createSettleMentLayer(int worldId, int sectionId, int stageId, int stars);

    bool init() override;

    virtual int getWorldID() const { return worldID; }
    virtual void setWorldID(int value) { worldID = value; }
    virtual int getstageID() const { return stageID; }
    virtual void setstageID(int value) { stageID = value; }
    virtual int getchaptorID() const { return chaptorID; }
    virtual void setchaptorID(int value) { chaptorID = value; }
    virtual int getstarNum() const { return starNum; }
    virtual void setstarNum(int value) { starNum = value; }
    virtual bool getIsLevelUp() const { return isLevelUp; }
    virtual void setIsLevelUp(bool value) { isLevelUp = value; }

    void initData(int worldId, int sectionId, int stageId, int stars);
    // Pays a win's rewards (in memory) and builds the screen.
    // Modifies: "exp", "level", "attackVector", gold, the bag, NumOfStar.
    void showUI();
    void winUI();
    void playArm();
    void shake();
    void gitfLayer();
    void giftArm();
    qoru::Sprite* getSpriteUnit(int id, int number);
    void addSureBtn();
    void failedUI();
    // Modifies: NeedShowTreat after a loss; saves the profile after a win.
    void onSure(qoru::Ref* sender);

    // The level that the experience reaches: level n + 1 needs 25n² + 5n in all.
    static int levelForExperience(int experience);

    const qoru::ValueVector& getRewards() const { return rewards; }
    int getGold() const { return gold; }

    static constexpr int okEffect = 18;
    static constexpr int winEffect = 38;
    static constexpr int lossEffect = 20;

private:
    SettleMentLayer() = default;
    // The fragment drawn for the stage, or 0 when the draw or the bag gives none.
    int drawFragment();

    int worldID = 0;
    int chaptorID = 0;
    int stageID = 0;
    int starNum = 0;
    bool isLevelUp = false;
    qoru::ValueVector rewards;
    int starCount = 0;
    int rewardCount = 0;
    int gold = 0;
    qoru::Layer* starLayer = nullptr;
    qoru::Layer* winLayer = nullptr;
    qoru::ValueMap fightInfo;
};
