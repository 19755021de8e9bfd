/*
 * Covers the screen with four clouds, changes what is behind them, and parts them again. The
 * factories store a retained target, and init places the clouds and blocks touches. animationIn
 * gathers the clouds at the centre and then calls switchToTarget, which replaces the scene or adds
 * the layer. animationOut is the opening half and needs no target. The loaded flag of GameManager
 * goes false when the closing starts and true when an opening ends.
 */
#include "ui/cloudLayer.h"

#include "core/GameManager.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"

using namespace qoru;

namespace {

// Never returns null, so init can place and animate all four clouds without checks.
Sprite* cloud(const char* file) {
    if (Sprite* sprite = Sprite::create(file))
        return sprite;
    log("cloudLayer: no picture %s", file);
    return Sprite::create();
}

Vec2 centre() {
    Size visible = Director::getInstance()->getVisibleSize();
    return Vec2(visible.width / 2, visible.height / 2);
}

} // namespace

// Takes over the reference from new: success passes it to the autorelease pool, and failure
// releases it, which also lets the destructor give back a target already retained.
cloudLayer* cloudLayer::made(cloudLayer* layer) {
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    layer->release();
    return nullptr;
}

// The scene is retained because nothing else need hold it while the clouds close; an autoreleased
// one could be freed before the switch. A null scene is accepted here and logged at the switch.
cloudLayer* cloudLayer::creatWithScene(Scene* scene) {
    auto* layer = new cloudLayer();
    layer->isScene = true;
    layer->targetScene = scene;
    if (scene)
        scene->retain();
    return made(layer);
}

cloudLayer* cloudLayer::creatWithLayer(Node* target) {
    auto* layer = new cloudLayer();
    layer->isScene = false;
    layer->targetLayer = target;
    if (target)
        target->retain();
    return made(layer);
}

cloudLayer* cloudLayer::create() { return made(new cloudLayer()); }

// Balances the retain of the factories. By then a target that was shown is held by the director or
// by its parent.
cloudLayer::~cloudLayer() {
    if (targetLayer)
        targetLayer->release();
    if (targetScene)
        targetScene->release();
}

bool cloudLayer::init() {
    if (!ELayer::init())
        return false;
    Vec2 middle = centre();
    cloudLowerLeft = cloud("img_cloud_1.png");
    cloudLowerLeft->setPosition(middle + Vec2(-300, -300));
    addChild(cloudLowerLeft, 2);
    cloudUpperRight = cloud("img_cloud_1.png");
    cloudUpperRight->setRotation(180);
    // The same picture turned by 180 degrees serves the opposite corner. This pair lies at z 2,
    // above the other pair at 0.
    cloudUpperRight->setPosition(middle + Vec2(300, 300));
    addChild(cloudUpperRight, 2);
    cloudLowerRight = cloud("img_cloud_2.png");
    cloudLowerRight->setPosition(middle + Vec2(300, -300));
    addChild(cloudLowerRight, 0);
    cloudUpperLeft = cloud("img_cloud_2.png");
    cloudUpperLeft->setRotation(180);
    cloudUpperLeft->setPosition(middle + Vec2(-300, 300));
    addChild(cloudUpperLeft, 0);
    for (Sprite* sprite : {cloudLowerLeft, cloudUpperRight, cloudLowerRight, cloudUpperLeft})
        sprite->setOpacity(20);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void cloudLayer::animationIn() {
    GameManager::shareGameManager()->setLoaded(false);
    Vec2 middle = centre();
    auto close = [&middle](float move, float fade) {
        return Spawn::create(EaseExponentialOut::create(MoveTo::create(move, middle)), FadeIn::create(fade), nullptr);
    };
    cloudLowerRight->runAction(close(0.5f, 0.1f));
    // The spawn lasts as long as its longer part, 0.5 s, and the delay adds 0.1 s. The switch thus
    // comes at 0.6 s, when the front pair, which moves for 0.6 s, has arrived as well.
    cloudUpperLeft->runAction(Sequence::create(close(0.5f, 0.1f), DelayTime::create(0.1f),
                                               CallFunc::create([this] { switchToTarget(); }), nullptr));
    cloudLowerLeft->runAction(close(0.6f, 0.2f));
    cloudUpperRight->runAction(close(0.6f, 0.2f));
}

void cloudLayer::switchToTarget() {
    if (isScene) {
        QORU_FAIL_IF_VOID(!targetScene, "cloudLayer: no scene to switch to");
        Director::getInstance()->replaceScene(targetScene);
        return;
    }
    // Removal from the parent can drop the last reference while this method is still running, so
    // the guard keeps the layer alive until it returns. The target is added before the clouds go,
    // so that the old screen does not show through in between.
    RefGuard<cloudLayer> keep(this);
    Scene* running = Director::getInstance()->getRunningScene();
    if (targetLayer && running)
        running->addChild(targetLayer, targetLayerZ);
    else
        log("cloudLayer: no layer or no running scene to show it on");
    removeFromParentAndCleanup(true);
}

// Sets the clouds to the closed state that animationIn ends in, so it can run on a newly made
// layer.
void cloudLayer::animationOut() {
    Vec2 middle = centre();
    for (Sprite* sprite : {cloudLowerLeft, cloudUpperRight, cloudLowerRight, cloudUpperLeft}) {
        sprite->setOpacity(255);
        sprite->setPosition(middle);
    }
    // The heights are the design height below and twice above, whatever the screen.
    auto open = [](const Vec2& target, float move, float fade) {
        // The fade fills the end of the move: for the front pair, 0.4 s of waiting and 0.2 s of
        // fading match the 0.6 s move, 0.7 s in all with the first delay. The back pair is done
        // after 0.6 s.
        return Sequence::create(DelayTime::create(0.1f),
                                Spawn::create(MoveTo::create(move, target),
                                              Sequence::create(DelayTime::create(0.4f), FadeOut::create(fade), nullptr),
                                              nullptr),
                                nullptr);
    };
    cloudLowerRight->runAction(open(Vec2(middle.x + 300, -960), 0.5f, 0.1f));
    cloudUpperLeft->runAction(open(Vec2(middle.x - 300, 1920), 0.5f, 0.1f));
    cloudLowerLeft->runAction(open(Vec2(middle.x - 300, -960), 0.6f, 0.2f));
    // The callback hangs on a front cloud because that pair finishes last; on a back cloud it
    // would remove the layer 0.1 s too early. Removal is the final step since it may destroy the
    // layer.
    cloudUpperRight->runAction(Sequence::create(open(Vec2(middle.x + 300, 1920), 0.6f, 0.2f), CallFunc::create([this] {
                                                    GameManager::shareGameManager()->setLoaded(true);
                                                    removeFromParentAndCleanup(true);
                                                }),
                                                nullptr));
}
