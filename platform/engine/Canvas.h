#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/engine/Bitmap.h"

namespace qoru {

// The region of a picture that a quad shows: a rect in the picture's pixels measured from its top-left
// corner, as texture rects are. A rotated region lies in the picture a quarter turn clockwise, so it
// takes the rect's height across and its width down. Flips mirror the quad's own axes.
struct PictureRegion {
    Rect rect;
    bool rotated = false;
    bool flippedX = false;
    bool flippedY = false;
};

// How a quad's texels are coloured: multiplied by the colour and the opacity, or, in gray mode, turned
// to their luminance (0.299 R + 0.587 G + 0.114 B) with their own alpha, ignoring colour and opacity.
struct Paint {
    Color3B color = Color3B::WHITE;
    uint8_t opacity = 255;
    bool gray = false;
};

// The part of a quad that is drawn: convex polygons in its unit square, s from the left and t from the
// bottom, their corners in order. Nothing is drawn without a polygon.
struct QuadClip {
    std::vector<std::vector<Vec2>> polygons;
};

// Bytes left unset when they are made, for pixels that are written before they are read.
template <typename T> struct UnsetAllocator : std::allocator<T> {
    template <typename U> struct rebind { using other = UnsetAllocator<U>; };
    UnsetAllocator() = default;
    template <typename U> UnsetAllocator(const UnsetAllocator<U>&) {}
    template <typename U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <typename U, typename... Arguments> void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};
using PixelBytes = std::vector<uint8_t, UnsetAllocator<uint8_t>>;

// A picture's kept pixels as runs of one pixel, each its length and then the pixel: far smaller than
// the pixels for art of flat colours, and far quicker to unpack than a file is to decode.
struct PackedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> runs;

    size_t byteSize() const { return runs.size() * sizeof(uint32_t); }
};

// A picture made ready for drawing once, when it is loaded: its pixels premultiplied by their alpha, and
// its gray version made the first time it is drawn gray and then kept. A picture of one colour keeps
// only that colour.
class Picture {
public:
    Picture() = default;
    // Copies the pixels, given in either order.
    explicit Picture(const Bitmap& bitmap, ChannelOrder order = ChannelOrder::RGBA);
    // The picture of a PNG or JPEG file, made ready row by row as it is decoded; nothing when the bytes are
    // not a readable picture. Before its pixels are held, their bytes are told to `beforeHolding`. A cut
    // JPEG file still gives its picture, and a log line with the name.
    static std::optional<Picture> decode(const std::string& bytes,
                                         const std::function<void(size_t)>& beforeHolding = {},
                                         const std::string& name = {});
    // The picture of the runs, which draws as the picture packed did.
    explicit Picture(const PackedPicture& packed);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    // The colour at a pixel, not premultiplied (exact where the picture is opaque); transparent black
    // outside the picture.
    Color4B pixelAt(int x, int y) const;
    // The bytes of pixels held, the gray version's included.
    size_t byteSize() const { return pixels_.size() + gray_.size(); }
    // Four bytes a pixel in the order B, G, R, A, premultiplied, rows from the top; every pixel of the
    // picture, even one of one colour.
    PixelBytes drawnPixels() const;
    // The same with each colour turned to its luminance, made on first use and kept; empty for a picture
    // of one colour.
    const PixelBytes& grayPixels() const;
    // The pixels as they are kept: empty for a picture of one colour.
    const PixelBytes& keptPixels() const { return pixels_; }
    // The four bytes of every pixel, as drawnPixels gives them, for a picture of one colour; else null.
    const uint8_t* onlyColour() const { return oneColour_ ? colour_ : nullptr; }
    // The kept pixels as runs, when the runs take at most a quarter of their bytes; nothing for other
    // pictures, and for one of one colour, which keeps no pixels.
    std::optional<PackedPicture> packed() const;

private:
    class Rows;
    // Makes the rows from `begin` to `end` of the kept pixels, in the drawing order, ready; the picture
    // stays of one colour while they are of its first pixel's colour.
    void makeReady(int begin, int end);
    // Lets the pixels go when they are all of one colour.
    void keepOnlyColour();

    int width_ = 0;
    int height_ = 0;
    PixelBytes pixels_;
    mutable PixelBytes gray_;
    bool oneColour_ = false;
    uint8_t colour_[4] = {};
};

// A software render target in engine space: x to the right, y up, the origin at the bottom-left corner,
// one unit one pixel. Every draw takes a quad in its node's local space and the transform from there to
// the canvas; the pixels whose centres the quad covers take the nearest texel at their centre, blended
// over what is there. The compositing is the pixman library's.
class Canvas {
public:
    Canvas(int width, int height, const Color4B& background = Color4B(0, 0, 0, 0));

    int width() const { return pixels_.width; }
    int height() const { return pixels_.height; }
    // What has been drawn, not premultiplied, rows from the top.
    const Bitmap& bitmap() const;
    // The PNG file of what has been drawn, compressed fast; without alpha every pixel is written opaque.
    std::optional<std::string> png(bool withAlpha) const;
    void clear(const Color4B& color);
    // Draws land only on the pixels whose centres lie inside this rect of the canvas (a scroll view's
    // window), or anywhere for none.
    void setClipRect(const std::optional<Rect>& rect) { clipRect_ = rect; }
    const std::optional<Rect>& getClipRect() const { return clipRect_; }

    void fillQuad(const Rect& quad, const AffineTransform& toCanvas, const Color4B& color);
    void drawPicture(const Picture& picture, const PictureRegion& region, const Rect& quad,
                     const AffineTransform& toCanvas, const Paint& paint, const std::optional<QuadClip>& clip = {});
    // A picture drawn once: it is made ready for this draw only.
    void drawPicture(const Bitmap& picture, const PictureRegion& region, const Rect& quad,
                     const AffineTransform& toCanvas, const Paint& paint, const std::optional<QuadClip>& clip = {});
    // A coverage mask (one byte a pixel, rows from the top, as text is rendered) in one colour.
    void drawMask(const std::vector<uint8_t>& coverage, int maskWidth, int maskHeight, const Rect& quad,
                  const AffineTransform& toCanvas, const Color3B& color, uint8_t opacity);

private:
    struct Source;
    void composite(const Rect& quad, const AffineTransform& toCanvas, const Source& source,
                   const std::optional<QuadClip>& clip);

    // The pixels as pictures are drawn (see Picture::drawnPixels).
    std::vector<uint8_t>& drawnPixels();

    // Kept as pictures are drawn while drawing; turned in place, without loss, to what bitmap() gives
    // when it is read, and back at the next draw.
    mutable Bitmap pixels_;
    mutable bool shown_ = false;
    // Cleared to an opaque colour, which every draw over it leaves opaque: no pixel needs its colour
    // turned back to be shown.
    bool opaque_ = false;
    std::optional<Rect> clipRect_;
};

} // namespace qoru
