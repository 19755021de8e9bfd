/*
 * Builds reference-counted descriptions of a texture region. The create functions lead to the
 * five-argument createWithTexture, which fills in the fields and returns an autoreleased frame, so
 * a caller that keeps it must retain it. A null texture is accepted there, and the file name then
 * stays empty until setTextureFileName supplies it.
 */
#include "platform/engine/SpriteFrame.h"

#include "platform/base/Log.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureCache.h"

namespace qoru {

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return create(filename, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    QORU_FAIL_IF(!texture, nullptr, "SpriteFrame: no picture %s", filename.c_str());
    return createWithTexture(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    auto* frame = new SpriteFrame();
    frame->setTexture(texture);
    if (texture)
        frame->textureFileName_ = texture->getPath();
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    frame->originalSize_ = originalSize;
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() {
    if (texture_)
        texture_->release();
}

// Leaves the stored file name alone. The new texture is retained before the old one is released,
// in case both are the same.
void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture)
        texture->retain();
    if (texture_)
        texture_->release();
    texture_ = texture;
}

SpriteFrame* SpriteFrame::clone() const {
    SpriteFrame* copy = createWithTexture(texture_, rect_, rotated_, offset_, originalSize_);
    // Copied after creation, which took it from the texture's path or left it empty. The texture
    // itself is shared with the copy.
    copy->textureFileName_ = textureFileName_;
    copy->name_ = name_;
    return copy;
}

} // namespace qoru
