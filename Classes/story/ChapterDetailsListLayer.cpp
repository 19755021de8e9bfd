#include "story/ChapterDetailsListLayer.h"

#include "platform/engine/Scene.h"

using namespace qoru;

Scene* ChapterDetailsListLayer::createSceneWithID(int chapter) {
    return sceneWith(createStandIn<ChapterDetailsListLayer>("ChapterDetailsListLayer"), "ChapterDetailsListLayer");
}
