#include "battle/guideAttackLayer.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "screens/MainLayer.h"

using namespace qoru;

Scene* guideAttackLayer::createScene() {
    return sceneWith(
        createStandIn<guideAttackLayer>(
            "guideAttackLayer", [](StandInLayer*) { Director::getInstance()->replaceScene(MainLayer::createScene()); }),
        "guideAttackLayer");
}
