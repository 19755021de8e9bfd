/*
 * Breaks UTF-8 text into lines and measures them with FreeType glyph advances. layoutText decodes
 * the text and hands each paragraph to layoutParagraph, which fits tokens into lines through a
 * LineBuilder that writes to the result. All widths and line heights draw on one process-wide
 * Font, whose face is opened on the first measurement and whose caches last as long as that face.
 * Without a face the same path runs on estimated widths, so layout still gives lines.
 */
#include "platform/engine/TextLayout.h"

#include <cmath>
#include <map>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/base/Log.h"
#include "platform/engine/FontFile.h"

namespace qoru {

namespace {

struct Font {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Set even when opening fails, so a missing font is tried and logged once and not again for
    // each character measured.
    bool tried = false;
    // Advances in pixels, keyed by whole pixel size and character; readers scale them to the exact
    // font size.
    std::map<std::pair<int, char32_t>, float> advances;
    std::map<int, float> lineHeights;
};

// Lives for the whole process: measuring happens up to the last frame.
Font& font() {
    static Font* instance = new Font();
    return *instance;
}

// The cached measures belong to the face and must go with it, or text would be laid out with the
// old font's widths. The library stays open for the next face.
void closeFont(Font& state) {
    if (state.face)
        FT_Done_Face(state.face);
    state.face = nullptr;
    state.advances.clear();
    state.lineHeights.clear();
}

// The old face is closed first, so a failure leaves no face and estimates take over. Setting tried
// also keeps loadedFace from replacing a file chosen here with the default one.
bool openFont(Font& state, const std::string& path) {
    closeFont(state);
    state.tried = true;
    if (!state.library && FT_Init_FreeType(&state.library) != 0) {
        // Null again, so the next openFont starts the library anew.
        state.library = nullptr;
        log("TextLayout: FreeType cannot start; text widths are estimated");
        return false;
    }
    state.face = openFontFace(state.library, path);
    if (!state.face) {
        log("TextLayout: font %s cannot be loaded; text widths are estimated", path.c_str());
        return false;
    }
    return true;
}

FT_Face loadedFace() {
    Font& state = font();
    if (!state.tried)
        openFont(state, QORU_FONT_FILE);
    return state.face;
}

// FreeType is given whole sizes of at least 1, which also keeps the later division by this value
// from dividing by zero: 12.4 gives 12, 0.3 gives 1.
int pixelSize(float fontSize) { return std::max(1, static_cast<int>(std::lround(fontSize))); }

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

float estimatedAdvance(char32_t c, float fontSize) { return isWide(c) ? fontSize : fontSize / 2; }

float advanceOf(char32_t c, float fontSize) {
    // The font has no glyph for a tab; it stands for a blank, as the phone's labels show it.
    if (c == '\t')
        c = ' ';
    FT_Face face = loadedFace();
    if (!face)
        return estimatedAdvance(c, fontSize);
    int pixels = pixelSize(fontSize);
    Font& state = font();
    auto key = std::make_pair(pixels, c);
    auto found = state.advances.find(key);
    // An advance of 6 cached at 12 pixels, asked for at font size 12.4, gives 6 * 12.4 / 12 = 6.2.
    if (found != state.advances.end())
        return found->second * fontSize / static_cast<float>(pixels);
    // Stands when the font lacks the glyph or it fails to load. It is taken at the whole pixel
    // size, because the result is cached and scaled like a real advance.
    float advance = estimatedAdvance(c, static_cast<float>(pixels));
    FT_UInt glyph = FT_Get_Char_Index(face, c);
    // FreeType gives the advance in 64ths of a pixel, so 448 means 7 pixels.
    if (glyph != 0 && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) == 0 &&
        FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0)
        advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    state.advances[key] = advance;
    return advance * fontSize / static_cast<float>(pixels);
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t'; }

struct Token {
    std::vector<char32_t> characters;
    float width = 0;
    bool space = false;
};

std::string encode(const std::vector<char32_t>& characters) {
    std::string out;
    for (char32_t c : characters)
        out += encodeUtf8(c);
    return out;
}

// "ab  c" gives "ab", the two spaces and "c"; an empty paragraph gives no tokens.
std::vector<Token> tokensOf(const std::vector<char32_t>& paragraph, float fontSize) {
    std::vector<Token> tokens;
    for (char32_t c : paragraph) {
        float advance = advanceOf(c, fontSize);
        bool space = isSpace(c);
        // Spaces and words gather into runs; each wide character stands alone, since lines may break
        // on either side of it.
        bool joins =
            !tokens.empty() && !isWide(c) && tokens.back().space == space && !isWide(tokens.back().characters.back());
        if (!joins)
            tokens.push_back(Token{{}, 0, space});
        tokens.back().characters.push_back(c);
        tokens.back().width += advance;
    }
    return tokens;
}

class LineBuilder {
public:
    LineBuilder(TextLayout& layout) : layout_(layout) {}

