#include "ui/ScreenArt.h"

#include "platform/base/Log.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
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

ParticleSystemQuad* ScreenArt::particles(const std::string& plist, Node* parent, const Vec2& position, int z) {
    ParticleSystemQuad* system = ParticleSystemQuad::create(plist);
    if (!system)
        return nullptr;
    system->setAutoRemoveOnFinish(true);
    system->setPosition(position);
    parent->addChild(system, z);
    return system;
}

void ScreenArt::releaseSheet(const std::string& plist, const std::string& picture) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->removeSpriteFramesFromFile(plist);
    if (!frames->isSpriteFramesWithFileLoaded(plist))
        TextureCache::getInstance()->removeTextureForKey(picture);
}

void ScreenArt::popIn(Node* panel) {
    panel->setScale(0);
    panel->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.1f, 0.9f),
                                      ScaleTo::create(0.1f, 1.0f), nullptr));
}

void ScreenArt::slideInRow(Node* row, float rank, float y) {
    float width = Director::getInstance()->getVisibleSize().width;
    row->setPosition(Vec2(-width * (0.1f + 0.05f * rank), y));
    row->runAction(EaseBackOut::create(MoveTo::create(0.3f + 0.03f * rank, Vec2(width / 2, y))));
}
