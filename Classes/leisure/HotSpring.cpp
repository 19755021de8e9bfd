#include "leisure/HotSpring.h"

#include "core/GameManager.h"
#include "platform/engine/Scene.h"

using namespace qoru;

Scene* HotSpring::createScene() {
    Scene* scene = Scene::create();
    if (HotSpring* layer = create())
        scene->addChild(layer);
    scene->setName("HotSpring");
    return scene;
}

HotSpring* HotSpring::create() {
    auto* layer = new HotSpring();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->setName("HotSpring");
    layer->autorelease();
    return layer;
}
