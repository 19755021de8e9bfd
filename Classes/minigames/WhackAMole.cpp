#include "minigames/WhackAMole.h"

#include "platform/engine/Scene.h"

using namespace qoru;

Scene* WhackAMole::createScene() { return sceneWith(createStandIn<WhackAMole>("WhackAMole"), "WhackAMole"); }
