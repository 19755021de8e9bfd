#pragma once

#include "platform/engine/Scene.h"

// The scene of the fruit game: it loads the fruit sheets, adds the game layer in practice mode, and hears
// the phone's keys: back ends the app, menu does nothing.
class GameScene : public qoru::Scene {
public:
    // Autoreleased; null when the initialisation fails.
    QORU_CREATE_FUNC(GameScene)
    bool init() override;

    // Modifies: the save file, written before the app ends so that nothing of the play is lost.
    virtual void keyBackClicked();
    virtual void keyMenuClicked();

private:
    GameScene() = default;
};
