/*
 * Makes picture and property-list data for tests, and measures what pictures show. The writers
 * build their output in a string: libpng hands its bytes to a callback, and the property list
 * grows by recursion over the value. The two measuring functions read a sprite's picture file
 * again and look at its pixels, not at the screen. They work in sprite space, where y goes up, and
 * turn it round for bitmap rows, which go down.
 */
#include "support/TestPictures.h"

#include <algorithm>
#include <vector>

#include <png.h>

#include "platform/engine/Bitmap.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"

namespace {

// The io pointer is the string given to png_set_write_fn, so that string must outlive the writing.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// Works character by character, so the ampersand of an entity just added is not escaped again:
// "a<b" becomes "a&lt;b".
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Appends to the string it is given, so nested arrays and dicts land between their parent's
// opening and closing tags.
void writeValue(const qoru::Value& value, std::string& out) {
    using Type = qoru::Value::Type;
    switch (value.getType()) {
    // An empty value still needs an element, since each key in a dict must be followed by one.
    case Type::NONE: out += "<string></string>"; break;
    case Type::INTEGER: out += "<integer>" + value.asString() + "</integer>"; break;
    case Type::FLOAT:
    case Type::DOUBLE: out += "<real>" + value.asString() + "</real>"; break;
    case Type::BOOLEAN: out += value.asBool() ? "<true/>" : "<false/>"; break;
    case Type::STRING: out += "<string>" + escaped(value.asString()) + "</string>"; break;
    case Type::VECTOR:
        out += "<array>";
        for (const qoru::Value& item : value.asValueVector())
            writeValue(item, out);
        out += "</array>";
        break;
    case Type::MAP: {
        std::vector<std::string> keys;
        for (const auto& [key, item] : value.asValueMap())
            keys.push_back(key);
        // Sorted so that the text does not depend on the order in which the map is walked.
        std::sort(keys.begin(), keys.end());
        out += "<dict>";
        for (const std::string& key : keys) {
            out += "<key>" + escaped(key) + "</key>";
            writeValue(value.asValueMap().at(key), out);
        }
        out += "</dict>";
        break;
    }
    }
}

} // namespace

std::string pngBytes(int width, int height) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so a refused size such as a width of 0 gives an
    // empty string and not half a picture.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "";
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row of mid-gray, a byte per pixel at 8-bit gray, serves for every line.
    std::vector<png_byte> row(static_cast<size_t>(width), 128);
    for (int y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string propertyListText(const qoru::Value& value) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    writeValue(value, out);
    out += "</plist>\n";
    return out;
}

qoru::Rect inkedBoxOf(const qoru::Sprite* sprite) {
    std::optional<std::string> bytes = qoru::FileUtils::getInstance()->readData(sprite->getPicturePath());
    std::optional<qoru::Bitmap> sheet = bytes ? qoru::decodePicture(*bytes) : std::nullopt;
    // A frame stored turned in its sheet is not measured; it gives the same empty box as an
    // unreadable picture.
    if (!sheet || sprite->isTextureRectRotated())
        return qoru::Rect();
    const qoru::Rect& area = sprite->getTextureRect();
    int x0 = static_cast<int>(area.getMinX()), y0 = static_cast<int>(area.getMinY());
    int width = static_cast<int>(area.size.width), height = static_cast<int>(area.size.height);
    // The fill is sampled one pixel in from the corner, past the edge that the loops skip too; ink
    // on that very pixel would be taken for the fill.
    qoru::Color4B fill = sheet->pixelAt(x0 + 1, y0 + 1);
    // The limits start inside out, so the first differing pixel sets all four, and right stays -1
    // when there is none.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x)
            if (!(sheet->pixelAt(x0 + x, y0 + y) == fill)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return qoru::Rect();
    // Turns the lowest ink row into a distance from the bottom: in a picture 10 high with ink in
    // rows 2 to 4, y is 10 - 1 - 4 = 5 and the height 3.
    return qoru::Rect(static_cast<float>(left), static_cast<float>(height - 1 - bottom),
                      static_cast<float>(right - left + 1), static_cast<float>(bottom - top + 1));
}

double contrastOn(const qoru::Label* label, const qoru::Sprite* ground) {
    std::optional<std::string> bytes = qoru::FileUtils::getInstance()->readData(ground->getPicturePath());
    std::optional<qoru::Bitmap> sheet = bytes ? qoru::decodePicture(*bytes) : std::nullopt;
    if (!sheet || ground->isTextureRectRotated())
        return 0;
    const qoru::Size& size = label->getContentSize();
    // Goes through world space because the label and the sprite need not share a parent.
    qoru::Vec2 at = ground->convertToNodeSpace(label->convertToWorldSpace(qoru::Vec2(size.width / 2, size.height / 2)));
    const qoru::Rect& area = ground->getTextureRect();
    if (at.x < 0 || at.y < 0 || at.x >= area.size.width || at.y >= area.size.height)
        return 0;
    qoru::Color4B under =
        sheet->pixelAt(static_cast<int>(area.getMinX() + at.x), static_cast<int>(area.getMaxY() - 1 - at.y));
    const qoru::Color4B& text = label->getTextColor();
    const qoru::Color3B& tint = label->getColor();
    // The tint multiplies each channel and rounds down: 200 under a tint of 128 gives 100. The ink
    // counts as opaque whatever the label's alpha.
    qoru::Color4B ink(static_cast<uint8_t>(text.r * tint.r / 255), static_cast<uint8_t>(text.g * tint.g / 255),
                      static_cast<uint8_t>(text.b * tint.b / 255), 255);
    return qoru::contrastRatio(ink, under);
}
