#pragma once

#include <string>

#include "platform/engine/Node.h"

namespace qoru {
class LabelAtlas;
} // namespace qoru

// A goods icon with an optional count in the digit font at its lower right.
class ItemSprite : public qoru::Node {
public:
    // The picture file (the gold icon when it does not exist) at the scale, with ":count" unless the count
    // is 0; the label sits inside the icon, so it scales with it. Autoreleased; null on failure.
    static ItemSprite* createWithInfo(const std::string& path, int count, float scale);
    // The same from a sprite frame, without fallback; the label sits on the node, unscaled.
    static ItemSprite* createFrameWithInfo(const std::string& frame, int count, float scale);

    virtual bool initWithInfo(const std::string& path, int count, float scale);
    virtual bool initFrameWithInfo(const std::string& frame, int count, float scale);

    // ":count" in the digit font at the icon's lower right, added to the icon at the height y.
    static qoru::LabelAtlas* addCountLabel(qoru::Node* icon, int count, float y);

    static constexpr const char* fallbackIcon = "goods/icon_39.jpg";

private:
    ItemSprite() = default;
};
