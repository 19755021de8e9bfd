#pragma once

#include <string>

#include "platform/engine/Node.h"

namespace qoru {

class Sprite;

// A picture stretched to any size in nine slices: the corners keep their size, the edges stretch along
// one axis and the centre along both. The cap insets are the centre slice, a rect in the picture's rect
// measured from its top-left corner; without insets the centre is the middle third each way. The size
// starts as the picture's and changes with setContentSize or setPreferredSize.
class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    // A missing picture logs and gives an empty nine-slice sprite of size zero, so callers can go on.
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    ~Scale9Sprite() override;

    bool init() override;
    bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);

    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    // The size of the picture's rect.
    Size getOriginalSize() const;

    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    const Rect& getCapInsets() const { return capInsets_; }
    // The insets in use: the given ones cut to the picture's rect, or the middle third.
    Rect getEffectiveCapInsets() const;

    // The picture and rect shown, for a renderer; null for an empty one.
    Sprite* getSprite() const { return sprite_; }
    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;

    std::string getDescription() const override;

private:
    Scale9Sprite() = default;
    bool initWithSprite(Sprite* sprite, const Rect& capInsets);

    Sprite* sprite_ = nullptr;
    Rect capInsets_;
};

} // namespace qoru
