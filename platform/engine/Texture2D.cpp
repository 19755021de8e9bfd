/*
 * Finds a picture's pixel size from its header bytes and makes autoreleased textures that carry
 * that size and a path. createWithData goes through readPictureSize, which tries PNG before JPEG,
 * and createWithSize takes a size already known and reads no bytes.
 */
#include "platform/engine/Texture2D.h"

#include <cstring>

#include "platform/base/Log.h"
#include "platform/engine/Bitmap.h"

namespace qoru {

namespace {

// The caller makes sure that four bytes exist from `at`. The cast to unsigned char keeps a byte of
// 0x80 or more from being sign-extended over the higher bits: 00 00 02 80 gives 2 * 256 + 128 =
// 640.
uint32_t readBigEndian(const std::string& bytes, size_t at) {
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

} // namespace

// The 24 bytes needed are 8 of signature, 4 of chunk length, 4 of chunk type and 4 each for width
// and height, so the reads at 16 and 20 stay inside the string.
std::optional<Size> readPngSize(const std::string& bytes) {
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    // Signature, then the first chunk, which must be IHDR: length, type, width, height.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), signature, 8) != 0)
        return std::nullopt;
    if (bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    uint32_t width = readBigEndian(bytes, 16);
    uint32_t height = readBigEndian(bytes, 20);
    // The format caps both at 2^31 - 1; zero is not a picture.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return std::nullopt;
    return Size(static_cast<float>(width), static_cast<float>(height));
}

std::optional<Size> readPictureSize(const std::string& bytes) {
    if (std::optional<Size> size = readPngSize(bytes))
        return size;
    return readJpegSize(bytes);
}

Texture2D* Texture2D::createWithData(const std::string& path, const std::string& bytes) {
    std::optional<Size> size = readPictureSize(bytes);
    QORU_FAIL_IF(!size, nullptr, "Texture2D: %s is not a PNG or a JPEG picture", path.c_str());
    return createWithSize(path, static_cast<int>(size->width), static_cast<int>(size->height));
}

Texture2D* Texture2D::createWithSize(const std::string& path, int pixelsWide, int pixelsHigh) {
    auto* texture = new Texture2D();
    texture->path_ = path;
    texture->pixelsWide_ = pixelsWide;
    texture->pixelsHigh_ = pixelsHigh;
    texture->autorelease();
    return texture;
}

std::string Texture2D::getDescription() const {
    return "Texture2D " + path_ + " " + std::to_string(pixelsWide_) + "x" + std::to_string(pixelsHigh_);
}

} // namespace qoru
