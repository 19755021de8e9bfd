#include "minigames/PracticeLayer.h"

#include "platform/engine/Scene.h"

using namespace qoru;

Scene* PracticeLayer::createScene() {
    return sceneWith(createStandIn<PracticeLayer>("PracticeLayer"), "PracticeLayer");
}
