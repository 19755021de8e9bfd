#include "screens/Knapsack.h"

#include "core/GameManager.h"
#include "platform/engine/Scene.h"

using namespace qoru;

Scene* Knapsack::createScene() {
    Scene* scene = Scene::create();
    if (Knapsack* layer = create())
        scene->addChild(layer);
    scene->setName("Knapsack");
    return scene;
}

Knapsack* Knapsack::create() {
    auto* layer = new Knapsack();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->setName("Knapsack");
    GameManager::shareGameManager()->setsceneTag(4);
    layer->autorelease();
    return layer;
}
