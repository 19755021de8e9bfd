#pragma once

#include "core/StandInLayer.h"

// Stand-in until the screen is built: its name, the stars, and a "continue" button that does what the screen
// does at its end. After a win the running section goes on ("attackOver") and the battle goes; after a loss
// the section list opens and offers the companion treatment.
class SettleMentLayer : public StandInLayer {
public:
    static SettleMentLayer* createSettleMentLayer(int worldId, int sectionId, int stageId, int stars);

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

private:
    // Modifies: NumOfStar on a win, NeedShowTreat on a loss.
    void finish();

    int worldID = 0;
    int chaptorID = 0;
    int stageID = 0;
    int starNum = 0;
    bool isLevelUp = false;
};
