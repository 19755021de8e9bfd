/*
 * Keeps a text with its font, box, alignment and effects, and derives the node's content size from
 * them. The setters for text, font size and dimensions store their value and then run
 * updateLayout, which measures the text anew. Effects and font name are only stored, as they do
 * not enter the measurement.
 */
#include "platform/engine/Label.h"

#include <algorithm>

#include "platform/base/Log.h"

namespace qoru {

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label();
    if (label->initWithSystemFont(text, font, fontSize, dimensions, hAlignment, vAlignment)) {
        label->autorelease();
        return label;
    }
    // The label has not been autoreleased at this point, so it is deleted directly.
    delete label;
    return nullptr;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return createWithSystemFont(text, fontFile, fontSize, dimensions, hAlignment, vAlignment);
}

bool Label::init() {
    return initWithSystemFont("", "Arial", 12, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
}

bool Label::initWithSystemFont(const std::string& text, const std::string& font, float fontSize, const Size& dimensions,
                               TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // A size the font cannot be set at would measure nothing; fall back to the default size.
    if (!(fontSize > 0)) {
        log("Label: font size %g is not positive; using 12", static_cast<double>(fontSize));
        fontSize = 12;
    }
    text_ = text;
    fontName_ = font;
    fontSize_ = fontSize;
    dimensions_ = Size(std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height));
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    updateLayout();
    return true;
}

// A dimension of 0 means "as large as the text". With dimensions 200 x 0, lines are laid out for
// width 200, and the content is 200 wide even if the text is narrower, while its height comes from
// the layout. Must run after any change to the text, size or dimensions, or the content size goes
// stale.
void Label::updateLayout() {
    layout_ = layoutText(text_, fontSize_, dimensions_.width);
    Size size(layout_.width, layout_.height);
    if (dimensions_.width > 0)
        size.width = dimensions_.width;
    if (dimensions_.height > 0)
        size.height = dimensions_.height;
    setContentSize(size);
}

void Label::setString(const std::string& text) {
    // An unchanged text skips the measuring, so setting the same string repeatedly costs little.
    if (text == text_)
        return;
    text_ = text;
    updateLayout();
}

int Label::getStringLength() const { return static_cast<int>(utf8Length(text_)); }

void Label::setSystemFontSize(float size) {
    // Unlike creation, which falls back to 12, a bad size here is refused and the current one
    // stays.
    QORU_FAIL_IF_VOID(!(size > 0), "Label: font size %g is not positive", static_cast<double>(size));
    fontSize_ = size;
    updateLayout();
}

// No new layout is needed, since layoutText is not given the font name.
void Label::setSystemFontName(const std::string& name) { fontName_ = name; }

void Label::setDimensions(float width, float height) {
    // Negative values become 0 and so leave that side to the text.
    dimensions_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    updateLayout();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    shadowEnabled_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlur_ = blurRadius;
}

void Label::enableOutline(const Color4B& color, int outlineSize) {
    outlineColor_ = color;
    // Size 0 is the state disableEffect sets for no outline, so enabling with 0 or less gives 1.
    outlineSize_ = outlineSize > 0 ? outlineSize : 1;
}

// Colours, shadow offset and blur keep their values; only the switches are cleared.
void Label::disableEffect() {
    shadowEnabled_ = false;
    outlineSize_ = 0;
}

std::string Label::getDescription() const { return "<Label | \"" + text_ + "\">"; }

} // namespace qoru
