/*
 * Draws lines of text, already placed by the caller, into a mask with one coverage byte per pixel.
 * renderTextMask walks each line with a pen, has FreeType render each glyph and merges its bitmap
 * into the mask. The face comes from glyphFace, which keeps its own library and face apart from
 * the text layout's, so setTextFontFile does not change what is drawn here. Without a face, or
 * with an empty mask size, there is no mask.
 */
#include "platform/engine/TextRaster.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/base/Log.h"
#include "platform/base/Utf8.h"
#include "platform/engine/FontFile.h"
#include "platform/engine/TextLayout.h"

namespace qoru {

namespace {

struct GlyphFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool tried = false;
};

// Opened once and kept for the process: pictures are taken up to the last frame.
FT_Face glyphFace() {
    static GlyphFont* font = new GlyphFont();
    if (!font->tried) {
        // Marked before the attempt, so a failure is logged once and later calls return null at
        // once.
        font->tried = true;
        if (FT_Init_FreeType(&font->library) != 0) {
            font->library = nullptr;
            log("TextRaster: FreeType cannot start; text is not drawn");
        } else {
            font->face = openFontFace(font->library, QORU_FONT_FILE);
            if (!font->face)
                log("TextRaster: font %s cannot be loaded; text is not drawn", QORU_FONT_FILE);
        }
    }
    return font->face;
}

} // namespace

std::optional<TextMask> renderTextMask(const std::vector<PlacedLine>& lines, float fontSize, int width, int height) {
    FT_Face face = glyphFace();
    if (!face || width <= 0 || height <= 0)
        return std::nullopt;
    auto pixels = static_cast<FT_UInt>(std::max(1L, std::lround(fontSize)));
    if (FT_Set_Pixel_Sizes(face, 0, pixels) != 0)
        return std::nullopt;
    TextMask mask{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0)};
    // FreeType metrics are in 64ths of a pixel: 768 is 12, so a line with top 10 has its baseline
    // at row 22.
    float ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    // Measured once, at the first tab of the text.
    float tabWidth = -1;
    for (const PlacedLine& line : lines) {
        // Kept as a float and rounded only to place a glyph, so rounding errors do not add up
        // along the line.
        float penX = line.x;
        int baseline = static_cast<int>(std::lround(line.top + ascender));
        for (char32_t c : decodeUtf8(line.text)) {
            // The font has no glyph for a tab and would draw its box; a tab is blank space as wide as the
            // layout measured it.
            if (c == '\t') {
                if (tabWidth < 0)
                    tabWidth = measureTextWidth("\t", fontSize);
                penX += tabWidth;
                continue;
            }
            // A character the font lacks gives index 0, and the font's missing-glyph shape is
            // drawn.
            FT_UInt index = FT_Get_Char_Index(face, c);
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0)
                continue;
            FT_GlyphSlot glyph = face->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            int left = static_cast<int>(std::lround(penX)) + glyph->bitmap_left;
            // Rows count downwards while bitmap_top counts up from the baseline: baseline 22 and
            // bitmap_top 9 start at row 13.
            int top = baseline - glyph->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                int y = top + static_cast<int>(row);
                // Glyphs may reach past the mask's edges; only the part inside is written.
                if (y < 0 || y >= height)
                    continue;
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    int x = left + static_cast<int>(column);
                    if (x < 0 || x >= width)
                        continue;
                    // Rows lie pitch bytes apart, which can differ from the bitmap's width.
                    uint8_t value = bitmap.buffer[static_cast<long>(row) * bitmap.pitch + column];
                    uint8_t& cell = mask.coverage[static_cast<size_t>(y) * width + x];
                    // Neighbouring glyph boxes can overlap; the larger value keeps an empty corner
                    // of one from erasing the other.
                    cell = std::max(cell, value);
                }
            }
            penX += static_cast<float>(glyph->advance.x) / 64.0f;
        }
    }
    return mask;
}

} // namespace qoru
