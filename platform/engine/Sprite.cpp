/*
 * Shows a region of a texture as a node, taken from a picture file, a texture or a sprite frame.
 * The create functions run an init function, and these lead to the three-argument initWithTexture,
 * which resets the anchor, flips and offset before it sets a texture and rect. Frames go on to
 * setSpriteFrame, which adds the trim offset, untrimmed size and name. The sprite holds a
 * reference on its texture and on its frame. setTextureRect drops the frame and its name, so code
 * that shows a frame must store both after that call.
 */
#include "platform/engine/Sprite.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureCache.h"

namespace qoru {

namespace {

// Hands the new sprite to the autorelease pool when init succeeds, so the caller gets it without
// owning it. A failed one was given to nobody and is deleted at once.
template <class Init> Sprite* made(Sprite* sprite, Init init) {
    if (init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Rect wholeRect(Texture2D* texture) { return texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO; }

} // namespace

Sprite* Sprite::create() {
    return made(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Sprite::~Sprite() {
    if (texture_)
        texture_->release();
    if (spriteFrame_)
        spriteFrame_->release();
}

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

bool Sprite::initWithFile(const std::string& filename) {
    QORU_FAIL_IF(filename.empty(), false, "Sprite: no picture named");
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture)
        return false;
    return initWithTexture(texture, wholeRect(texture), false);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    QORU_FAIL_IF(filename.empty(), false, "Sprite: no picture named");
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture)
        return false;
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) { return initWithTexture(texture, wholeRect(texture), false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    flippedX_ = flippedY_ = false;
    // Zeroed before setTextureRect, which computes the offset position from it; with the content
    // size equal to the rect's size the result is (0, 0).
    unflippedOffsetFromCenter_ = Vec2::ZERO;
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    QORU_FAIL_IF(!frame, false, "Sprite: no sprite frame given");
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated()))
        return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame)
        return false;
    if (!initWithSpriteFrame(frame))
        return false;
    // An alias can lead to a frame whose own name differs, and setSpriteFrame has stored that one;
    // the name asked for replaces it.
    frameName_ = name;
    return true;
}

void Sprite::setFrameTexture(Texture2D* texture, const std::string& textureFileName) {
    // Retained before the old one is released, so that setting the texture already held cannot
    // free it in between.
    if (texture)
        texture->retain();
    if (texture_)
        texture_->release();
    texture_ = texture;
    textureFileName_ = textureFileName;
}

void Sprite::setTexture(Texture2D* texture) {
    // Only a different texture drops the frame; setting the same one again keeps the frame and its
    // name.
    if (texture != texture_) {
        frameName_.clear();
        if (spriteFrame_)
            spriteFrame_->release();
        spriteFrame_ = nullptr;
    }
    setFrameTexture(texture, texture ? texture->getPath() : "");
}

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture)
        return;
    setTexture(texture);
    // The trim offset of an earlier frame would shift the whole picture, and setTextureRect reads
    // it at once.
    unflippedOffsetFromCenter_ = Vec2::ZERO;
    setTextureRect(wholeRect(texture));
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    // A rect set by hand no longer shows a named frame; setSpriteFrame names it again afterwards.
    frameName_.clear();
    if (spriteFrame_)
        spriteFrame_->release();
    spriteFrame_ = nullptr;
    rect_ = rect;
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
    updateOffsetPosition();
}

// Turns the trim offset, measured from centre to centre, into the corner of the rect in the
// content box. With a content size of 100x80, a rect of 60x40 and an offset of (5, -3) the result
// is (5 + 20, -3 + 20) = (25, 17); flipped in x it is (15, 17).
void Sprite::updateOffsetPosition() {
    Vec2 relative = unflippedOffsetFromCenter_;
    if (flippedX_)
        relative.x = -relative.x;
    if (flippedY_)
        relative.y = -relative.y;
    offsetPosition_ = Vec2(relative.x + (contentSize_.width - rect_.size.width) / 2,
                           relative.y + (contentSize_.height - rect_.size.height) / 2);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    QORU_FAIL_IF_VOID(!frame, "Sprite: no sprite frame given");
    // Taken first because setTextureRect releases the current frame, which may be this same one,
    // and goes on to read the rect that lives inside it. The reference then belongs to
    // spriteFrame_.
    frame->retain();
    unflippedOffsetFromCenter_ = frame->getOffset();
    setFrameTexture(frame->getTexture(), frame->getTextureFileName());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    if (spriteFrame_)
        spriteFrame_->release();
    spriteFrame_ = frame;
    frameName_ = frame->getName();
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame)
        return;
    setSpriteFrame(frame);
    frameName_ = name;
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (spriteFrame_)
        return spriteFrame_;
    // Built anew on each such call and not stored. The file name is set separately, since a frame
    // made with a null texture has none.
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(texture_, rect_, rectRotated_, unflippedOffsetFromCenter_, contentSize_);
    frame->setTextureFileName(textureFileName_);
    return frame;
}

// Compares the region shown, not the object, so another frame with the same texture and rect
// counts as displayed.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_ && frame->getRect() == rect_;
}

void Sprite::setFlippedX(bool flipped) {
    flippedX_ = flipped;
    updateOffsetPosition();
}

void Sprite::setFlippedY(bool flipped) {
    flippedY_ = flipped;
    updateOffsetPosition();
}

std::string Sprite::getPicturePath() const { return texture_ ? texture_->getPath() : textureFileName_; }

std::string Sprite::getPictureName() const {
    if (!frameName_.empty())
        return frameName_;
    std::string path = getPicturePath();
    std::string root = FileUtils::getInstance()->getAssetRoot();
    // The added slash keeps the match to whole folder names: with the root "/data/assets",
    // "/data/assets/ui/a.png" becomes "ui/a.png", while "/data/assets2/a.png" stays as it is.
    if (!root.empty() && root.back() != '/')
        root += '/';
    if (!root.empty() && path.compare(0, root.size(), root) == 0)
        return path.substr(root.size());
    return path;
}

std::string Sprite::getDescription() const {
    std::string picture = getPictureName();
    return picture.empty() ? "<Sprite>" : "<Sprite | \"" + picture + "\">";
}

} // namespace qoru
