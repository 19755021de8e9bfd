/*
 * Runs an editor timeline once as a scene of its own and then replaces that scene with the title.
 * The setup sends the start request, stores the device's music setting, starts the music and hooks
 * the timeline's callbacks. Both the last frame and a tap end in leaveForTitle, where a flag lets
 * only the first of them through.
 */
#include "story/startMovieScene.h"

#include "bridge/Plovex_android.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/VeyUserDefault.h"
#include "platform/engine/ActionTimeline.h"
#include "platform/engine/CSLoader.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Scene.h"
#include "screens/StartGame.h"
#include "server/HttpServer.h"

using namespace qoru;

namespace {
const char* const movieFile = "yingmodonghua/op.csb";
} // namespace

Scene* startMovieScene::createScene() {
    Scene* scene = Scene::create();
    scene->setName("startMovieScene");
    if (startMovieScene* movie = create())
        scene->addChild(movie);
    return scene;
}

bool startMovieScene::init() {
    if (!ELayer::init())
        return false;
    setName("startMovieScene");
    Plovex_android* java = m_gameManager->getPlovex();
    HttpServer::getInstance()->sendHttpRequestByPost(startReply, java->c2d_getPhoneMessage(), 0);
    VeyUserDefault::shared()->saveBool("ismusic", java->c2d_isMusicOn());
    m_gameManager->getGameAudio()->playMusci(movieMusic);

    Size visible = Director::getInstance()->getVisibleSize();
    Node* node = CSLoader::createNode(movieFile);
    node->setPosition(Vec2(visible.width / 2, visible.height / 2));
    addChild(node);
    ActionTimeline* timeline = CSLoader::createTimeline(movieFile);
    node->runAction(timeline);
    // Without looping, frames 0 to 4600 run once, and the last-frame callback moves on when nobody
    // taps.
    timeline->gotoFrameAndPlay(0, lastFrame, false);
    timeline->setFrameEventCallFunc([this](Frame* frame) { onFrameEvent(frame); });
    timeline->setLastFrameCallFunc([this] { leaveForTitle(); });

    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(false);
    touches->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
    return true;
}

void startMovieScene::onFrameEvent(Frame* frame) { playFrameEffect(frame); }

void startMovieScene::playFrameEffect(Frame* frame) {
    // Other kinds of frame give null here and are ignored; an event with an unlisted name plays
    // nothing.
    auto* event = dynamic_cast<EventFrame*>(frame);
    if (!event)
        return;
    if (event->getEvent() == "playeffect_34")
        GameManager::shareGameManager()->getGameAudio()->playEffect(34);
    else if (event->getEvent() == "playeffect_14")
        GameManager::shareGameManager()->getGameAudio()->playEffect(14);
}

bool startMovieScene::onTouchBegan(Touch* touch, Event* event) {
    leaveForTitle();
    return true;
}

void startMovieScene::leaveForTitle() {
    // replaceScene takes effect at the next frame, so a tap and the last frame can both arrive
    // while this scene still runs.
    if (leaving_)
        return;
    leaving_ = true;
    Director::getInstance()->replaceScene(StartGame::createScene(true));
}
