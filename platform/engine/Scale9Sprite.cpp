/*
 * Holds a sprite and the centre slice for a nine-slice picture; the stretching itself is left to
 * whoever draws it. The create functions run an init function that prepares the node first and
 * then loads the sprite, and initWithSprite takes it over and sets the starting size. The sprite
 * is retained but not added as a child, so colour and opacity have to be forwarded to it. Without
 * a sprite the node still works, with an original size of zero.
 */
#include "platform/engine/Scale9Sprite.h"

#include <algorithm>

#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"

namespace qoru {

namespace {

template <class Init> Scale9Sprite* make(Scale9Sprite* sprite, Init init) {
    // A failed picture still gives a usable node: the log line says what is missing.
    init(sprite);
    sprite->autorelease();
    return sprite;
}

} // namespace

Scale9Sprite* Scale9Sprite::create() {
    return make(new Scale9Sprite(), [](Scale9Sprite* sprite) { sprite->init(); });
}

// A zero rect selects the whole picture and zero insets the middle third.
Scale9Sprite* Scale9Sprite::create(const std::string& file) { return create(file, Rect::ZERO, Rect::ZERO); }

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return make(new Scale9Sprite(), [&](Scale9Sprite* sprite) { sprite->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return create(file, Rect::ZERO, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrameName(name, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return make(new Scale9Sprite(), [&](Scale9Sprite* sprite) { sprite->initWithSpriteFrameName(name, capInsets); });
}

Scale9Sprite::~Scale9Sprite() {
    if (sprite_)
        sprite_->release();
}

bool Scale9Sprite::init() {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    // Comes before loading, so the node is set up even when the picture is missing.
    init();
    Sprite* sprite = rect.size.width > 0 && rect.size.height > 0 ? Sprite::create(file, rect) : Sprite::create(file);
    QORU_FAIL_IF(!sprite, false, "Scale9Sprite: picture %s is missing", file.c_str());
    return initWithSprite(sprite, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    init();
    Sprite* sprite = Sprite::createWithSpriteFrameName(name);
    QORU_FAIL_IF(!sprite, false, "Scale9Sprite: sprite frame %s is missing", name.c_str());
    return initWithSprite(sprite, capInsets);
}

bool Scale9Sprite::initWithSprite(Sprite* sprite, const Rect& capInsets) {
    // Retained before the old one is released, so passing the sprite already held does not destroy
    // it.
    sprite->retain();
    if (sprite_)
        sprite_->release();
    sprite_ = sprite;
    capInsets_ = capInsets;
    // Brings the new sprite in line with a colour and opacity set on the node earlier.
    sprite_->setColor(getColor());
    sprite_->setOpacity(getOpacity());
    // Replaces any size set before, so a preferred size must be set after loading.
    setContentSize(getOriginalSize());
    return true;
}

Size Scale9Sprite::getOriginalSize() const { return sprite_ ? sprite_->getTextureRect().size : Size::ZERO; }

Rect Scale9Sprite::getEffectiveCapInsets() const {
    Size original = getOriginalSize();
    // One side without extent is enough to fall back: a 30 x 60 picture then gets the centre (10,
    // 20, 10, 20).
    if (capInsets_.size.width <= 0 || capInsets_.size.height <= 0)
        return Rect(original.width / 3, original.height / 3, original.width / 3, original.height / 3);
    // The origin is clamped first so that the remaining width and height cannot be negative. In a
    // 30 x 30 picture, insets (20, 20, 20, 20) become (20, 20, 10, 10).
    float x = std::clamp(capInsets_.origin.x, 0.0f, original.width);
    float y = std::clamp(capInsets_.origin.y, 0.0f, original.height);
    return Rect(x, y, std::min(capInsets_.size.width, original.width - x),
                std::min(capInsets_.size.height, original.height - y));
}

void Scale9Sprite::setOpacity(uint8_t opacity) {
    // The node keeps its own value as well, which initWithSprite reads when a sprite arrives
    // later.
    Node::setOpacity(opacity);
    if (sprite_)
        sprite_->setOpacity(opacity);
}

void Scale9Sprite::setColor(const Color3B& color) {
    Node::setColor(color);
    if (sprite_)
        sprite_->setColor(color);
}

std::string Scale9Sprite::getDescription() const {
    std::string picture = sprite_ ? sprite_->getPictureName() : "(none)";
    const std::string size =
        formatted(" %gx%g", static_cast<double>(contentSize_.width), static_cast<double>(contentSize_.height));
    return "Scale9Sprite " + picture + size;
}

} // namespace qoru
