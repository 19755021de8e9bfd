#pragma once

#include "core/StandInLayer.h"

// Stand-in until the screen is built: its name and a "continue" button that does what the screen does at its end.
class LinkLayer : public StandInLayer {
public:
    static LinkLayer* create(bool storyMode);
};
