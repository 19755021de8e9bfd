/*
 * Runs the prologue as a chain of callbacks. init() starts the music and a dialogue event, the end
 * of that event starts the animation, and its last frame or the skip button replaces the scene
 * through toNaming(). Effects along the way come from the timeline's frame events.
 */
#include "story/guideMovie.h"

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionTimeline.h"
#include "platform/engine/CSLoader.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "screens/SetName.h"
#include "story/EventLayer.h"
#include "story/startMovieScene.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {
constexpr const char* prologueAnimation = "yingmodonghua/cg_1.csb";
} // namespace

Scene* guideMovie::createScene() {
    Scene* scene = Scene::create();
    // When the layer cannot be made, the caller still gets a scene, just an empty one.
    if (guideMovie* layer = create())
        scene->addChild(layer);
    scene->setName("guideMovie");
    return scene;
}

bool guideMovie::init() {
    if (!ELayer::init())
        return false;
    setName("guideMovie");
    GameManager* manager = getGameManager();
    manager->getGameAudio()->playMusci(prologueMusic);
    manager->addEvent(this, prologueEvent, 100, false);
    return true;
}

// The ends of other events, or a null one, must not start the animation.
void guideMovie::onEventFin(EventLayer* event) {
    if (!event || event->geteventId() != prologueEvent)
        return;
    Size visible = Director::getInstance()->getVisibleSize();
    // A missing animation is an empty node and a timeline that ends at once, so the naming scene follows.
    Node* animation = CSLoader::createNode(prologueAnimation);
    ActionTimeline* timeline = CSLoader::createTimeline(prologueAnimation);
    animation->setPosition(Vec2(visible.width * 0.5f, visible.height * 0.5f));
    animation->setName("prologue");
    addChild(animation, 0);
    animation->runAction(timeline);
    // Both callbacks are in place before playing starts, so that even a timeline that ends at once
    // finds them.
    timeline->setFrameEventCallFunc([this](Frame* frame) { onFrameEvent(frame); });
    timeline->setLastFrameCallFunc([this] { toNaming(true); });
    timeline->gotoFrameAndPlay(0, lastFrame, false);

    // The limit itself is not enough: an account has to stand above 50. Counted from 0 in the
    // steps of 10 that an ending adds, that takes six endings.
    if (getGameManager()->getisGuide() && getPlayer()->forever.limitPower.asInt() > skipAbove) {
        MenuItemSprite* skip =
            MenuItemSprite::create(ScreenArt::picture("btn_skip.png"), nullptr, [this](Ref*) { toNaming(false); });
        Size button = skip->getContentSize();
        // In a visible area of 1000 by 600, a button of 200 by 80 is placed at (850, 520).
        skip->setPosition(Vec2(visible.width - button.width + 50, visible.height - button.height));
        skip->setName("skip");
        Menu* menu = Menu::create(skip, nullptr);
        menu->setPosition(Vec2::ZERO);
        addChild(menu, 100);
    }
}

void guideMovie::onFrameEvent(Frame* frame) { startMovieScene::playFrameEffect(frame); }

// The flag tells the naming scene how it was reached: true after the last frame, false after a
// skip.
void guideMovie::toNaming(bool withIntro) {
    // A skip and the last frame in one frame lead to one naming scene.
    if (leaving)
        return;
    leaving = true;
    Director::getInstance()->replaceScene(SetName::createScene(withIntro));
}
