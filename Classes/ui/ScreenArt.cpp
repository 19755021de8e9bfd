/*
 * Builds the sprites, buttons and particles that screens are made of, and runs the shared
 * entrances and exits of panels and rows. The sprite makers fall back to an empty sprite, so the
 * button makers built on them have an image to work with. Everything is static and keeps no state
 * of its own; what is shared lives in the engine's frame and texture caches.
 */
#include "ui/ScreenArt.h"

#include "platform/base/Log.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TextureCache.h"
#include "ui/BoMenuItemSpriteScale.h"

using namespace qoru;

Sprite* ScreenArt::file(const std::string& picture) {
    if (Sprite* sprite = Sprite::create(picture))
        return sprite;
    log("ScreenArt: no picture %s", picture.c_str());
    return Sprite::create();
}

Sprite* ScreenArt::frame(const std::string& frameName) {
    if (Sprite* sprite = Sprite::createWithSpriteFrameName(frameName))
        return sprite;
    log("ScreenArt: no frame %s", frameName.c_str());
    Sprite* empty = Sprite::create();
    // The name keeps the button findable by what it should show.
    empty->setName(frameName);
    return empty;
}

// The cache is asked first because a name that no sheet holds is not yet a miss; only when the
// file fails too does file() log it.
Sprite* ScreenArt::picture(const std::string& name) {
    if (SpriteFrameCache::getInstance()->findSpriteFrame(name))
        return Sprite::createWithSpriteFrameName(name);
    return file(name);
}

MenuItem* ScreenArt::frameButton(const std::string& frameName, const MenuCallback& callback) {
    return BoMenuItemSpriteScale::itemFromNormalSprite(frame(frameName), nullptr, nullptr, callback);
}

MenuItem* ScreenArt::fileButton(const std::string& picture, const MenuCallback& callback) {
    return BoMenuItemSpriteScale::itemFromNormalSprite(file(picture), nullptr, nullptr, callback);
}

MenuItem* ScreenArt::pictureButton(const std::string& name, const MenuCallback& callback) {
    return BoMenuItemSpriteScale::itemFromNormalSprite(picture(name), nullptr, nullptr, callback);
}

// Unlike the sprite makers this can return null, so a caller that goes on to use the system must
// check it. The parent holds the system and drops it when it finishes, so the pointer should not
// be kept beyond that.
ParticleSystemQuad* ScreenArt::particles(const std::string& plist, Node* parent, const Vec2& position, int z) {
    ParticleSystemQuad* system = ParticleSystemQuad::create(plist);
    if (!system)
        return nullptr;
    system->setAutoRemoveOnFinish(true);
    system->setPosition(position);
    parent->addChild(system, z);
    return system;
}

bool ScreenArt::releaseSheet(const std::string& plist, const std::string& picture) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->removeSpriteFramesFromFile(plist);
    // This must be asked after the removal above. With two users of a sheet, the first release
    // finds it still loaded and keeps the texture; the second finds it gone and drops the texture.
    if (frames->isSpriteFramesWithFileLoaded(plist))
        return false;
    TextureCache::getInstance()->removeTextureForKey(picture);
    return true;
}

// Takes 0.4 s in all and ends at scale 1 whatever the panel's scale was before the call.
void ScreenArt::popIn(Node* panel) {
    panel->setScale(0);
    panel->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.1f, 0.9f),
                                      ScaleTo::create(0.1f, 1.0f), nullptr));
}

void ScreenArt::closePanel(Node* panel, Node* animated, FiniteTimeAction* animation,
                           const std::function<void()>& then) {
    // The existing listeners are paused before the shield is added; in the other order the shield
    // would be paused with them and touches would fall through.
    stopTaps(panel);
    auto* shield = EventListenerTouchOneByOne::create();
    shield->setSwallowTouches(true);
    shield->onTouchBegan = [](Touch*, Event*) { return true; };
    panel->getEventDispatcher()->addEventListenerWithSceneGraphPriority(shield, panel);
    Node* moving = animated ? animated : panel;
    // A pop-in still running must not fight the leaving.
    moving->stopAllActions();
    // The panel goes in the last step of the moving node's sequence, so that node must stay in
    // place until then. The panel is still there while the callback runs.
    moving->runAction(Sequence::create(animation, CallFunc::create([panel, then] {
                                           if (then)
                                               then();
                                           panel->removeFromParent();
                                       }),
                                       nullptr));
}

void ScreenArt::popOut(Node* panel, Node* animated, const std::function<void()>& then) {
    closePanel(panel, animated, ScaleTo::create(0.2f, 0.1f), then);
}

void ScreenArt::stopTaps(Node* node) { node->getEventDispatcher()->pauseEventListenersForTarget(node, true); }

void ScreenArt::resumeTaps(Node* node) { node->getEventDispatcher()->resumeEventListenersForTarget(node, true); }

// On a screen 640 wide, rank 0 starts at x = -64 and takes 0.3 s, and rank 5 starts at -224 and
// takes 0.45 s.
void ScreenArt::slideInRow(Node* row, float rank, float y) {
    float width = Director::getInstance()->getVisibleSize().width;
    row->setPosition(Vec2(-width * (0.1f + 0.05f * rank), y));
    row->runAction(EaseBackOut::create(MoveTo::create(0.3f + 0.03f * rank, Vec2(width / 2, y))));
}
