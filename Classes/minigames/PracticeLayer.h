#pragma once

#include "core/StandInLayer.h"

// Stand-in until the screen is built: its name and a "continue" button that does what the screen does at its end.
class PracticeLayer : public StandInLayer {
public:
    static qoru::Scene* createScene();
};
