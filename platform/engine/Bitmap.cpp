#include "platform/engine/Bitmap.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace qoru {

Bitmap::Bitmap(int w, int h, const Color4B& fill) : width(w > 0 ? w : 0), height(h > 0 ? h : 0) {
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (pixels.empty() || (fill.r == 0 && fill.g == 0 && fill.b == 0 && fill.a == 0))
        return;
    const uint8_t pixel[4] = {fill.r, fill.g, fill.b, fill.a};
    std::memcpy(pixels.data(), pixel, 4);
    // Each copy doubles the filled part.
    for (size_t filled = 4; filled < pixels.size(); filled *= 2)
        std::memcpy(pixels.data() + filled, pixels.data(), std::min(filled, pixels.size() - filled));
}

Color4B Bitmap::pixelAt(int x, int y) const {
    if (!contains(x, y))
        return {};
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Bitmap::setPixel(int x, int y, const Color4B& color) {
    if (!contains(x, y))
        return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

double contrastRatio(const Color4B& one, const Color4B& other) {
    auto luminance = [](const Color4B& colour) {
        auto linear = [](uint8_t channel) {
            double value = channel / 255.0;
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
    };
    double first = luminance(one), second = luminance(other);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

namespace {

constexpr unsigned LARGEST_SIDE = 4096;

// Rows laid into a bitmap of their own.
class BitmapRows final : public PictureRows {
public:
    uint8_t* room(int width, int height) override {
        bitmap = Bitmap(width, height);
        return bitmap.pixels.data();
    }
    void written(int) override {}

    Bitmap bitmap;
};

std::optional<Bitmap> bitmapOf(bool decoded, BitmapRows& rows) {
    return decoded ? std::optional<Bitmap>(std::move(rows.bitmap)) : std::nullopt;
}

struct PngSource {
    const std::string* bytes = nullptr;
    size_t at = 0;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->bytes->size() - source->at)
        png_error(png, "the file ends early");
    std::memcpy(out, source->bytes->data() + source->at, length);
    source->at += length;
}

// libpng reports a failure by calling this, which must not return: it jumps back to the call that began
// the read, and nothing that needs a destructor lives between the two. Warnings are not reported.
void failPng(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignorePngWarning(png_structp, png_const_charp) {}

// libpng's simplified reader turns 16-bit channels and a gamma of the file's own to 8-bit sRGB.
bool readPngConverted(const std::string& bytes, ChannelOrder order, PictureRows& rows) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    uint8_t* room = image.width <= LARGEST_SIDE && image.height <= LARGEST_SIDE
                        ? rows.room(static_cast<int>(image.width), static_cast<int>(image.height))
                        : nullptr;
    image.format = order == ChannelOrder::BGRA ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA;
    if (!room || !png_image_finish_read(&image, nullptr, room, 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    rows.written(static_cast<int>(image.height));
    return true;
}

// Files of 8-bit channels at most, in one pass and in sRGB (all game art), are read row by row straight
// into the room; any other goes through the simplified reader.
bool readPng(const std::string& bytes, ChannelOrder order, PictureRows& rows) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failPng, ignorePngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{&bytes};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readPngBytes);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int type = png_get_color_type(png, info);
    bool ownGamma = png_get_valid(png, info, PNG_INFO_gAMA) && !png_get_valid(png, info, PNG_INFO_sRGB);
    if (png_get_bit_depth(png, info) > 8 || ownGamma || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return readPngConverted(bytes, order, rows);
    }
    if (width == 0 || height == 0 || width > LARGEST_SIDE || height > LARGEST_SIDE)
        png_longjmp(png, 1);
    // Palettes, gray of fewer bits and a transparent colour become 8-bit channels with alpha.
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    if (order == ChannelOrder::BGRA)
        png_set_bgr(png);
    png_read_update_info(png, info);
    uint8_t* room = png_get_rowbytes(png, info) == static_cast<size_t>(width) * 4
                        ? rows.room(static_cast<int>(width), static_cast<int>(height))
                        : nullptr;
    if (!room)
        png_longjmp(png, 1);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, room + static_cast<size_t>(y) * width * 4, nullptr);
        rows.written(static_cast<int>(y + 1));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

std::optional<Bitmap> decodePng(const std::string& bytes, ChannelOrder order) {
    BitmapRows rows;
    return bitmapOf(readPng(bytes, order, rows), rows);
}

std::optional<std::string> encodePng(const Bitmap& bitmap, bool withAlpha) {
    if (bitmap.empty() || bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * bitmap.height * 4)
        return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.width);
    image.height = static_cast<png_uint_32>(bitmap.height);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> opaque;
    const void* source = bitmap.pixels.data();
    if (!withAlpha) {
        image.format = PNG_FORMAT_RGB;
        opaque.resize(bitmap.pixels.size() / 4 * 3);
        for (size_t i = 0, o = 0; i < bitmap.pixels.size(); i += 4, o += 3)
            std::memcpy(&opaque[o], &bitmap.pixels[i], 3);
        source = opaque.data();
    }
    // One pass into room for the largest file the picture can make; a pass to measure first would
    // compress it twice. Pages of the room that the file does not reach are never touched.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::unique_ptr<char[]> room = std::make_unique_for_overwrite<char[]>(size);
    if (!png_image_write_to_memory(&image, room.get(), &size, 0, source, 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return std::string(room.get(), size);
}

namespace {

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

// A row of pixels of four bytes, red first or blue first, as a file's row of the given channels, red first.
template <size_t channels>
const uint8_t* fileRow(const uint8_t* source, size_t rowBytes, bool blueFirst, uint8_t* into) {
    // Each order has a loop of its own, with constant offsets, which the compiler makes far faster.
    auto copy = [&](auto red, auto blue) {
        uint8_t* at = into;
        for (size_t x = 0; x < rowBytes; x += 4, at += channels) {
            at[0] = source[x + red];
            at[1] = source[x + 1];
            at[2] = source[x + blue];
            if constexpr (channels == 4)
                at[3] = source[x + 3];
        }
    };
    if (blueFirst)
        copy(std::integral_constant<size_t, 2>(), std::integral_constant<size_t, 0>());
    else
        copy(std::integral_constant<size_t, 0>(), std::integral_constant<size_t, 2>());
    return into;
}

} // namespace

std::optional<std::string> encodePngFast(const uint8_t* pixels, int width, int height, ChannelOrder order,
                                         bool withAlpha) {
    if (!pixels || width <= 0 || height <= 0)
        return std::nullopt;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const bool swap = order == ChannelOrder::BGRA;
    // Rows are turned to the file's channels here, in a row of its own: libpng's transforms for the same
    // take several times as long.
    std::vector<uint8_t> row(withAlpha && !swap ? 0 : static_cast<size_t>(width) * (withAlpha ? 4 : 3));
    // libpng reports a failure by a jump back here; nothing made after this point needs a destructor.
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &out, appendToString, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Unfiltered rows at zlib's fastest level: a quarter of the time of the default for a third more bytes.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = pixels + static_cast<size_t>(y) * rowBytes;
        if (row.empty())
            png_write_row(png, source);
        else if (withAlpha)
            png_write_row(png, fileRow<4>(source, rowBytes, swap, row.data()));
        else
            png_write_row(png, fileRow<3>(source, rowBytes, swap, row.data()));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

// The library reports a damaged file by calling error_exit, which must not return; it jumps back to
// the call that began the read, and nothing that needs a destructor lives between the two.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    bool endedEarly = false;
};

void jumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->back, 1); }

void stayQuiet(j_common_ptr, int) {}

// Warnings are not shown. The one that says the file ended before the picture did is kept: the library
// then makes up the rest of the picture, and the reader is told.
void noteEarlyEnd(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegError*>(info->err)->endedEarly = true;
}

bool startsLikeJpeg(const std::string& bytes) {
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xff &&
           static_cast<unsigned char>(bytes[1]) == 0xd8 && static_cast<unsigned char>(bytes[2]) == 0xff;
}

// Reads the header, and the pixels into the rows when they are given; false for a damaged or outsized
// file, or rows that refuse it.
bool readJpeg(const std::string& bytes, unsigned& width, unsigned& height, PictureRows* rows,
              ChannelOrder order = ChannelOrder::RGBA) {
    if (!startsLikeJpeg(bytes))
        return false;
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jumpBack;
    error.manager.emit_message = noteEarlyEnd;
    if (setjmp(error.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        info.image_width > LARGEST_SIDE || info.image_height > LARGEST_SIDE) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    width = info.image_width;
    height = info.image_height;
    if (rows) {
        info.out_color_space = order == ChannelOrder::BGRA ? JCS_EXT_BGRA : JCS_EXT_RGBA;
        jpeg_start_decompress(&info);
        uint8_t* room = rows->room(static_cast<int>(width), static_cast<int>(height));
        if (!room) {
            jpeg_destroy_decompress(&info);
            return false;
        }
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = room + static_cast<size_t>(info.output_scanline) * width * 4;
            jpeg_read_scanlines(&info, &row, 1);
            rows->written(static_cast<int>(info.output_scanline));
        }
        jpeg_finish_decompress(&info);
        if (error.endedEarly)
            rows->endedEarly();
    }
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

std::optional<Bitmap> decodeJpeg(const std::string& bytes, ChannelOrder order) {
    unsigned width = 0, height = 0;
    BitmapRows rows;
    return bitmapOf(readJpeg(bytes, width, height, &rows, order), rows);
}

std::optional<Size> readJpegSize(const std::string& bytes) {
    unsigned width = 0, height = 0;
    if (!readJpeg(bytes, width, height, nullptr))
        return std::nullopt;
    return Size(static_cast<float>(width), static_cast<float>(height));
}

std::optional<std::string> encodeJpeg(const Bitmap& bitmap, int quality) {
    if (bitmap.empty() || bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * bitmap.height * 4)
        return std::nullopt;
    jpeg_compress_struct info;
    JpegError error;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jumpBack;
    error.manager.emit_message = stayQuiet;
    if (setjmp(error.back)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return std::nullopt;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(bitmap.width);
    info.image_height = static_cast<JDIMENSION>(bitmap.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto row =
            const_cast<JSAMPROW>(bitmap.pixels.data() + static_cast<size_t>(info.next_scanline) * bitmap.width * 4);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::optional<Bitmap> decodePicture(const std::string& bytes, ChannelOrder order) {
    BitmapRows rows;
    return bitmapOf(decodePicture(bytes, order, rows), rows);
}

bool decodePicture(const std::string& bytes, ChannelOrder order, PictureRows& rows) {
    unsigned width = 0, height = 0;
    return startsLikeJpeg(bytes) ? readJpeg(bytes, width, height, &rows, order) : readPng(bytes, order, rows);
}

} // namespace qoru
