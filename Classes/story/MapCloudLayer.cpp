/*
 * Draws an endless band of clouds along the bottom edge and another along the top, each from two
 * copies of one picture laid side by side. A timer shifts the copies while isMoving holds, and
 * setCloudPositionX shifts them while it does not, so a caller has to stop the drift first. Both
 * ways end in wrap(), which relies on the widths measured in init().
 */
#include "story/MapCloudLayer.h"

#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TextureCache.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

Sprite* cloud(const char* file, const Vec2& anchor, const Vec2& at, Node* parent) {
    Sprite* sprite = ScreenArt::file(file);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    parent->addChild(sprite);
    return sprite;
}

} // namespace

MapCloudLayer* MapCloudLayer::createMapCloudLayer() {
    auto* layer = new MapCloudLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

MapCloudLayer::~MapCloudLayer() {
    TextureCache::getInstance()->removeTextureForKey("map_cloud_1.png");
    TextureCache::getInstance()->removeTextureForKey("map_cloud_2.png");
}

bool MapCloudLayer::init() {
    if (!ELayer::init())
        return false;
    setName("MapCloudLayer");
    isMoving = true;
    float height = Director::getInstance()->getVisibleSize().height;
    bottomCloud1 = cloud("map_cloud_1.png", Vec2::ZERO, Vec2::ZERO, this);
    bottomWidth = bottomCloud1->getBoundingBox().size.width;
    bottomCloud2 = cloud("map_cloud_1.png", Vec2::ZERO, Vec2(bottomWidth, 0), this);
    // The anchor (0, 1) is the picture's top left corner, so at y = height the band hangs down
    // from the upper edge.
    topCloud1 = cloud("map_cloud_2.png", Vec2(0, 1), Vec2(0, height), this);
    topWidth = topCloud1->getBoundingBox().size.width;
    topCloud2 = cloud("map_cloud_2.png", Vec2(0, 1), Vec2(topWidth, height), this);
    schedule([this](float dt) { updateCloudAction(dt); }, 0.05f, "updateCloudAction");
    return true;
}

// The elapsed time is not used: at 20 calls a second the bands drift about 10 and 20 points a
// second, and a late call makes no longer step.
void MapCloudLayer::updateCloudAction(float) {
    if (!isMoving)
        return;
    for (Sprite* sprite : {bottomCloud1, bottomCloud2})
        sprite->setPositionX(sprite->getPositionX() - 0.5f);
    for (Sprite* sprite : {topCloud1, topCloud2})
        sprite->setPositionX(sprite->getPositionX() - 1.0f);
    wrap();
}

void MapCloudLayer::setCloudPositionX(float dx) {
    if (isMoving)
        return;
    for (Sprite* sprite : {bottomCloud1, bottomCloud2, topCloud1, topCloud2})
        sprite->setPositionX(sprite->getPositionX() - dx);
    wrap();
}

void MapCloudLayer::wrap() {
    // A picture without width never leaves the screen, and must not be moved behind itself for ever.
    if (bottomWidth > 0) {
        // With a width of 1000 and copies at -1000.5 and -0.5, the first moves to 999.5 and the
        // row stays unbroken.
        if (bottomCloud1->getPositionX() + bottomWidth < 0)
            bottomCloud1->setPositionX(bottomCloud2->getPositionX() + bottomWidth);
        if (bottomCloud2->getPositionX() + bottomWidth < 0)
            bottomCloud2->setPositionX(bottomCloud1->getPositionX() + bottomWidth);
    }
    if (topWidth > 0) {
        if (topCloud1->getPositionX() + topWidth < 0)
            topCloud1->setPositionX(topCloud2->getPositionX() + topWidth);
        if (topCloud2->getPositionX() + topWidth < 0)
            topCloud2->setPositionX(topCloud1->getPositionX() + topWidth);
    }
}
