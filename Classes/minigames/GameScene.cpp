#include "minigames/GameScene.h"

#include "minigames/GameLayer.h"

using namespace qoru;

GameScene* GameScene::create() {
    auto* scene = new GameScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool GameScene::init() {
    if (!Scene::init())
        return false;
    setName("GameScene");
    if (GameLayer* layer = GameLayer::create(false))
        addChild(layer);
    return true;
}
