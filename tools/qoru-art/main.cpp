// Makes the placeholder pictures of the sample assets from manifests, one manifest per screen in
// <assets>/art/*.txt, so that a screen's samples are lines of text rather than hand-made files.
//
//   qoru-art <assets folder>           writes every picture and sheet the manifests name, and the labels
//   qoru-art --check <assets folder>   writes nothing; fails when a file is missing or differs
//
// A manifest line is one picture:
//
//   NAME WxH[/CWxCH][@SIDE] COLOUR[/INK] [LABEL...]
//
//   NAME    the file under the assets folder ("bg/bg_1.jpg", "blank.png"), or a frame of a sprite
//           sheet as SHEET.plist:FRAME ("battle/battleUI.plist:btn_fight.png"); a sheet's frames are
//           laid out in rows of its picture SHEET.png, and SHEET.plist lists them.
//   WxH     the size in pixels, 1 to 4096 each.
//   @SIDE   @left, @right, @top or @bottom: the label goes to that side rather than the middle, where
//           the screen puts something of its own over the picture.
//   CWxCH   cells of a character map: the picture is cut into cells of this size, left to right and
//           then top to bottom, and each cell draws one character of the label, in the label's order,
//           as large as the cells allow and with an outline, so that the engine's digit labels read.
//   COLOUR  #RRGGBB or #RRGGBBAA (#00000000 is fully transparent), or "-" for a colour made from the
//           name, so that neighbours differ.
//   INK     #RRGGBB or #RRGGBBAA, the colour of the label, outlined when the fill is fully transparent;
//           black or white, whichever reads better on the fill, when none is given.
//   LABEL   the rest of the line, drawn in the middle of the picture (the name's last part when none is
//           given and the picture is large enough to read it; "-" for no text at all).
//
// Blank lines and lines starting with '#' are skipped. A name ending in ".jpg" is written as a JPEG
// file, any other as a PNG file. Files are rewritten only when their bytes change.
//
// A label must read on what lies under it: its ink and its ground (the fill, over black and over white
// alike where the fill lets the screen show through, or the outline of an outlined ink) must stand at a
// contrast ratio of at least 3:1 (WCAG 2, see LEAST_CONTRAST). A line whose label would not is refused.
//
// Beside the pictures, <assets>/art-labels.txt lists the labels the manifests give, one "NAME LABEL" a line
// (a frame by its frame name, as a sprite names what it shows), so that the host's list of items can say
// what a placeholder is; a picture without a label of its own is not listed.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Format.h"
#include "platform/base/Utf8.h"
#include "platform/base/Value.h"
#include "platform/engine/Bitmap.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/TextLayout.h"
#include "platform/engine/TextRaster.h"

namespace fs = std::filesystem;

namespace {

constexpr int LARGEST_SIDE = 4096;
// A sheet's frames are set in rows no wider than this, one pixel apart so that sampling never bleeds.
constexpr int SHEET_ROW_WIDTH = 1024;
constexpr int SHEET_GAP = 1;
// The host reads the labels from this file of the asset folder.
constexpr const char* LABELS_FILE = "art-labels.txt";
// The least contrast ratio of a label's ink to its ground: WCAG 2's least for large text, which the
// placeholders' short words mostly are.
constexpr double LEAST_CONTRAST = 3.0;
constexpr qoru::Color4B BLACK(0, 0, 0, 255);
constexpr qoru::Color4B WHITE(255, 255, 255, 255);

struct Picture {
    std::string name;
    int width = 0;
    int height = 0;
    qoru::Color4B colour;
    std::optional<qoru::Color4B> ink;
    // A character map's cell size; zero for a plain picture.
    int cellWidth = 0;
    int cellHeight = 0;
    // Where the label goes: 'c' the middle, 'l', 'r', 't' or 'b' a side.
    char place = 'c';
    std::string label;
    // The manifest gave the label (not "-", nor left it to the name).
    bool labelGiven = false;
    std::string origin;
};

std::optional<std::pair<int, int>> parseSize(const std::string& text) {
    size_t x = text.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    auto side = [](const std::string& digits) -> int {
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            return 0;
        return std::stoi(digits);
    };
    int width = side(text.substr(0, x)), height = side(text.substr(x + 1));
    if (width < 1 || height < 1 || width > LARGEST_SIDE || height > LARGEST_SIDE)
        return std::nullopt;
    return std::make_pair(width, height);
}

// A soft colour of its own for each name, stable from run to run.
qoru::Color4B colourOfName(const std::string& name) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    auto channel = [&](int shift) { return static_cast<uint8_t>(64 + ((hash >> shift) & 0xff) % 160); };
    return qoru::Color4B(channel(0), channel(8), channel(16), 255);
}

