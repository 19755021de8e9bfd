#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

// Which points (s, t) of a quad's unit square, s from the left and t from the bottom, are drawn.
using QuadClip = std::function<bool(float s, float t)>;

// A software render target in engine space: x to the right, y up, the origin at the bottom-left corner,
// one unit one pixel. Every draw takes a quad in its node's local space and the transform from there to
// the canvas, samples the nearest texel at each covered pixel's centre and blends it over what is there.
class Canvas {
public:
    Canvas(int width, int height, const Color4B& background = Color4B(0, 0, 0, 0));

    int width() const { return bitmap_.width; }
    int height() const { return bitmap_.height; }
    const Bitmap& bitmap() const { return bitmap_; }
    void clear(const Color4B& color);
    // Draws land only inside this rect of the canvas (a scroll view's window), or anywhere for none.
    void setClipRect(const std::optional<Rect>& rect) { clipRect_ = rect; }
    const std::optional<Rect>& getClipRect() const { return clipRect_; }

    void fillQuad(const Rect& quad, const AffineTransform& toCanvas, const Color4B& color);
    void drawPicture(const Bitmap& picture, const PictureRegion& region, const Rect& quad,
                     const AffineTransform& toCanvas, const Paint& paint, const QuadClip& clip = {});
    // A coverage mask (one byte a pixel, rows from the top, as text is rendered) in one colour.
    void drawMask(const std::vector<uint8_t>& coverage, int maskWidth, int maskHeight, const Rect& quad,
                  const AffineTransform& toCanvas, const Color3B& color, uint8_t opacity);

private:
    template <class Sampler> void paintQuad(const Rect& quad, const AffineTransform& toCanvas, Sampler sample);
    void blend(int x, int y, const Color4B& source);

    Bitmap bitmap_;
    std::optional<Rect> clipRect_;
};

} // namespace qoru
