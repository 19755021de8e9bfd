#pragma once

#include "platform/engine/Scene.h"

// The scene of the fruit game: its initialisation adds the game layer in practice mode.
class GameScene : public qoru::Scene {
public:
    static GameScene* create();
    bool init() override;

private:
    GameScene() = default;
};
