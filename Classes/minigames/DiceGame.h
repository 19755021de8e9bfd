#pragma once

#include "core/StandInLayer.h"

// Stand-in until the screen is built: its name and a "continue" button that does what the screen does at its end.
class DiceGame : public StandInLayer {
public:
    static DiceGame* createDiceGameLayer(bool storyMode, bool freeRoll);
    void setmapNum(int value) { mapNum = value; }
    void setstageNum(int value) { stageNum = value; }
    int getmapNum() const { return mapNum; }
    int getstageNum() const { return stageNum; }

private:
    int mapNum = 0;
    int stageNum = 0;
};