    bool empty() const { return characters_.empty(); }
    float width() const { return width_; }
    void append(const std::vector<char32_t>& characters, float width) {
        characters_.insert(characters_.end(), characters.begin(), characters.end());
        width_ += width;
    }
    void appendCharacter(char32_t c, float width) {
        characters_.push_back(c);
        width_ += width;
    }
    // Ends the line; spaces at the end of a wrapped line take no room.
    void finish(bool trimSpaces, float fontSize) {
        // Takes off the same advances that were added, so fontSize must be the one the line was
        // built with.
        if (trimSpaces) {
            while (!characters_.empty() && isSpace(characters_.back())) {
                width_ -= advanceOf(characters_.back(), fontSize);
                characters_.pop_back();
            }
        }
        // An empty builder still adds a line, which is how blank lines keep their height.
        layout_.lines.push_back(encode(characters_));
        // Subtracting float advances can leave a width slightly below zero.
        layout_.lineWidths.push_back(std::max(0.0f, width_));
        characters_.clear();
        width_ = 0;
    }

private:
    TextLayout& layout_;
    std::vector<char32_t> characters_;
    float width_ = 0;
};

void layoutParagraph(const std::vector<char32_t>& paragraph, float fontSize, float maxWidth, TextLayout& layout) {
    LineBuilder line(layout);
    if (maxWidth <= 0) {
        for (char32_t c : paragraph)
            line.appendCharacter(c, advanceOf(c, fontSize));
        line.finish(false, fontSize);
        return;
    }
    // Tells spaces that open the paragraph, which are kept as an indent, from those that follow a
    // wrap, which are dropped.
    bool wrapped = false;
    for (const Token& token : tokensOf(paragraph, fontSize)) {
        if (token.space) {
            // A space that would cross the edge ends the line and is dropped.
            if (line.width() + token.width > maxWidth && !line.empty()) {
                line.finish(true, fontSize);
                wrapped = true;
            } else if (!(wrapped && line.empty())) {
                line.append(token.characters, token.width);
            }
            continue;
        }
        // With maxWidth 20, words 10 wide and a space of 5, "ab cd" reaches 15 after the space;
        // "cd" would make 25, so the line ends as "ab", trimmed back to 10, and "cd" starts the
        // next.
        if (line.width() + token.width <= maxWidth) {
            line.append(token.characters, token.width);
            continue;
        }
        if (!line.empty()) {
            line.finish(true, fontSize);
            wrapped = true;
        }
        if (token.width <= maxWidth) {
            line.append(token.characters, token.width);
            continue;
        }
        // The line is empty here. The check for an empty line below lets a character wider than
        // maxWidth stand alone instead of producing empty lines. What remains of the word stays
        // open, so the next token can follow it on the same line.
        for (char32_t c : token.characters) {
            float advance = advanceOf(c, fontSize);
            if (line.width() + advance > maxWidth && !line.empty()) {
                line.finish(false, fontSize);
                wrapped = true;
            }
            line.appendCharacter(c, advance);
        }
    }
    // Runs for an empty paragraph too, which becomes one empty line.
    line.finish(true, fontSize);
}

} // namespace

float lineHeightForFontSize(float fontSize) {
    FT_Face face = loadedFace();
    if (!face)
        return std::ceil(fontSize * 1.2f);
    // Heights are cached per whole pixel size and scaled like advances: 15 at 12 pixels gives 15.5
    // at font size 12.4.
    int pixels = pixelSize(fontSize);
    Font& state = font();
    auto found = state.lineHeights.find(pixels);
    float height;
    if (found != state.lineHeights.end()) {
        height = found->second;
    } else {
        height = std::ceil(static_cast<float>(pixels) * 1.2f);
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) == 0)
            height = std::ceil(static_cast<float>(face->size->metrics.height) / 64.0f);
        state.lineHeights[pixels] = height;
    }
    return height * fontSize / static_cast<float>(pixels);
}

TextLayout layoutText(const std::string& text, float fontSize, float maxWidth) {
    TextLayout layout;
    // Set before the early return, so empty text still reports a line height.
    layout.lineHeight = lineHeightForFontSize(fontSize);
    if (text.empty())
        return layout;
    std::vector<char32_t> paragraph;
    for (char32_t c : decodeUtf8(text)) {
        // Dropped so that "\r\n" breaks the line once.
        if (c == '\r')
            continue;
        if (c == '\n') {
            layoutParagraph(paragraph, fontSize, maxWidth, layout);
            paragraph.clear();
            continue;
        }
        paragraph.push_back(c);
    }
    // The text after the last '\n' is a paragraph even when empty: "a\n" gives two lines, "a" and
    // "".
    layoutParagraph(paragraph, fontSize, maxWidth, layout);
    for (float width : layout.lineWidths)
        layout.width = std::max(layout.width, width);
    layout.height = layout.lineHeight * static_cast<float>(layout.lines.size());
    return layout;
}

// No maxWidth, so only '\n' breaks lines, and the result is the widest of them.
float measureTextWidth(const std::string& text, float fontSize) { return layoutText(text, fontSize).width; }

bool setTextFontFile(const std::string& path) { return openFont(font(), path); }

// Opens the default font if none has been tried yet.
bool isTextFontLoaded() { return loadedFace() != nullptr; }

} // namespace qoru
