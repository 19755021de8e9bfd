#pragma once

#include <string>
#include <vector>

#include "platform/engine/Node.h"

namespace qoru {

class Texture2D;

// Text drawn from a character map: a picture of glyphs of one size in a row, the first being
// startCharMap; every character picks the glyph at its distance from that one (':' after '9' in the
// game's digit maps). Characters are bytes.
class LabelAtlas : public Node {
public:
    // A missing map picture logs; the label still lays out, since its size comes from the glyph size.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                              int startCharMap);
    ~LabelAtlas() override;

    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                        int startCharMap);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    const std::string& getCharMapFile() const { return charMapFile_; }
    Texture2D* getTexture() const { return texture_; }
    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }
    int getStartChar() const { return startChar_; }
    // The glyph index of each character (negative for one before the map's first).
    std::vector<int> getGlyphIndices() const;

    std::string getDescription() const override;

protected:
    LabelAtlas() = default;

    std::string text_;
    std::string charMapFile_;
    Texture2D* texture_ = nullptr;
    int itemWidth_ = 0;
    int itemHeight_ = 0;
    int startChar_ = 0;
};

} // namespace qoru
