#include "screens/SetName.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "screens/MainLayer.h"

using namespace qoru;

Scene* SetName::createScene(bool withIntro) {
    return sceneWith(
        createStandIn<SetName>("SetName",
                               [](StandInLayer*) { Director::getInstance()->replaceScene(MainLayer::createScene()); }),
        "SetName");
}
