/*
 * Builds an icon node from a picture file or a sprite frame and hangs a count on it. Both
 * factories pass a new item and their init method through made, which settles ownership.
 */
#include "ui/ItemSprite.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/Sprite.h"

using namespace qoru;

namespace {

// The font picture starts at '0', and ':' follows '9' in ASCII, so it is the eleventh glyph; a
// count of 12 is drawn as ":12". The right anchor makes longer counts grow to the left.
LabelAtlas* countLabel(int count) {
    LabelAtlas* label =
        LabelAtlas::create(std::string(":").append(std::to_string(count)), "num_icon_w32.png", 22, 32, '0');
    label->setAnchorPoint(Vec2(1, 0.5f));
    return label;
}

// Returns the item autoreleased, or releases it and returns null when its init fails.
template <class Init> ItemSprite* made(ItemSprite* item, Init init) {
    if (init(item)) {
        item->autorelease();
        return item;
    }
    item->release();
    return nullptr;
}

} // namespace

ItemSprite* ItemSprite::createWithInfo(const std::string& path, int count, float scale) {
    return made(new ItemSprite(), [&](ItemSprite* item) { return item->initWithInfo(path, count, scale); });
}

ItemSprite* ItemSprite::createFrameWithInfo(const std::string& frame, int count, float scale) {
    return made(new ItemSprite(), [&](ItemSprite* item) { return item->initFrameWithInfo(frame, count, scale); });
}

LabelAtlas* ItemSprite::addCountLabel(Node* icon, int count, float y) {
    LabelAtlas* label = countLabel(count);
    label->setPosition(icon->getContentSize().width, y);
    icon->addChild(label);
    return label;
}

bool ItemSprite::initWithInfo(const std::string& path, int count, float scale) {
    if (!Node::init())
        return false;
    // The fallback also steps in when the file exists but does not load as a picture.
    Sprite* icon = FileUtils::getInstance()->isFileExist(path) ? Sprite::create(path) : nullptr;
    if (!icon)
        icon = Sprite::create(fallbackIcon);
    QORU_FAIL_IF(!icon, false, "ItemSprite: neither %s nor %s loads", path.c_str(), fallbackIcon);
    icon->setPosition(0, 0);
    icon->setScale(scale);
    addChild(icon);
    if (count != 0)
        addCountLabel(icon, count, 7);
    return true;
}

bool ItemSprite::initFrameWithInfo(const std::string& frame, int count, float scale) {
    if (!Node::init())
        return false;
    Sprite* icon = Sprite::createWithSpriteFrameName(frame);
    QORU_FAIL_IF(!icon, false, "ItemSprite: no frame %s", frame.c_str());
    icon->setPosition(0, 0);
    icon->setScale(scale);
    addChild(icon);
    if (count != 0) {
        LabelAtlas* label = countLabel(count);
        // The x is the icon's width before scaling, measured from the node's origin.
        label->setPosition(icon->getContentSize().width, 7);
        addChild(label);
    }
    return true;
}
