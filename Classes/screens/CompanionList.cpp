#include "screens/CompanionList.h"

#include "core/GameManager.h"
#include "platform/engine/Scene.h"

using namespace qoru;

Scene* CompanionList::createScene() {
    Scene* scene = Scene::create();
    if (CompanionList* layer = create())
        scene->addChild(layer);
    scene->setName("CompanionList");
    return scene;
}

CompanionList* CompanionList::create() {
    auto* layer = new CompanionList();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->setName("CompanionList");
    GameManager::shareGameManager()->setsceneTag(2);
    layer->autorelease();
    return layer;
}
