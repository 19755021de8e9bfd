/*
 * Assembles the playable scene around a GameLayer and routes the phone's keys to two handlers.
 * Setup has a fixed order: frames first, then the layer that draws with them, then the key
 * listener.
 */
#include "minigames/GameScene.h"

#include "core/GameManager.h"
#include "core/Player.h"
#include "minigames/GameLayer.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/SpriteFrameCache.h"

using namespace qoru;

bool GameScene::init() {
    if (!Scene::init())
        return false;
    setName("GameScene");
    // The sheets come first: the layer's fruit table names their frames.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("fruit/main.plist");
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("fruit/tFruit_default.plist");
    GameLayer* layer = GameLayer::create(false);
    // Without its layer the scene is of no use, so the failure is passed on as a failed init.
    QORU_FAIL_IF(!layer, false, "GameScene: the fruit game could not be made");
    addChild(layer);
    layer->setPlot(false);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode key, Event*) {
        if (key == EventKeyboard::KeyCode::KEY_BACK)
            keyBackClicked();
        else if (key == EventKeyboard::KeyCode::KEY_MENU)
            keyMenuClicked();
    };
    // Bound to the scene as its node, the listener goes away with it, so the captured this stays
    // valid for as long as keys are heard.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void GameScene::keyBackClicked() {
    // Saving has to come before end(), which shuts the director down.
    GameManager::shareGameManager()->getPlayer()->saveProfile();
    Director::getInstance()->end();
}

void GameScene::keyMenuClicked() { log("GameScene: the menu key does nothing here"); }