std::optional<qoru::Color4B> parseColour(const std::string& text, const std::string& name) {
    if (text == "-" && !name.empty())
        return colourOfName(name);
    if (text.size() != 7 && text.size() != 9)
        return std::nullopt;
    if (text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return std::nullopt;
    auto channel = [&](size_t at) { return static_cast<uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16)); };
    return qoru::Color4B(channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 255);
}

// The name must stay inside the assets folder and outside the manifests' own folder and the labels.
bool isSafeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name == LABELS_FILE)
        return false;
    fs::path path(name);
    for (const fs::path& part : path)
        if (part == ".." || part == ".")
            return false;
    return *path.begin() != "art";
}

std::optional<Picture> parseLine(const std::string& line, const std::string& origin, std::string& error) {
    std::istringstream words(line);
    std::string name, size, colour;
    words >> name >> size >> colour;
    if (colour.empty()) {
        error = "a line needs NAME WxH COLOUR";
        return std::nullopt;
    }
    Picture picture;
    picture.name = name;
    picture.origin = origin;
    std::string file = name.substr(0, name.find(':'));
    if (!isSafeName(file) || (name.find(':') != std::string::npos &&
                              (fs::path(file).extension() != ".plist" || name.size() == file.size() + 1))) {
        error = "\"" + name + "\" is not a file under the assets folder, nor SHEET.plist:FRAME";
        return std::nullopt;
    }
    size_t at = size.find('@');
    if (at != std::string::npos) {
        static const std::map<std::string, char> places = {
            {"left", 'l'}, {"right", 'r'}, {"top", 't'}, {"bottom", 'b'}};
        auto place = places.find(size.substr(at + 1));
        if (place == places.end()) {
            error = "\"" + size.substr(at) + "\" is not @left, @right, @top or @bottom";
            return std::nullopt;
        }
        picture.place = place->second;
        size = size.substr(0, at);
    }
    size_t slash = size.find('/');
    std::optional<std::pair<int, int>> sides = parseSize(size.substr(0, slash));
    std::optional<std::pair<int, int>> cells =
        slash == std::string::npos ? std::make_optional(std::make_pair(0, 0)) : parseSize(size.substr(slash + 1));
    if (!sides || !cells) {
        error = "\"" + size + "\" is not WxH or WxH/CWxCH of 1 to 4096 pixels";
        return std::nullopt;
    }
    slash = colour.find('/');
    std::optional<qoru::Color4B> fill = parseColour(colour.substr(0, slash), name);
    if (slash != std::string::npos) {
        picture.ink = parseColour(colour.substr(slash + 1), "");
        if (!picture.ink)
            fill.reset();
    }
    if (!fill) {
        error = "\"" + colour + "\" is not #RRGGBB, #RRGGBBAA or -, with an ink #RRGGBB or #RRGGBBAA after a /";
        return std::nullopt;
    }
    picture.width = sides->first;
    picture.height = sides->second;
    picture.cellWidth = cells->first;
    picture.cellHeight = cells->second;
    picture.colour = *fill;
    std::string rest;
    std::getline(words, rest);
    picture.label = qoru::trimmed(rest);
    picture.labelGiven = !picture.label.empty() && picture.label != "-";
    if (picture.cellWidth > 0) {
        // The engine finds a character's cell by counting, so every cell must be there and drawn.
        if (picture.width % picture.cellWidth != 0 || picture.height % picture.cellHeight != 0) {
            error = "cells of " + size.substr(size.find('/') + 1) + " do not tile the picture";
            return std::nullopt;
        }
        size_t count = static_cast<size_t>((picture.width / picture.cellWidth) * (picture.height / picture.cellHeight));
        if (qoru::utf8Length(picture.label) != count || picture.label.find_first_of(" \t") != std::string::npos) {
            error = "a character map of " + std::to_string(count) + " cells needs a label of " + std::to_string(count) +
                    " characters and no blank";
            return std::nullopt;
        }
        return picture;
    }
    if (picture.label.empty())
        picture.label = fs::path(name.substr(name.find(':') + 1)).stem().string();
    else if (picture.label == "-")
        picture.label.clear();
    return picture;
}

