#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/Bitmap.h"
#include "platform/engine/Canvas.h"

using namespace qoru;

namespace {

// How a PNG file stores its picture, and the chunks beside it that change how it is read.
struct PngKind {
    const char* name;
    int colorType;
    int depth;
    bool transparentColour = false;
    bool interlaced = false;
    // The file's own gamma, in libpng's fixed point; 0 for none.
    int gamma = 0;
};

constexpr int kindWidth = 7;
constexpr int kindHeight = 5;

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

int channelsOf(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// A small picture of varied samples in the kind's layout, written by libpng's own writer.
std::string pngOfKind(const PngKind& kind) {
    const bool palette = kind.colorType == PNG_COLOR_TYPE_PALETTE;
    const int channels = channelsOf(kind.colorType);
    const int bytesPerSample = kind.depth == 16 ? 2 : 1;
    const int maximum = (1 << kind.depth) - 1;
    // libpng reports a failure by a jump back to the setjmp below: what needs a destructor is made first.
    std::string out;
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    std::vector<std::vector<png_byte>> rows(kindHeight);
    std::vector<png_bytep> pointers;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendToString, flushNothing);
    png_set_IHDR(png, info, kindWidth, kindHeight, kind.depth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        for (int i = 0; i <= maximum; ++i)
            colours.push_back(
                {static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11), static_cast<png_byte>(i * 73)});
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        if (kind.transparentColour) {
            for (int i = 0; i <= maximum; ++i)
                alphas.push_back(static_cast<png_byte>(i * 97));
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
        }
    } else if (kind.transparentColour) {
        // The colour of the pixel at (1, 0).
        png_color_16 colour{};
        colour.gray = colour.red = 5;
        colour.green = 12;
        colour.blue = 19;
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    if (kind.gamma)
        png_set_gAMA_fixed(png, info, kind.gamma);
    png_write_info(png, info);
    if (kind.depth < 8)
        png_set_packing(png);
    if (kind.depth == 16)
        png_set_swap(png);
    for (int y = 0; y < kindHeight; ++y)
        for (int x = 0; x < kindWidth; ++x)
            for (int c = 0; c < channels; ++c) {
                int sample = (x * 5 + y * 3 + c * 7) % (maximum + 1);
                // The last channel of a kind with alpha runs from clear to opaque across the rows.
                if ((kind.colorType & PNG_COLOR_MASK_ALPHA) && c == channels - 1)
                    sample = y * maximum / (kindHeight - 1);
                for (int b = 0; b < bytesPerSample; ++b)
                    rows[y].push_back(static_cast<png_byte>(b == 0 ? sample & 0xff : sample >> 8));
            }
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What libpng's simplified reader makes of the file, as 8-bit sRGB pixels in the order asked.
std::vector<uint8_t> readBySimplifiedReader(const std::string& bytes, ChannelOrder order) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {};
    image.format = order == ChannelOrder::BGRA ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    return pixels;
}

class PngKinds : public testing::TestWithParam<PngKind> {};

} // namespace

