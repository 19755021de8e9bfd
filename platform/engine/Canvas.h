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

// The words for pixels here and in the renderer's picture cache:
// - straight: four bytes a pixel, colours not multiplied by alpha, as files, bitmaps and bitmap() give
//   them.
// - premultiplied: four bytes a pixel in the order B, G, R, A, colours multiplied by alpha, as the
//   compositor takes them; a picture's pixels are premultiplied once, row by row as they are decoded.
// - held: in memory. A picture holds its premultiplied pixels, or only their colour when all are one,
//   and the gray copy of them once it is drawn gray.
// - runs: a picture's held pixels as pairs of a length and a pixel (PictureRuns), from which the
//   picture is built again far quicker than its file decodes.
// - used: asked of the picture cache (pictureForPath). The cache evicts the pictures used longest ago
//   to stay within its bytes, but none that the tree being drawn (one outer call of drawNodeTree) has
//   used.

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

// A picture's held pixels as runs of one pixel, each its length and then the pixel: far smaller than
// the pixels for art of flat colours.
struct PictureRuns {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> lengthsAndPixels;

    size_t heldBytes() const { return lengthsAndPixels.size() * sizeof(uint32_t); }
};

// A picture premultiplied for drawing once, when it is loaded, with its gray copy made the first time it
// is drawn gray and then held. A picture of one colour holds only that colour.
class Picture {
public:
    Picture() = default;
    // Copies the straight pixels, given in either order.
    explicit Picture(const Bitmap& bitmap, ChannelOrder order = ChannelOrder::RGBA);
    // The picture of a PNG or JPEG file, premultiplied row by row as it is decoded; nothing when the bytes
    // are not a readable picture. Before its pixels are held, their bytes are told to `beforeHolding`. A cut
    // JPEG file still gives its picture, and a log line with the name.
    static std::optional<Picture> decode(const std::string& bytes,
                                         const std::function<void(size_t)>& beforeHolding = {},
                                         const std::string& name = {});
    // The picture the runs were taken from, which draws as it did.
    explicit Picture(const PictureRuns& runs);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    // The colour at a pixel, straight (exact where the picture is opaque); transparent black
    // outside the picture.
    Color4B pixelAt(int x, int y) const;
    // The bytes of pixels held, the gray copy's included.
    size_t heldBytes() const { return pixels_.size() + gray_.size(); }
    // The premultiplied pixels, rows from the top, as they are held: empty for a picture of one colour.
    const PixelBytes& pixels() const { return pixels_; }
    // All the premultiplied pixels, rows from the top, made afresh for a picture of one colour.
    PixelBytes allPixels() const;
    // The held pixels with each colour turned to its luminance, made on first use and then held; empty
    // for a picture of one colour.
    const PixelBytes& grayPixels() const;
    // The four premultiplied bytes of every pixel for a picture of one colour; else null.
    const uint8_t* onlyColour() const { return oneColour_ ? colour_ : nullptr; }
    // The held pixels as runs, when the runs take at most a quarter of their bytes; nothing for other
    // pictures, and for one of one colour, which holds no pixels.
    std::optional<PictureRuns> runs() const;

private:
    class Rows;
    // Premultiplies the held rows from `begin` to `end`, given straight in the order B, G, R, A; the
    // picture stays of one colour while they are of its first pixel's colour.
    void premultiplyRows(int begin, int end);
    // Lets the pixels go when they are all of one colour.
    void holdOnlyColour();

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
    // What has been drawn, straight in the order R, G, B, A, rows from the top.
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
    // A bitmap drawn once: it is premultiplied for this draw only.
    void drawPicture(const Bitmap& bitmap, const PictureRegion& region, const Rect& quad,
                     const AffineTransform& toCanvas, const Paint& paint, const std::optional<QuadClip>& clip = {});
    // A coverage mask (one byte a pixel, rows from the top, as text is rendered) in one colour.
    void drawMask(const std::vector<uint8_t>& coverage, int maskWidth, int maskHeight, const Rect& quad,
                  const AffineTransform& toCanvas, const Color3B& color, uint8_t opacity);

private:
    struct Source;
    void composite(const Rect& quad, const AffineTransform& toCanvas, const Source& source,
                   const std::optional<QuadClip>& clip);

    // The pixels for drawing: premultiplied again first when bitmap() has turned them straight.
    std::vector<uint8_t>& premultipliedPixels();

    // Premultiplied while drawing; turned straight in place, without loss, when bitmap() reads them, and
    // back at the next draw.
    mutable Bitmap pixels_;
    mutable bool straight_ = false;
    // Cleared to an opaque colour, which every draw over it leaves opaque: no pixel needs its colour
    // turned straight to be written.
    bool opaque_ = false;
    std::optional<Rect> clipRect_;
};

} // namespace qoru
