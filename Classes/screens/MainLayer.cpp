#include "screens/MainLayer.h"

#include "core/GameManager.h"
#include "platform/engine/Scene.h"

using namespace qoru;

Scene* MainLayer::createScene() {
    Scene* scene = Scene::create();
    if (MainLayer* layer = create())
        scene->addChild(layer);
    scene->setName("MainLayer");
    return scene;
}

MainLayer* MainLayer::create() {
    auto* layer = new MainLayer();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->setName("MainLayer");
    GameManager::shareGameManager()->setsceneTag(1);
    layer->autorelease();
    return layer;
}
