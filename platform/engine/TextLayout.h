#pragma once

#include <string>
#include <vector>

#include "platform/base/Utf8.h"

namespace qoru {

// Text set in lines at a font size, measured with the one system font every font name maps to. When
// the font cannot be loaded, widths are estimated: CJK and other wide characters one em, the rest half.
struct TextLayout {
    std::vector<std::string> lines;
    std::vector<float> lineWidths;
    float lineHeight = 0;
    // The widest line, and all the lines' height.
    float width = 0;
    float height = 0;
};

// Lines break at '\n' and, when maxWidth is above zero, before a word or a CJK character that would
// cross it; a word wider than the line breaks between characters. Text is UTF-8; bad bytes count as one
// replacement character each. Empty text has no lines.
TextLayout layoutText(const std::string& text, float fontSize, float maxWidth = 0);
float measureTextWidth(const std::string& text, float fontSize);
float lineHeightForFontSize(float fontSize);

// Uses another font file (tests); false, and the estimate from then on, when it cannot be loaded.
bool setTextFontFile(const std::string& path);
bool isTextFontLoaded();

} // namespace qoru
