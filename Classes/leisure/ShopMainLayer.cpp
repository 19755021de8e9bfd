#include "leisure/ShopMainLayer.h"

#include "core/GameManager.h"
#include "platform/engine/Scene.h"

using namespace qoru;

Scene* ShopMainLayer::createScene(int page) {
    Scene* scene = Scene::create();
    if (ShopMainLayer* layer = create(page))
        scene->addChild(layer);
    scene->setName("ShopMainLayer");
    return scene;
}

ShopMainLayer* ShopMainLayer::create(int page) {
    auto* layer = new ShopMainLayer();
    layer->page_ = page;
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->setName("ShopMainLayer");
    GameManager::shareGameManager()->setsceneTag(5);
    layer->autorelease();
    return layer;
}
