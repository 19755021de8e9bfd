#include "platform/engine/Canvas.h"

#include <algorithm>
#include <cmath>

namespace qoru {

namespace {

uint8_t scaled(uint8_t value, uint8_t factor) { return static_cast<uint8_t>((value * factor + 127) / 255); }

int clampIndex(float value, int low, int high) {
    int index = static_cast<int>(std::floor(value));
    return std::clamp(index, low, high);
}

} // namespace

Canvas::Canvas(int width, int height, const Color4B& background) : bitmap_(width, height, background) {}

void Canvas::clear(const Color4B& color) { bitmap_ = Bitmap(bitmap_.width, bitmap_.height, color); }

template <class Sampler> void Canvas::paintQuad(const Rect& quad, const AffineTransform& toCanvas, Sampler sample) {
    if (quad.size.width <= 0 || quad.size.height <= 0 || bitmap_.empty())
        return;
    if (toCanvas.a * toCanvas.d - toCanvas.b * toCanvas.c == 0)
        return;
    Rect bounds = toCanvas.applyToRect(quad);
    int minX = std::max(0, static_cast<int>(std::floor(bounds.getMinX())));
    int maxX = std::min(bitmap_.width - 1, static_cast<int>(std::ceil(bounds.getMaxX())));
    int minY = std::max(0, static_cast<int>(std::floor(bounds.getMinY())));
    int maxY = std::min(bitmap_.height - 1, static_cast<int>(std::ceil(bounds.getMaxY())));
    if (clipRect_) {
        // Pixels whose centres lie in the clip rect.
        minX = std::max(minX, static_cast<int>(std::ceil(clipRect_->getMinX() - 0.5f)));
        maxX = std::min(maxX, static_cast<int>(std::ceil(clipRect_->getMaxX() - 0.5f)) - 1);
        minY = std::max(minY, static_cast<int>(std::ceil(clipRect_->getMinY() - 0.5f)));
        maxY = std::min(maxY, static_cast<int>(std::ceil(clipRect_->getMaxY() - 0.5f)) - 1);
    }
    AffineTransform toLocal = toCanvas.inverted();
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) {
            Vec2 local = toLocal.apply(Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
            float s = (local.x - quad.origin.x) / quad.size.width;
            float t = (local.y - quad.origin.y) / quad.size.height;
            // Half-open, so quads that share an edge (nine slices, tiles) never paint a pixel twice.
            if (s < 0 || s >= 1 || t < 0 || t >= 1)
                continue;
            // Canvas rows count from the bottom; the bitmap's from the top.
            blend(x, bitmap_.height - 1 - y, sample(s, t));
        }
    }
}

void Canvas::blend(int x, int y, const Color4B& source) {
    if (source.a == 0)
        return;
    Color4B target = bitmap_.pixelAt(x, y);
    float sourceAlpha = source.a / 255.0f;
    float targetAlpha = target.a / 255.0f;
    float outAlpha = sourceAlpha + targetAlpha * (1 - sourceAlpha);
    auto mix = [&](uint8_t s, uint8_t t) {
        float value = (s * sourceAlpha + t * targetAlpha * (1 - sourceAlpha)) / outAlpha;
        return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    };
    bitmap_.setPixel(x, y,
                     Color4B(mix(source.r, target.r), mix(source.g, target.g), mix(source.b, target.b),
                             static_cast<uint8_t>(std::lround(outAlpha * 255))));
}

void Canvas::fillQuad(const Rect& quad, const AffineTransform& toCanvas, const Color4B& color) {
    paintQuad(quad, toCanvas, [&](float, float) { return color; });
}

void Canvas::drawPicture(const Bitmap& picture, const PictureRegion& region, const Rect& quad,
                         const AffineTransform& toCanvas, const Paint& paint, const QuadClip& clip) {
    if (picture.empty())
        return;
    const Rect& r = region.rect;
    paintQuad(quad, toCanvas, [&](float s, float t) {
        if (clip && !clip(s, t))
            return Color4B();
        if (region.flippedX)
            s = 1 - s;
        if (region.flippedY)
            t = 1 - t;
        // s runs along the quad's width from its left edge, t up its height from its bottom edge.
        float px, py;
        if (region.rotated) {
            px = r.origin.x + t * r.size.height;
            py = r.origin.y + s * r.size.width;
        } else {
            px = r.origin.x + s * r.size.width;
            py = r.origin.y + (1 - t) * r.size.height;
        }
        float spanX = region.rotated ? r.size.height : r.size.width;
        float spanY = region.rotated ? r.size.width : r.size.height;
        int ix = clampIndex(px, static_cast<int>(r.origin.x), static_cast<int>(r.origin.x + spanX) - 1);
        int iy = clampIndex(py, static_cast<int>(r.origin.y), static_cast<int>(r.origin.y + spanY) - 1);
        Color4B texel = picture.pixelAt(ix, iy);
        if (paint.gray) {
            auto gray = static_cast<uint8_t>(std::lround(0.299f * texel.r + 0.587f * texel.g + 0.114f * texel.b));
            return Color4B(gray, gray, gray, texel.a);
        }
        return Color4B(scaled(texel.r, paint.color.r), scaled(texel.g, paint.color.g), scaled(texel.b, paint.color.b),
                       scaled(texel.a, paint.opacity));
    });
}

void Canvas::drawMask(const std::vector<uint8_t>& coverage, int maskWidth, int maskHeight, const Rect& quad,
                      const AffineTransform& toCanvas, const Color3B& color, uint8_t opacity) {
    if (maskWidth <= 0 || maskHeight <= 0 || coverage.size() < static_cast<size_t>(maskWidth) * maskHeight)
        return;
    paintQuad(quad, toCanvas, [&](float s, float t) {
        int x = clampIndex(s * maskWidth, 0, maskWidth - 1);
        int y = clampIndex((1 - t) * maskHeight, 0, maskHeight - 1);
        uint8_t alpha = coverage[static_cast<size_t>(y) * maskWidth + x];
        return Color4B(color, scaled(alpha, opacity));
    });
}

} // namespace qoru