// Whichever way a file is read, its pixels are those that libpng's simplified reader gives, gamma and
// 16-bit channels turned to 8-bit sRGB included.
TEST_P(PngKinds, ReadAsLibpngsSimplifiedReaderReadsThem) {
    std::string bytes = pngOfKind(GetParam());
    ASSERT_FALSE(bytes.empty());
    for (ChannelOrder order : {ChannelOrder::RGBA, ChannelOrder::BGRA}) {
        std::optional<Bitmap> decoded = decodePng(bytes, order);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, kindWidth);
        EXPECT_EQ(decoded->height, kindHeight);
        EXPECT_EQ(decoded->pixels, readBySimplifiedReader(bytes, order)) << (order == ChannelOrder::BGRA);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PngKinds,
    testing::Values(PngKind{"gray1", PNG_COLOR_TYPE_GRAY, 1}, PngKind{"gray2", PNG_COLOR_TYPE_GRAY, 2},
                    PngKind{"gray4", PNG_COLOR_TYPE_GRAY, 4}, PngKind{"gray8", PNG_COLOR_TYPE_GRAY, 8},
                    PngKind{"gray8Transparent", PNG_COLOR_TYPE_GRAY, 8, true},
                    PngKind{"grayAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8}, PngKind{"palette1", PNG_COLOR_TYPE_PALETTE, 1},
                    PngKind{"palette4", PNG_COLOR_TYPE_PALETTE, 4}, PngKind{"palette8", PNG_COLOR_TYPE_PALETTE, 8},
                    PngKind{"palette4Transparent", PNG_COLOR_TYPE_PALETTE, 4, true},
                    PngKind{"rgb8", PNG_COLOR_TYPE_RGB, 8}, PngKind{"rgb8Transparent", PNG_COLOR_TYPE_RGB, 8, true},
                    PngKind{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8}, PngKind{"rgb16", PNG_COLOR_TYPE_RGB, 16},
                    PngKind{"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
                    PngKind{"rgba8Interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
                    PngKind{"rgb8LinearGamma", PNG_COLOR_TYPE_RGB, 8, false, false, 100000},
                    PngKind{"rgb8Gamma", PNG_COLOR_TYPE_RGB, 8, false, false, 45455}),
    [](const testing::TestParamInfo<PngKind>& info) { return std::string(info.param.name); });

// A chunk whose bytes no longer match its checksum makes the file no picture.
TEST(PngDecoding, DamagedChunkIsNoPicture) {
    std::string bytes = pngOfKind({"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8});
    size_t data = bytes.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    bytes[data + 6] = static_cast<char>(bytes[data + 6] ^ 0x10);
    EXPECT_FALSE(decodePng(bytes));
    EXPECT_FALSE(Picture::decode(bytes));
}

namespace {

uint32_t bigEndian(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

std::string bigEndianBytes(uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

uint32_t chunkChecksum(const std::string& typeAndData) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), static_cast<uInt>(typeAndData.size())));
}

// The file with its picture data in one chunk whose stream is stored, not compressed, so that a byte of it
// is a byte of the picture's rows; empty when the file is not of one data chunk.
std::string withStoredStream(const std::string& png, size_t rowBytes) {
    size_t data = png.find("IDAT");
    if (data == std::string::npos || data < 4 || png.find("IDAT", data + 4) != std::string::npos)
        return {};
    size_t begin = data - 4;
    uint32_t length = bigEndian(png, begin);
    std::vector<Bytef> rows(rowBytes * kindHeight);
    uLongf rowsLength = rows.size();
    if (uncompress(rows.data(), &rowsLength, reinterpret_cast<const Bytef*>(png.data() + data + 4), length) != Z_OK)
        return {};
    std::vector<Bytef> stored(compressBound(rowsLength));
    uLongf storedLength = stored.size();
    if (compress2(stored.data(), &storedLength, rows.data(), rowsLength, Z_NO_COMPRESSION) != Z_OK)
        return {};
    std::string chunk = "IDAT" + std::string(reinterpret_cast<const char*>(stored.data()), storedLength);
    return png.substr(0, begin) + bigEndianBytes(static_cast<uint32_t>(storedLength)) + chunk +
           bigEndianBytes(chunkChecksum(chunk)) + png.substr(data + 4 + length + 4);
}

} // namespace

// A picture byte changed in the stream, under a chunk checksum made again for the changed bytes, as a tool
// that rewrites chunks leaves it: the stream's own checksum finds it, and the file is no picture rather than
// a picture of other pixels.
TEST(PngDecoding, DamagedStreamUnderARemadeChunkChecksumIsNoPicture) {
    std::string bytes = withStoredStream(pngOfKind({"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8}), 1 + kindWidth * 4);
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(decodePng(bytes));
    size_t data = bytes.find("IDAT") + 4;
    uint32_t length = bigEndian(bytes, data - 8);
    // Past the stream's header of two bytes, the stored block's of five and the first row's filter byte.
    bytes[data + 8] = static_cast<char>(bytes[data + 8] ^ 0x10);
    std::string chunk = bytes.substr(data - 4, 4 + length);
    bytes.replace(data + length, 4, bigEndianBytes(chunkChecksum(chunk)));
    EXPECT_FALSE(decodePng(bytes));
    EXPECT_FALSE(Picture::decode(bytes));
}

namespace {

Bitmap gradient(int width, int height, bool translucent) {
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             Color4B(static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 13),
                                     static_cast<uint8_t>(x * y), translucent ? static_cast<uint8_t>(x * 20) : 255));
    return picture;
}

// Wholly transparent pixels of different colours, which all premultiply to nothing.
Bitmap clearOfManyColours() {
    Bitmap picture = gradient(6, 4, false);
    for (size_t i = 3; i < picture.pixels.size(); i += 4)
        picture.pixels[i] = 0;
    return picture;
}

struct DecodedCase {
    const char* name;
    Bitmap picture;
    bool jpeg = false;
};

class PictureDecodedCases : public testing::TestWithParam<DecodedCase> {};

} // namespace

// A picture premultiplied row by row as it is decoded is the picture premultiplied at once from its pixels.
TEST_P(PictureDecodedCases, PremultipliedAsPicturesOfTheSamePixels) {
    const DecodedCase& given = GetParam();
    std::string bytes = given.jpeg ? *encodeJpeg(given.picture) : *encodePng(given.picture, true);
    std::vector<size_t> told;
    std::optional<Picture> decoded = Picture::decode(bytes, [&](size_t bytes) { told.push_back(bytes); });
    ASSERT_TRUE(decoded);
    Picture atOnce(*decodePicture(bytes, ChannelOrder::BGRA), ChannelOrder::BGRA);
    EXPECT_EQ(told, std::vector<size_t>{given.picture.pixels.size()}) << "told once, before the pixels are held";
    EXPECT_EQ(decoded->width(), atOnce.width());
    EXPECT_EQ(decoded->height(), atOnce.height());
    EXPECT_EQ(decoded->pixels(), atOnce.pixels());
    ASSERT_EQ(decoded->onlyColour() != nullptr, atOnce.onlyColour() != nullptr);
    if (atOnce.onlyColour()) {
        EXPECT_EQ(std::memcmp(decoded->onlyColour(), atOnce.onlyColour(), 4), 0);
    }
    EXPECT_EQ(decoded->allPixels(), atOnce.allPixels());
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureDecodedCases,
                         testing::Values(DecodedCase{"opaque", gradient(9, 7, false)},
                                         DecodedCase{"translucent", gradient(9, 7, true)},
                                         DecodedCase{"oneColour", Bitmap(5, 3, Color4B(10, 200, 30, 90))},
                                         DecodedCase{"clearOfManyColours", clearOfManyColours()},
                                         DecodedCase{"jpeg", gradient(16, 8, false), true}),
                         [](const testing::TestParamInfo<DecodedCase>& info) { return std::string(info.param.name); });

TEST(PictureDecoding, BytesOfNoPictureGiveNothingAndHoldNothing) {
    bool told = false;
    EXPECT_FALSE(Picture::decode("not a picture", [&](size_t) { told = true; }));
    EXPECT_FALSE(told);
}

namespace {

// Bands of flat colour, translucent ones among them, as placeholder art is drawn.
Bitmap bands(int width, int height) {
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             x < width / 3    ? Color4B(200, 30, 30, 255)
                             : y < height / 2 ? Color4B(20, 90, 200, 120)
                                              : Color4B(0, 0, 0, 0));
    return picture;
}

} // namespace

// A picture built from its runs keeps every pixel, and draws as the picture they were taken from.
TEST(PictureRuns, PictureBuiltFromRunsDrawsAsThePictureTheyCameFrom) {
    Picture picture(bands(60, 40));
    std::optional<PictureRuns> runs = picture.runs();
    ASSERT_TRUE(runs);
    EXPECT_LE(runs->heldBytes(), picture.heldBytes() / 4);
    Picture built(*runs);
    EXPECT_EQ(built.width(), 60);
    EXPECT_EQ(built.height(), 40);
    EXPECT_EQ(built.pixels(), picture.pixels());
    EXPECT_EQ(built.onlyColour(), nullptr);
    for (const Paint& paint : {Paint(), Paint{Color3B(255, 128, 0), 200, false}, Paint{Color3B::WHITE, 255, true}}) {
        Canvas before(60, 40, Color4B(10, 20, 30, 255)), after(60, 40, Color4B(10, 20, 30, 255));
        PictureRegion region{Rect(0, 0, 60, 40)};
        before.drawPicture(picture, region, Rect(0, 0, 60, 40), AffineTransform::IDENTITY, paint);
        after.drawPicture(built, region, Rect(0, 0, 60, 40), AffineTransform::IDENTITY, paint);
        EXPECT_EQ(after.bitmap().pixels, before.bitmap().pixels);
    }
}

// Runs are taken only where they save much: not for pictures of many colours, nor for one of one colour,
// which holds no pixels at all; runs that do not fill the picture build no picture.
TEST(PictureRuns, OnlyPicturesOfLongRunsGiveRuns) {
    EXPECT_FALSE(Picture(gradient(30, 20, true)).runs());
    EXPECT_FALSE(Picture(Bitmap(30, 20, Color4B(1, 2, 3, 4))).runs());
    PictureRuns tooShort{4, 4, {3, 0xff0000ff}};
    EXPECT_TRUE(Picture(tooShort).empty());
}
