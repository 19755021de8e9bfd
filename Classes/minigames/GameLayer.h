#pragma once

#include "core/StandInLayer.h"

// Stand-in until the fruit game is built: its name and a "continue" button that ends the play in the
// result pop-up, as the game does.
class GameLayer : public StandInLayer {
public:
    static GameLayer* create(bool storyMode);
};
