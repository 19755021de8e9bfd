#pragma once

#include "platform/base/Ref.h"

// The builder of the battle's skill animations. The game manager creates the one instance at start-up
// and keeps it for the battle; the animations themselves come with the battle.
class GameMovie : public qoru::Ref {
public:
    GameMovie() = default;
};
