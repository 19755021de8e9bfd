#pragma once

#include "core/StandInLayer.h"

// Stand-in until the screen is built: its name and a "continue" button that does what the screen does at its end.
class attackLayer : public StandInLayer {
public:
    static attackLayer* creatWithStageId(int fightRow, int chapter, int stage);
};
