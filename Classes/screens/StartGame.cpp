#include "screens/StartGame.h"

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/VeyUserDefault.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"

using namespace qoru;

Scene* StartGame::createScene(bool animated) {
    Scene* scene = Scene::create();
    if (StartGame* title = create(animated))
        scene->addChild(title);
    return scene;
}

StartGame* StartGame::create(bool animated) {
    auto* title = new StartGame();
    if (title->init(animated)) {
        title->autorelease();
        return title;
    }
    delete title;
    return nullptr;
}

bool StartGame::init(bool animated) {
    if (!ELayer::init())
        return false;
    animated_ = animated;
    setName("StartGame");
    Size visible = Director::getInstance()->getVisibleSize();
    Label* title = Label::createWithSystemFont("开始游戏", "Arial", 40);
    title->setPosition(Vec2(visible.width / 2, visible.height / 2));
    addChild(title);
    VeyUserDefault::shared()->saveBool("ismusic", true);
    getGameManager()->getGameAudio()->playMusci(titleMusic);
    return true;
}
