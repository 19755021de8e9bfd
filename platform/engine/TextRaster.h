#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qoru {

// One line of text placed in a mask: x from the mask's left edge, top from its top edge.
struct PlacedLine {
    std::string text;
    float x = 0;
    float top = 0;
};

// Coverage of rendered text, one byte a pixel, rows from the top.
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};

// Renders UTF-8 lines in the system font (QORU_FONT_FILE) at a pixel size into a mask of the given size;
// glyphs that cross the mask's edges are cut. Nothing when the font cannot be loaded.
std::optional<TextMask> renderTextMask(const std::vector<PlacedLine>& lines, float fontSize, int width, int height);

} // namespace qoru
