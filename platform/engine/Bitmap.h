#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"

namespace qoru {

// Pixels in RGBA order, four bytes each, rows from the top as PNG files store them, unless a decoder was
// asked for the compositor's order (see ChannelOrder). Colours are straight, not premultiplied by alpha.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Bitmap() = default;
    Bitmap(int w, int h, const Color4B& fill = Color4B(0, 0, 0, 0));

    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Out of range reads as transparent black and writes are dropped.
    Color4B pixelAt(int x, int y) const;
    void setPixel(int x, int y, const Color4B& color);
};

// How well one colour reads on another: the ratio of their relative luminances (sRGB, WCAG 2), each plus
// 0.05, from 1 for a colour on itself to 21 for black on white. Alpha is not looked at.
double contrastRatio(const Color4B& one, const Color4B& other);

// The order of a pixel's four bytes: as files and tests give them, or as the compositor takes them.
enum class ChannelOrder { RGBA, BGRA };

// Where a decoder lays a picture: room for its rows once its size is read, four bytes a pixel, rows from
// the top, then word of the rows written there, in order, so that they can be worked on while they are
// still in the processor's cache.
class PictureRows {
public:
    virtual ~PictureRows() = default;
    // Room for every row, written by the decoder before it is read; null refuses the picture.
    virtual uint8_t* room(int width, int height) = 0;
    // The rows from the top up to, not including, row `end` are written.
    virtual void written(int end) = 0;
    // The file was cut: it ended before the picture did, and the rows past its end are made up.
    virtual void endedEarly() {}
};

// A PNG file's picture in any of the format's colour types and depths, or nothing when the bytes are not
// a readable PNG picture or it is wider or higher than 4096 pixels (no game art is).
std::optional<Bitmap> decodePng(const std::string& bytes, ChannelOrder order = ChannelOrder::RGBA);
// The PNG file of a picture, RGBA or, without alpha, RGB, compressed small, as files that are kept and
// compared byte for byte (the sample art) are; nothing for an empty picture.
std::optional<std::string> encodePng(const Bitmap& bitmap, bool withAlpha);
// The PNG file, compressed fast, as shots and saved render targets are written while the game runs, of
// rows of pixels of four bytes in the given order, not premultiplied; without alpha the fourth byte is
// left out. Nothing for an empty picture.
std::optional<std::string> encodePngFast(const uint8_t* pixels, int width, int height, ChannelOrder order,
                                         bool withAlpha);

// A JPEG file's picture (gray or colour), opaque, or nothing when the bytes are not a readable JPEG
// picture or it is larger than 4096 pixels either way.
std::optional<Bitmap> decodeJpeg(const std::string& bytes, ChannelOrder order = ChannelOrder::RGBA);
// The JPEG file of a picture, its alpha dropped; nothing for an empty picture.
std::optional<std::string> encodeJpeg(const Bitmap& bitmap, int quality = 90);
// Width and height from a JPEG file's header, without decoding its pixels.
std::optional<Size> readJpegSize(const std::string& bytes);

// A picture in either format, told apart by the file's first bytes, not by its name: the game names
// pictures of both kinds ".jpg" and ".png".
std::optional<Bitmap> decodePicture(const std::string& bytes, ChannelOrder order = ChannelOrder::RGBA);
// The same into rows given; false, with some rows perhaps written, when the bytes are not a readable
// picture of either format or the rows refuse it.
bool decodePicture(const std::string& bytes, ChannelOrder order, PictureRows& rows);

} // namespace qoru