bool drawsAlike(const Picture& one, const Picture& other) {
    return one.width == other.width && one.height == other.height && one.colour == other.colour &&
           one.ink == other.ink && one.cellWidth == other.cellWidth && one.cellHeight == other.cellHeight &&
           one.place == other.place && one.label == other.label;
}

uint8_t luminance(const qoru::Color4B& colour) {
    return static_cast<uint8_t>((299 * colour.r + 587 * colour.g + 114 * colour.b) / 1000);
}

// Paints a colour over a pixel with the given coverage, as the compositor's OVER does.
qoru::Color4B over(const qoru::Color4B& under, const qoru::Color4B& colour, int cover) {
    int top = colour.a * cover / 255;
    int alpha = top + under.a * (255 - top) / 255;
    if (alpha == 0)
        return qoru::Color4B(0, 0, 0, 0);
    auto channel = [&](uint8_t from, uint8_t to) {
        return static_cast<uint8_t>((to * top + from * under.a * (255 - top) / 255) / alpha);
    };
    return qoru::Color4B(channel(under.r, colour.r), channel(under.g, colour.g), channel(under.b, colour.b),
                         static_cast<uint8_t>(alpha));
}

// The outline of an ink: black or white, whichever stands out from it.
qoru::Color4B outlineOf(const qoru::Color4B& ink) { return luminance(ink) >= 80 ? BLACK : WHITE; }

// A character map's cells and an ink of its own on a fully transparent fill are outlined, since anything
// may lie under them.
bool isOutlined(const Picture& picture) { return picture.cellWidth > 0 || (picture.ink && picture.colour.a == 0); }

// The label's ink: its own, or white in a character map, or black or white by the lightness of the fill.
qoru::Color4B inkOf(const Picture& picture) {
    if (picture.ink)
        return *picture.ink;
    if (picture.cellWidth > 0 || luminance(picture.colour) <= 140)
        return WHITE;
    return BLACK;
}

// Why the label would not read on what lies under it, or nothing when it reads.
std::optional<std::string> unreadable(const Picture& picture) {
    if (picture.label.empty())
        return std::nullopt;
    qoru::Color4B ink = inkOf(picture);
    std::vector<qoru::Color4B> grounds = {outlineOf(ink)};
    if (!isOutlined(picture))
        grounds = {over(BLACK, picture.colour, 255), over(WHITE, picture.colour, 255)};
    for (const qoru::Color4B& ground : grounds) {
        double ratio = qoru::contrastRatio(over(ground, ink, 255), ground);
        if (ratio < LEAST_CONTRAST)
            return qoru::formatted("the label \"%s\" in #%02x%02x%02x reads at %.2f:1 on #%02x%02x%02x under it, below "
                                   "%.0f:1; give it an ink of its own or its picture another fill",
                                   picture.label.c_str(), ink.r, ink.g, ink.b, ratio, ground.r, ground.g, ground.b,
                                   LEAST_CONTRAST);
    }
    return std::nullopt;
}

