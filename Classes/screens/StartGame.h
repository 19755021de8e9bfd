#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Scene;
} // namespace qoru

// The title screen as far as the start of the game needs it: building it creates the game manager
// (through gameObject), switches sound on and plays the title music. Its buttons and the roads of a
// new or continued game come with the title screens.
class StartGame : public ELayer, public gameObject {
public:
    // A new scene holding the title; animated asks for the entrance animation.
    static qoru::Scene* createScene(bool animated);
    static StartGame* create(bool animated);

    bool init(bool animated);
    bool isAnimated() const { return animated_; }

    static constexpr int titleMusic = 30;

private:
    StartGame() = default;

    bool animated_ = false;
};
