#pragma once

#include <optional>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

namespace qoru {

// A picture file as the game lays it out: its path and its pixel size. No pixels are held; whoever draws
// the scene reads the file itself.
class Texture2D : public Ref {
public:
    // Null and a log line when the bytes are neither a PNG nor a JPEG picture.
    static Texture2D* createWithData(const std::string& path, const std::string& bytes);
    static Texture2D* createWithSize(const std::string& path, int pixelsWide, int pixelsHigh);

    // The full path of the file the picture came from.
    const std::string& getPath() const { return path_; }
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    // One point is one pixel.
    Size getContentSize() const { return Size(static_cast<float>(pixelsWide_), static_cast<float>(pixelsHigh_)); }
    Size getContentSizeInPixels() const { return getContentSize(); }

    // Sampling modes are recorded for a renderer; they change nothing here.
    void setAntiAliasTexParameters() { antiAlias_ = true; }
    void setAliasTexParameters() { antiAlias_ = false; }
    bool isAntiAlias() const { return antiAlias_; }

    std::string getDescription() const;

private:
    Texture2D() = default;

    std::string path_;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    bool antiAlias_ = true;
};

// Width and height from a PNG file's header, or nothing when the bytes are not a PNG picture.
std::optional<Size> readPngSize(const std::string& bytes);
// Width and height from a PNG or a JPEG file's header, told apart by its first bytes.
std::optional<Size> readPictureSize(const std::string& bytes);

} // namespace qoru