// Ink over the picture where the coverage (one byte a pixel, the picture's size) says, with an outline
// of the given width, so that it reads on anything.
void paintInk(qoru::Bitmap& bitmap, const std::vector<uint8_t>& coverage, const qoru::Color4B& ink, int ring) {
    qoru::Color4B outline = outlineOf(ink);
    auto coverAt = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height)
            return 0;
        return coverage[static_cast<size_t>(y * bitmap.width + x)];
    };
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            int ringCover = 0;
            for (int dy = -ring; dy <= ring && ring > 0; ++dy)
                for (int dx = -ring; dx <= ring; ++dx)
                    if (dx * dx + dy * dy <= ring * ring + 1)
                        ringCover = std::max(ringCover, coverAt(x + dx, y + dy));
            int cover = coverAt(x, y);
            if (ringCover == 0 && cover == 0)
                continue;
            bitmap.setPixel(x, y, over(over(bitmap.pixelAt(x, y), outline, ringCover), ink, cover));
        }
}

// The coverage of one character drawn at a size, cut to the box its ink covers.
struct Glyph {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};

std::optional<Glyph> inkedGlyph(const std::string& character, float fontSize) {
    int side = static_cast<int>(std::ceil(fontSize)) * 3;
    std::optional<qoru::TextMask> mask = qoru::renderTextMask({{character, fontSize, fontSize}}, fontSize, side, side);
    if (!mask)
        return std::nullopt;
    int left = side, right = -1, top = side, bottom = -1;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (mask->coverage[static_cast<size_t>(y * side + x)] > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Glyph glyph;
    if (right < 0)
        return glyph;
    glyph.width = right - left + 1;
    glyph.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            glyph.coverage.push_back(mask->coverage[static_cast<size_t>(y * side + x)]);
    return glyph;
}

// One character a cell, all at the largest size at which every one of them fits its cell with its outline.
bool drawCells(qoru::Bitmap& bitmap, const Picture& picture) {
    std::vector<std::string> characters;
    for (size_t at = 0; at < picture.label.size();) {
        size_t length = qoru::utf8SequenceLength(picture.label, at);
        characters.push_back(picture.label.substr(at, length));
        at += length;
    }
    int ring = picture.cellHeight >= 24 ? 2 : 1;
    std::vector<Glyph> glyphs;
    for (float fontSize = static_cast<float>(picture.cellHeight) * 1.5f; fontSize >= 6; fontSize -= 1) {
        glyphs.clear();
        bool fits = true;
        for (const std::string& character : characters) {
            std::optional<Glyph> glyph = inkedGlyph(character, fontSize);
            if (!glyph)
                return false;
            fits = fits && glyph->width <= picture.cellWidth - 2 * ring - 2 &&
                   glyph->height <= picture.cellHeight - 2 * ring - 2;
            glyphs.push_back(std::move(*glyph));
        }
        if (fits)
            break;
        glyphs.clear();
    }
    if (glyphs.empty())
        return false;
    int columns = picture.width / picture.cellWidth;
    std::vector<uint8_t> coverage(static_cast<size_t>(picture.width * picture.height));
    for (size_t k = 0; k < glyphs.size(); ++k) {
        const Glyph& glyph = glyphs[k];
        int left = static_cast<int>(k) % columns * picture.cellWidth + (picture.cellWidth - glyph.width) / 2;
        int top = static_cast<int>(k) / columns * picture.cellHeight + (picture.cellHeight - glyph.height) / 2;
        for (int y = 0; y < glyph.height; ++y)
            for (int x = 0; x < glyph.width; ++x)
                coverage[static_cast<size_t>((top + y) * picture.width + left + x)] =
                    glyph.coverage[static_cast<size_t>(y * glyph.width + x)];
    }
    paintInk(bitmap, coverage, inkOf(picture), ring);
    return true;
}

// The label in its ink, or in black or white, whichever reads better on the fill, shrunk until it fits,
// at the picture's middle or the side its manifest line names. On a fully transparent fill the ink is
// outlined, since anything may lie under it.
void drawLabel(qoru::Bitmap& bitmap, const Picture& picture) {
    if (picture.label.empty())
        return;
    float fontSize = std::min(28.0f, static_cast<float>(picture.height) * 0.5f);
    float room = static_cast<float>(picture.width) - 4;
    while (fontSize >= 8 && qoru::measureTextWidth(picture.label, fontSize) > room)
        fontSize -= 2;
    if (fontSize < 8)
        return;
    float width = qoru::measureTextWidth(picture.label, fontSize);
    float height = qoru::lineHeightForFontSize(fontSize);
    float x = std::floor((static_cast<float>(picture.width) - width) / 2);
    float y = std::floor((static_cast<float>(picture.height) - height) / 2);
    if (picture.place == 'l')
        x = 4;
    else if (picture.place == 'r')
        x = std::floor(static_cast<float>(picture.width) - width - 4);
    else if (picture.place == 't')
        y = 2;
    else if (picture.place == 'b')
        y = std::floor(static_cast<float>(picture.height) - height - 2);
    std::optional<qoru::TextMask> mask =
        qoru::renderTextMask({{picture.label, x, y}}, fontSize, picture.width, picture.height);
    if (!mask)
        return;
    if (picture.ink) {
        paintInk(bitmap, mask->coverage, *picture.ink, isOutlined(picture) ? 2 : 0);
        return;
    }
    uint8_t ink = inkOf(picture).r;
    for (int row = 0; row < mask->height; ++row)
        for (int column = 0; column < mask->width; ++column) {
            int cover = mask->coverage[static_cast<size_t>(row * mask->width + column)];
            if (cover == 0)
                continue;
            qoru::Color4B under = bitmap.pixelAt(column, row);
            auto mix = [&](uint8_t from) { return static_cast<uint8_t>((from * (255 - cover) + ink * cover) / 255); };
            bitmap.setPixel(column, row,
                            qoru::Color4B(mix(under.r), mix(under.g), mix(under.b),
                                          static_cast<uint8_t>(std::max<int>(under.a, cover))));
        }
}

// A one-pixel darker edge, so that neighbouring placeholders and a picture's bounds can be told apart; a
// character map has none, since its cells are drawn side by side.
std::optional<qoru::Bitmap> paint(const Picture& picture) {
    qoru::Bitmap bitmap(picture.width, picture.height, picture.colour);
    if (picture.cellWidth > 0) {
        if (!drawCells(bitmap, picture)) {
            std::fprintf(stderr, "qoru-art: %s: the font cannot draw the cells of %s\n", picture.origin.c_str(),
                         picture.name.c_str());
            return std::nullopt;
        }
        return bitmap;
    }
    qoru::Color4B edge(static_cast<uint8_t>(picture.colour.r * 3 / 4), static_cast<uint8_t>(picture.colour.g * 3 / 4),
                       static_cast<uint8_t>(picture.colour.b * 3 / 4), picture.colour.a);
    if (picture.width > 2 && picture.height > 2) {
        for (int x = 0; x < picture.width; ++x) {
            bitmap.setPixel(x, 0, edge);
            bitmap.setPixel(x, picture.height - 1, edge);
        }
        for (int y = 0; y < picture.height; ++y) {
            bitmap.setPixel(0, y, edge);
            bitmap.setPixel(picture.width - 1, y, edge);
        }
    }
    drawLabel(bitmap, picture);
    return bitmap;
}

bool hasAlpha(const qoru::Bitmap& bitmap) {
    for (size_t i = 3; i < bitmap.pixels.size(); i += 4)
        if (bitmap.pixels[i] != 255)
            return true;
    return false;
}

std::optional<std::string> encode(const qoru::Bitmap& bitmap, const std::string& name) {
    if (fs::path(name).extension() == ".jpg")
        return qoru::encodeJpeg(bitmap);
    return qoru::encodePng(bitmap, hasAlpha(bitmap));
}

std::string rectText(int x, int y, int width, int height) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(width) + "," +
           std::to_string(height) + "}}";
}

