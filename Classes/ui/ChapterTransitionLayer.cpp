/*
 * Draws a two-part curtain over the screen and times a scene change with it. The closing run
 * slides the halves in, reveals the title and replaces the scene; the finale adds a step that
 * parts the halves over a picture first. The opening run belongs to a second layer, made without a
 * scene, which starts closed and removes itself. The loaded flag in the game manager links the
 * two: an ordinary closing clears it and the opening sets it again.
 */
#include "ui/ChapterTransitionLayer.h"

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/ProgressTo.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture2D.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

std::string titleOf(int chapter) {
    const std::string name = formatted("levelname_%d.png", chapter);
    // The result of LocalLanguages is used as the title's picture file; chapter 3 asks for
    // levelname_3.png.
    return VeyClass::LocalLanguages(name);
}

Size visibleSize() { return Director::getInstance()->getVisibleSize(); }

} // namespace

ChapterTransitionLayer* ChapterTransitionLayer::made(ChapterTransitionLayer* layer) {
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    layer->release();
    return nullptr;
}

ChapterTransitionLayer* ChapterTransitionLayer::creatWithScene(Scene* scene, int chapter) {
    auto* layer = new ChapterTransitionLayer();
    layer->targetScene = scene;
    // This reference keeps the scene alive while the closing animation runs; the destructor gives
    // it back.
    if (scene)
        scene->retain();
    layer->chapterID = chapter;
    return made(layer);
}

ChapterTransitionLayer* ChapterTransitionLayer::creatWithScene(int chapter) {
    auto* layer = new ChapterTransitionLayer();
    layer->chapterID = chapter;
    return made(layer);
}

ChapterTransitionLayer::~ChapterTransitionLayer() {
    if (targetScene)
        targetScene->release();
}

bool ChapterTransitionLayer::init() {
    if (!ELayer::init())
        return false;
    Size visible = visibleSize();
    leftHalf = ScreenArt::file("bg/bg_61.jpg");
    // Each half is anchored at its inner edge. At x = 0 the left half lies wholly off the screen,
    // at the middle it fills the left side, and the two inner edges meet there without further
    // sums.
    leftHalf->setAnchorPoint(Vec2(1, 0.5f));
    leftHalf->setPosition(0, visible.height / 2);
    addChild(leftHalf, 2);
    rightHalf = ScreenArt::file("bg/bg_62.jpg");
    rightHalf->setAnchorPoint(Vec2(0, 0.5f));
    rightHalf->setPosition(visible.width, visible.height / 2);
    addChild(rightHalf, 2);
    for (Sprite* half : {leftHalf, rightHalf})
        if (half->getTexture())
            half->getTexture()->setAntiAliasTexParameters();

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void ChapterTransitionLayer::switchToTarget() {
    // Only the creation method that takes a scene sets a target, so animationIn has to be run on a
    // layer made that way.
    QORU_FAIL_IF_VOID(!targetScene, "ChapterTransitionLayer: no scene to switch to");
    Director::getInstance()->replaceScene(targetScene);
}

void ChapterTransitionLayer::animationIn() {
    Size visible = visibleSize();
    Vec2 middle(visible.width / 2, visible.height / 2);
    titleTimer = ProgressTimer::create(ScreenArt::file(titleOf(chapterID)));
    QORU_FAIL_IF_VOID(!titleTimer, "ChapterTransitionLayer: no title for chapter %d", chapterID);
    titleTimer->setType(ProgressTimer::Type::BAR);
    // The midpoint at the top and a change rate in y alone make the bar grow downwards from its
    // upper edge, at full width.
    titleTimer->setMidpoint(Vec2(0.5f, 1));
    titleTimer->setBarChangeRate(Vec2(0, 1));
    titleTimer->setPercentage(0);
    titleTimer->setPosition(middle);
    addChild(titleTimer, 3);

    if (chapterID != finaleChapter) {
        // An action drives one node, so each half gets its own.
        for (Sprite* half : {leftHalf, rightHalf})
            half->runAction(EaseExponentialOut::create(MoveTo::create(0.3f, middle)));
        GameManager::shareGameManager()->setLoaded(false);
        // The halves close in 0.3 s, so the title appears on a shut curtain. The waits and the
        // reveal add up to 0.5 + 0.8 + 0.5 = 1.8 s, which is normalSwitchTime; change them
        // together.
        titleTimer->runAction(Sequence::create(DelayTime::create(0.5f), ProgressTo::create(0.8f, 100),
                                               DelayTime::create(0.5f), CallFunc::create([this] { switchToTarget(); }),
                                               nullptr));
        return;
    }
    for (Sprite* half : {leftHalf, rightHalf})
        half->runAction(EaseExponentialOut::create(MoveTo::create(1.0f, middle)));
    // This part lasts 1.1 + 0.8 + 2.0 + 1.0 = 4.9 s, and the 1.8 s of openOnFinale bring it to
    // finaleSwitchTime, 6.7 s.
    titleTimer->runAction(Sequence::create(DelayTime::create(1.1f), ProgressTo::create(0.8f, 100),
                                           DelayTime::create(2.0f), FadeOut::create(1.0f),
                                           CallFunc::create([this] { openOnFinale(); }), nullptr));
}

void ChapterTransitionLayer::openOnFinale() {
    Size visible = visibleSize();
    getGameManager()->getGameAudio()->playEffect(finaleEffect);
    Sprite* finale = ScreenArt::file("cg/cg_301.jpg");
    finale->setPosition(visible.width / 2, visible.height / 2);
    // Order 1 puts the picture below the halves at 2, so it can be added while the curtain is shut
    // and shows only as they part.
    addChild(finale, 1);
    leftHalf->runAction(EaseExponentialIn::create(MoveTo::create(1.6f, Vec2(0, visible.height / 2))));
    rightHalf->runAction(EaseExponentialIn::create(MoveTo::create(1.6f, Vec2(visible.width, visible.height / 2))));
    // The wait runs with the opening moves, so the switch comes 1.8 s after they start.
    runAction(Sequence::create(DelayTime::create(1.8f), CallFunc::create([this] { switchToTarget(); }), nullptr));
}

void ChapterTransitionLayer::animationOut() {
    Size visible = visibleSize();
    Vec2 middle(visible.width / 2, visible.height / 2);
    // The halves were placed off the screen by init; they are set closed at once, without a move,
    // to match the end of the closing run.
    leftHalf->setPosition(middle);
    rightHalf->setPosition(middle);
    Sprite* title = ScreenArt::file(titleOf(chapterID));
    title->setPosition(middle);
    addChild(title, 3);
    title->runAction(FadeOut::create(0.6f));
    leftHalf->runAction(
        Sequence::create(DelayTime::create(0.6f), MoveTo::create(0.3f, Vec2(0, visible.height / 2)), nullptr));
    // Both halves wait 0.6 s for the title to fade and slide for 0.3 s, together openTime. Only
    // this one carries the closing call, so it runs once.
    rightHalf->runAction(Sequence::create(DelayTime::create(0.6f),
                                          MoveTo::create(0.3f, Vec2(visible.width, visible.height / 2)),
                                          CallFunc::create([this] {
                                              GameManager::shareGameManager()->setLoaded(true);
                                              // Removal comes last because it can free the layer,
                                              // and nothing may use its members after that.
                                              removeFromParentAndCleanup(true);
                                          }),
                                          nullptr));
}
