#include "story/guideMovie.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "screens/SetName.h"

using namespace qoru;

Scene* guideMovie::createScene() {
    return sceneWith(
        createStandIn<guideMovie>(
            "guideMovie", [](StandInLayer*) { Director::getInstance()->replaceScene(SetName::createScene(true)); }),
        "guideMovie");
}
