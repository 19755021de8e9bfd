#pragma once

#include "core/StandInLayer.h"

// Stand-in until the screen is built: its name and a "continue" button that ends the play in the result
// pop-up, as the game does.
class FlopGameLayer : public StandInLayer {
public:
    static FlopGameLayer* create(bool storyMode);
    static qoru::Scene* createScene(bool storyMode);
};