std::string escapeXml(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

// The sheet's picture and its property list, in the layout the sprite-frame cache reads.
std::optional<std::pair<qoru::Bitmap, std::string>> packSheet(const std::string& sheet,
                                                              const std::vector<Picture>& frames) {
    struct Placed {
        const Picture* picture;
        int x, y;
    };
    std::vector<Placed> placed;
    int x = 0, y = 0, rowHeight = 0, width = 0;
    for (const Picture& frame : frames) {
        if (x > 0 && x + frame.width > SHEET_ROW_WIDTH) {
            x = 0;
            y += rowHeight + SHEET_GAP;
            rowHeight = 0;
        }
        placed.push_back({&frame, x, y});
        x += frame.width + SHEET_GAP;
        rowHeight = std::max(rowHeight, frame.height);
        width = std::max(width, x - SHEET_GAP);
    }
    int height = y + rowHeight;
    qoru::Bitmap bitmap(width, height);
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
    for (const Placed& at : placed) {
        const Picture& frame = *at.picture;
        std::optional<qoru::Bitmap> painted = paint(frame);
        if (!painted)
            return std::nullopt;
        for (int row = 0; row < frame.height; ++row)
            for (int column = 0; column < frame.width; ++column)
                bitmap.setPixel(at.x + column, at.y + row, painted->pixelAt(column, row));
        std::string frameName = frame.name.substr(frame.name.find(':') + 1);
        list += "\t\t<key>" + escapeXml(frameName) + "</key>\n\t\t<dict>\n";
        list += "\t\t\t<key>frame</key><string>" + rectText(at.x, at.y, frame.width, frame.height) + "</string>\n";
        list += "\t\t\t<key>offset</key><string>{0,0}</string>\n";
        list += "\t\t\t<key>rotated</key><false/>\n";
        list += "\t\t\t<key>sourceSize</key><string>{" + std::to_string(frame.width) + "," +
                std::to_string(frame.height) + "}</string>\n";
        list += "\t\t</dict>\n";
    }
    std::string picture = fs::path(sheet).replace_extension(".png").filename().string();
    list += "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n\t\t<key>format</key><integer>2</integer>\n";
    list += "\t\t<key>realTextureFileName</key><string>" + escapeXml(picture) + "</string>\n";
    list += "\t\t<key>size</key><string>{" + std::to_string(width) + "," + std::to_string(height) + "}</string>\n";
    list += "\t\t<key>textureFileName</key><string>" + escapeXml(picture) + "</string>\n";
    list += "\t</dict>\n</dict>\n</plist>\n";
    return std::make_pair(std::move(bitmap), std::move(list));
}

// The labels the manifests give, by the name a sprite shows: the file, or a sheet's frame. Frames of one
// name in two sheets are one frame to the sprite-frame cache, so the first label stands.
std::string labelList(const std::vector<Picture>& pictures, const std::map<std::string, std::vector<Picture>>& sheets) {
    std::map<std::string, const Picture*> labelled;
    auto add = [&](const std::string& shown, const Picture& picture) {
        if (!picture.labelGiven)
            return;
        auto [first, isNew] = labelled.emplace(shown, &picture);
        if (!isNew && first->second->label != picture.label)
            std::fprintf(stderr, "qoru-art: %s: %s is labelled \"%s\" by %s already; that label stands\n",
                         picture.origin.c_str(), shown.c_str(), first->second->label.c_str(),
                         first->second->origin.c_str());
    };
    for (const Picture& picture : pictures)
        add(picture.name, picture);
    for (const auto& [sheet, frames] : sheets)
        for (const Picture& frame : frames)
            add(frame.name.substr(frame.name.find(':') + 1), frame);
    std::string list = "# The labels that the manifests under art/ give their pictures, one \"NAME LABEL\" a line, a\n"
                       "# frame by its frame name. Made by qoru-art from the manifests: edit those, not this file.\n";
    for (const auto& [shown, picture] : labelled)
        list += shown + " " + picture->label + "\n";
    return list;
}

class Output {
public:
    Output(fs::path root, bool check) : root_(std::move(root)), check_(check) {}

    bool put(const std::string& name, const std::string& bytes) {
        fs::path path = root_ / name;
        std::optional<std::string> old;
        if (fs::is_regular_file(path))
            old = qoru::FileUtils::readFileAtPath(path.string());
        if (old && *old == bytes)
            return true;
        if (check_) {
            std::fprintf(stderr, "qoru-art: %s %s; run qoru-art %s\n", name.c_str(),
                         old ? "differs from its manifest" : "is missing", root_.c_str());
            return false;
        }
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) {
            std::fprintf(stderr, "qoru-art: cannot write %s\n", path.c_str());
            return false;
        }
        ++written_;
        return true;
    }
    int written() const { return written_; }

private:
    fs::path root_;
    bool check_;
    int written_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: qoru-art [--check] <assets folder>\n");
        return 2;
    }
    fs::path root = argv[argc - 1];
    fs::path manifests = root / "art";
    if (!fs::is_directory(manifests)) {
        std::fprintf(stderr, "qoru-art: no folder of manifests %s\n", manifests.c_str());
        return 1;
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(manifests))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    bool failed = false;
    std::map<std::string, std::string> firstOrigin;
    std::vector<Picture> pictures;
    std::map<std::string, std::vector<Picture>> sheets;
    for (const fs::path& file : files) {
        std::optional<std::string> text = qoru::FileUtils::readFileAtPath(file.string());
        if (!text) {
            std::fprintf(stderr, "qoru-art: cannot read %s\n", file.c_str());
            return 1;
        }
        std::istringstream lines(*text);
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            line = qoru::trimmed(line);
            if (line.empty() || line[0] == '#')
                continue;
            std::string origin = file.filename().string() + ":" + std::to_string(number);
            std::string error;
            std::optional<Picture> picture = parseLine(line, origin, error);
            if (picture) {
                std::optional<std::string> refusal = unreadable(*picture);
                if (refusal) {
                    error = *refusal;
                    picture.reset();
                }
            }
            if (!picture) {
                std::fprintf(stderr, "qoru-art: %s: %s\n", origin.c_str(), error.c_str());
                failed = true;
                continue;
            }
            // Two manifests that name one file would overwrite each other's art.
            auto [first, isNew] = firstOrigin.emplace(picture->name, origin);
            if (!isNew) {
                std::fprintf(stderr, "qoru-art: %s: %s is already made by %s\n", origin.c_str(), picture->name.c_str(),
                             first->second.c_str());
                failed = true;
                continue;
            }
            size_t colon = picture->name.find(':');
            if (colon == std::string::npos)
                pictures.push_back(std::move(*picture));
            else
                sheets[picture->name.substr(0, colon)].push_back(std::move(*picture));
        }
    }
    // The sprite-frame cache knows a frame by its name alone, so a later sheet's frame replaces an earlier
    // one of the same name: sheets that share a name must draw it alike.
    std::map<std::string, const Picture*> frameByName;
    for (const auto& [sheet, frames] : sheets) {
        std::string picture = fs::path(sheet).replace_extension(".png").generic_string();
        if (firstOrigin.count(picture)) {
            std::fprintf(stderr, "qoru-art: %s is both a picture and the sheet of %s\n", picture.c_str(),
                         sheet.c_str());
            failed = true;
        }
        for (const Picture& frame : frames) {
            std::string name = frame.name.substr(frame.name.find(':') + 1);
            auto [first, isNew] = frameByName.emplace(name, &frame);
            if (!isNew && !drawsAlike(*first->second, frame)) {
                std::fprintf(stderr, "qoru-art: %s: frame %s differs from the one of the same name at %s\n",
                             frame.origin.c_str(), name.c_str(), first->second->origin.c_str());
                failed = true;
            }
        }
    }
    if (failed)
        return 1;

    Output output(root, check);
    bool ok = true;
    for (const Picture& picture : pictures) {
        std::optional<qoru::Bitmap> painted = paint(picture);
        std::optional<std::string> bytes = painted ? encode(*painted, picture.name) : std::nullopt;
        ok = bytes && output.put(picture.name, *bytes) && ok;
    }
    for (const auto& [sheet, frames] : sheets) {
        auto packed = packSheet(sheet, frames);
        std::optional<std::string> bytes = packed ? qoru::encodePng(packed->first, true) : std::nullopt;
        ok = bytes && output.put(fs::path(sheet).replace_extension(".png").generic_string(), *bytes) && ok;
        ok = packed && output.put(sheet, packed->second) && ok;
    }
    ok = output.put(LABELS_FILE, labelList(pictures, sheets)) && ok;
    if (!ok)
        return 1;
    if (!check)
        std::printf("qoru-art: %d files written from %zu manifests\n", output.written(), files.size());
    return 0;
}
