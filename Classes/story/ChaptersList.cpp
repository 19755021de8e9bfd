#include "story/ChaptersList.h"

#include "core/GameManager.h"
#include "platform/engine/Scene.h"

using namespace qoru;

Scene* ChaptersList::createScene() {
    Scene* scene = Scene::create();
    if (ChaptersList* layer = create())
        scene->addChild(layer);
    scene->setName("ChaptersList");
    return scene;
}

ChaptersList* ChaptersList::create() {
    auto* layer = new ChaptersList();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->setName("ChaptersList");
    GameManager::shareGameManager()->setsceneTag(3);
    layer->autorelease();
    return layer;
}
