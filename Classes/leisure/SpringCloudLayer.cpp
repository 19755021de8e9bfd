/*
 * Sends puffs of steam up the screen, one for each tick of a timer. init picks a random first slot
 * and starts the timer; a tick makes one sprite, places it by the slot, moves the slot on and
 * leaves the rest to the sprite's own actions, which also remove it.
 */
#include "leisure/SpringCloudLayer.h"

#include "platform/base/Format.h"
#include "platform/base/Random.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "ui/ScreenArt.h"

using namespace qoru;

SpringCloudLayer* SpringCloudLayer::createSpringCloudLayer() {
    auto* layer = new SpringCloudLayer();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SpringCloudLayer::init() {
    if (!ELayer::init())
        return false;
    cloudPos = Random::shared().below(3);
    schedule(QORU_SCHEDULE_SELECTOR(SpringCloudLayer::updateCreateCloud), updateInterval);
    return true;
}

void SpringCloudLayer::updateCreateCloud(float) {
    const std::string name = formatted("steam_%d.png", Random::shared().below(3) + 1);
    Sprite* steam = ScreenArt::picture(name);
    addChild(steam);

    Size window = Director::getInstance()->getWinSize();
    // The puff's top edge starts at the bottom of the window, so it has to climb the window's
    // height plus its own.
    float rise = window.height + steam->getBoundingBox().size.height;
    switch (cloudPos) {
    case 0:
        steam->setAnchorPoint(Vec2(0, 1));
        steam->setPosition(0, 0);
        break;
    case 1:
        steam->setAnchorPoint(Vec2(0.5f, 1));
        steam->setPosition(window.width / 2, 0);
        break;
    default:
        steam->setAnchorPoint(Vec2(1, 1));
        steam->setPosition(window.width, 0);
        break;
    }
    cloudPos = (cloudPos + 1) % 3;

    // Once risen the puff is transparent and out of sight; it goes, so puffs do not pile up over hours.
    float time = 0.03f * rise;
    // For a rise of 1200 the actions last 36 seconds, while a new puff comes every 8, so several
    // are in the air at once.
    steam->runAction(Sequence::create(
        Spawn::create(MoveBy::create(time, Vec2(0, rise)), ScaleTo::create(time, 2), FadeOut::create(time), nullptr),
        RemoveSelf::create(), nullptr));
}
