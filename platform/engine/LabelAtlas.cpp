/*
 * Lays out a string over a character map without drawing it: the size and glyph numbers come from
 * the glyph size, the byte count and the first character. Initialisation stores those values
 * before setting the text, because the content size is computed from them.
 */
#include "platform/engine/LabelAtlas.h"

#include "platform/base/Log.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureCache.h"

namespace qoru {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startCharMap) {
    auto* label = new LabelAtlas();
    if (label->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

LabelAtlas::~LabelAtlas() {
    if (texture_)
        texture_->release();
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startCharMap) {
    if (!Node::init())
        return false;
    QORU_FAIL_IF(itemWidth <= 0 || itemHeight <= 0, false, "LabelAtlas: glyph size %dx%d of %s is not positive",
                 itemWidth, itemHeight, charMapFile.c_str());
    charMapFile_ = charMapFile;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    startChar_ = startCharMap;
    Texture2D* texture = TextureCache::getInstance()->addImage(charMapFile);
    if (texture) {
        // Take the new reference before dropping the old one, so that setting up again with the
        // same picture cannot free it in between.
        texture->retain();
        if (texture_)
            texture_->release();
        texture_ = texture;
    }
    text_.clear();
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    // Three bytes of 10-wide glyphs give a width of 30; an empty text has width 0 but keeps the
    // height.
    setContentSize(
        Size(static_cast<float>(itemWidth_) * static_cast<float>(text_.size()), static_cast<float>(itemHeight_)));
}

std::vector<int> LabelAtlas::getGlyphIndices() const {
    std::vector<int> indices;
    // Going through unsigned char keeps bytes above 127 positive. With a start of 48, '9' (57)
    // gives 9 and ':' (58) gives 10.
    for (char c : text_)
        indices.push_back(static_cast<int>(static_cast<unsigned char>(c)) - startChar_);
    return indices;
}

std::string LabelAtlas::getDescription() const { return "<LabelAtlas | \"" + text_ + "\" " + charMapFile_ + ">"; }

} // namespace qoru
