#include "platform/engine/Canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <memory>

#include <pixman.h>

#include "platform/base/Log.h"

namespace qoru {

namespace {

uint8_t scaled(int value, int factor) { return static_cast<uint8_t>((value * factor + 127) / 255); }

// A premultiplied channel back to straight; premultiplying that again gives the same channel.
uint8_t straightChannel(int value, int alpha) {
    return alpha == 0 ? 0 : static_cast<uint8_t>(std::min(255, (value * 255 + alpha / 2) / alpha));
}

// Premultiplied pixels are pixman's a8r8g8b8, whose words lie in memory as B, G, R, A on this machine,
// which is the order its fastest paths are written for.
static_assert(std::endian::native == std::endian::little);
constexpr pixman_format_code_t premultipliedFormat = PIXMAN_a8r8g8b8;

// A premultiplied pixel's luminance, as gray mode shows it.
uint8_t luminance(const uint8_t* bgra) {
    return static_cast<uint8_t>(std::lround(0.299f * bgra[2] + 0.587f * bgra[1] + 0.114f * bgra[0]));
}

// Premultiplied pixels turned to their luminance in place, each keeping its alpha.
void turnGray(PixelBytes& pixels) {
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = pixels[i + 1] = pixels[i + 2] = luminance(&pixels[i]);
}

// Straight pixels in the given order to premultiplied, in place; opaque pixels at most change their order.
void premultiply(uint8_t* pixels, size_t bytes, ChannelOrder order) {
    bool swap = order == ChannelOrder::RGBA;
    for (uint8_t* p = pixels; p < pixels + bytes; p += 4) {
        // Translucent art is mostly wholly transparent pixels, which premultiply to nothing.
        if (uint8_t alpha = p[3]; alpha == 0)
            p[0] = p[1] = p[2] = 0;
        else if (alpha != 255)
            for (size_t k = 0; k < 3; ++k)
                p[k] = scaled(p[k], alpha);
        if (swap)
            std::swap(p[0], p[2]);
    }
}

// Premultiplied pixels back to straight in the order R, G, B, A, in place, without loss.
void straighten(std::vector<uint8_t>& pixels) {
    for (size_t i = 0; i < pixels.size(); i += 4) {
        uint8_t* p = &pixels[i];
        if (uint8_t alpha = p[3]; alpha != 255)
            for (size_t k = 0; k < 3; ++k)
                p[k] = straightChannel(p[k], alpha);
        std::swap(p[0], p[2]);
    }
}

struct ImageRelease {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using Image = std::unique_ptr<pixman_image_t, ImageRelease>;

// A pixman view of pixels that stay owned by their vector.
Image imageOf(const uint8_t* pixels, int width, int height, pixman_format_code_t format, int stride) {
    // pixman does not write to a source, but takes its bits as one pointer for sources and targets alike.
    auto* bits = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(pixels));
    return Image(pixman_image_create_bits(format, width, height, bits, stride));
}

// 16 bits a channel, premultiplied, as pixman takes solid colours.
pixman_color_t solidColor(int r, int g, int b, int a) {
    auto wide = [](int value) { return static_cast<uint16_t>(value * 257); };
    return {wide(r), wide(g), wide(b), wide(a)};
}

// Terms under this share of a map's largest are float's rounding of a quarter turn's sine or cosine.
constexpr double roundingShare = 1e-6;
// Terms this close to one or zero make a whole-texel shift, off by under 5e-6 of a texel across 4096 pixels.
constexpr double unitScaleTolerance = 1e-9;
// Lets a pixel centre on a texel's edge, placed there by sums that round, take the texel after it.
constexpr double texelEdgeNudge = 1e-6;
// The error in texels that fixed-point steps may gather in a tile: far below what the nearest texel turns on.
constexpr double samplingErrorBudget = 1.0 / 8192;
// The largest side a picture may have; the cap also keeps a tile's side an int where a map's steps are exact.
constexpr int largestSamplingTile = 4096;
// So that a map of coarse steps costs one call to pixman for a few pixels at a time, not one for each.
constexpr int smallestSamplingTile = 8;
// The largest term of a sampling map: a little under the 32768 that pixman's 16.16 fixed point holds.
constexpr double largestFixedTerm = 32000;

// An affine map in double precision: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine of(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
    Vec2 apply(double x, double y) const {
        return {static_cast<float>(a * x + c * y + tx), static_cast<float>(b * x + d * y + ty)};
    }
    // This map, then next.
    Affine then(const Affine& next) const {
        return {next.a * a + next.c * b,
                next.b * a + next.d * b,
                next.a * c + next.c * d,
                next.b * c + next.d * d,
                next.a * tx + next.c * ty + next.tx,
                next.b * tx + next.d * ty + next.ty};
    }
    Affine inverted() const {
        double determinant = a * d - b * c;
        return {d / determinant,
                -b / determinant,
                -c / determinant,
                a / determinant,
                (c * ty - d * tx) / determinant,
                (b * tx - a * ty) / determinant};
    }
};

// A box of whole pixels, x0 and y0 included, x1 and y1 not.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x0 >= x1 || y0 >= y1; }
    Box meet(const Box& other) const {
        return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
    }
};

using Polygon = std::vector<Vec2>;

// A convex polygon cut to the part inside the rect from low to high (Sutherland and Hodgman's method).
Polygon clipToRect(const Polygon& polygon, Vec2 low, Vec2 high) {
    Polygon out = polygon;
    for (int edge = 0; edge < 4 && !out.empty(); ++edge) {
        auto inside = [&](const Vec2& p) {
            switch (edge) {
            case 0: return p.x >= low.x;
            case 1: return p.x <= high.x;
            case 2: return p.y >= low.y;
            default: return p.y <= high.y;
            }
        };
        auto crossing = [&](const Vec2& p, const Vec2& q) {
            float share = 0;
            switch (edge) {
            case 0: share = (low.x - p.x) / (q.x - p.x); break;
            case 1: share = (high.x - p.x) / (q.x - p.x); break;
            case 2: share = (low.y - p.y) / (q.y - p.y); break;
            default: share = (high.y - p.y) / (q.y - p.y); break;
            }
            return Vec2(p.x + share * (q.x - p.x), p.y + share * (q.y - p.y));
        };
        Polygon kept;
        for (size_t i = 0; i < out.size(); ++i) {
            const Vec2& p = out[i];
            const Vec2& q = out[(i + 1) % out.size()];
            if (inside(p)) {
                kept.push_back(p);
                if (!inside(q))
                    kept.push_back(crossing(p, q));
            } else if (inside(q)) {
                kept.push_back(crossing(p, q));
            }
        }
        out = std::move(kept);
    }
    return out.size() >= 3 ? out : Polygon();
}

// The span of pixels along one axis whose centres a map covers as its parameter runs over [low, high):
// the low end is covered, the high end is not, whichever way the map runs.
void coveredSpan(double atLow, double atHigh, int& first, int& end) {
    if (atHigh >= atLow) {
        first = static_cast<int>(std::ceil(atLow - 0.5));
        end = static_cast<int>(std::ceil(atHigh - 0.5));
    } else {
        first = static_cast<int>(std::floor(atHigh - 0.5)) + 1;
        end = static_cast<int>(std::floor(atLow - 0.5)) + 1;
    }
}

// The pixels whose centres a rect of the unit square covers, when the map from the unit square to the
// pixels keeps the axes (turned by a quarter or not); nothing for any other map.
std::optional<Box> axisBox(const Affine& toPixels, const Polygon& rect) {
    if (rect.size() != 4)
        return std::nullopt;
    float s0 = rect[0].x, s1 = rect[0].x, t0 = rect[0].y, t1 = rect[0].y;
    for (const Vec2& p : rect) {
        s0 = std::min(s0, p.x);
        s1 = std::max(s1, p.x);
        t0 = std::min(t0, p.y);
        t1 = std::max(t1, p.y);
    }
    for (const Vec2& p : rect)
        if ((p.x != s0 && p.x != s1) || (p.y != t0 && p.y != t1))
            return std::nullopt;
    double scale = std::max({std::abs(toPixels.a), std::abs(toPixels.b), std::abs(toPixels.c), std::abs(toPixels.d)});
    double tiny = scale * roundingShare;
    double sMid = (s0 + s1) / 2.0, tMid = (t0 + t1) / 2.0;
    auto x = [&](double s, double t) { return toPixels.a * s + toPixels.c * t + toPixels.tx; };
    auto y = [&](double s, double t) { return toPixels.b * s + toPixels.d * t + toPixels.ty; };
    Box box;
    if (std::abs(toPixels.b) <= tiny && std::abs(toPixels.c) <= tiny) {
        coveredSpan(x(s0, tMid), x(s1, tMid), box.x0, box.x1);
        coveredSpan(y(sMid, t0), y(sMid, t1), box.y0, box.y1);
    } else if (std::abs(toPixels.a) <= tiny && std::abs(toPixels.d) <= tiny) {
        coveredSpan(x(sMid, t0), x(sMid, t1), box.x0, box.x1);
        coveredSpan(y(s0, tMid), y(s1, tMid), box.y0, box.y1);
    } else {
        return std::nullopt;
    }
    return box;
}

// The map with the terms that only float's rounding of a turn's sine and cosine left behind made zero
// (a half turn keeps the axes, and its map then holds no fraction that fixed point rounds).
Affine withoutRoundingTerms(Affine map) {
    double largest = std::max({std::abs(map.a), std::abs(map.b), std::abs(map.c), std::abs(map.d)});
    for (double* term : {&map.a, &map.b, &map.c, &map.d})
        if (std::abs(*term) < largest * roundingShare)
            *term = 0;
    return map;
}

// The shift by whole texels of a map that keeps the scale and the axes: the texel under the centre of
// pixel (x, y) is (x + dx, y + dy). A centre on a texel's edge takes the texel after it, as the texel under
// a point is. Nothing for any other map.
std::optional<std::pair<int, int>> wholeShift(const Affine& map) {
    if (std::abs(map.a - 1) > unitScaleTolerance || std::abs(map.d - 1) > unitScaleTolerance ||
        std::abs(map.b) > unitScaleTolerance || std::abs(map.c) > unitScaleTolerance)
        return std::nullopt;
    auto shift = [](double offset) { return static_cast<int>(std::floor(offset + 0.5 + texelEdgeNudge)); };
    return std::pair(shift(map.tx), shift(map.ty));
}

pixman_fixed_t toFixed(double value) { return static_cast<pixman_fixed_t>(std::llround(value * 65536.0)); }

// The side of the tiles within which a map may be stepped from one corner: the error of its fixed-point
// steps stays within the sampling error budget.
int samplingTile(const Affine& map) {
    auto error = [](double value) { return std::abs(toFixed(value) / 65536.0 - value); };
    double perStep = std::max(error(map.a) + error(map.c), error(map.b) + error(map.d));
    return perStep * largestSamplingTile <= samplingErrorBudget
               ? largestSamplingTile
               : std::max(smallestSamplingTile, static_cast<int>(samplingErrorBudget / perStep));
}

// Sets the map from the pixels of the box (counted from its corner) to the image's own; false when it is
// beyond what pixman's fixed point holds. pixman takes the texel before a coordinate that falls exactly on
// a texel's edge; a step of its precision makes it the texel after, as the texel under a point is.
bool setSampling(pixman_image_t* image, const Affine& toImage, const Box& box) {
    Affine shifted = Affine{1, 0, 0, 1, static_cast<double>(box.x0), static_cast<double>(box.y0)}.then(toImage);
    for (double value : {shifted.a, shifted.b, shifted.c, shifted.d, shifted.tx, shifted.ty})
        if (!std::isfinite(value) || std::abs(value) > largestFixedTerm)
            return false;
    pixman_transform_t transform = {{{toFixed(shifted.a), toFixed(shifted.c), toFixed(shifted.tx) + pixman_fixed_e},
                                     {toFixed(shifted.b), toFixed(shifted.d), toFixed(shifted.ty) + pixman_fixed_e},
                                     {0, 0, pixman_fixed_1}}};
    pixman_image_set_transform(image, &transform);
    pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    return true;
}

} // namespace

Picture::Picture(const Bitmap& bitmap, ChannelOrder order) {
    if (bitmap.empty() || bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * bitmap.height * 4)
        return;
    width_ = bitmap.width;
    height_ = bitmap.height;
    pixels_.assign(bitmap.pixels.begin(), bitmap.pixels.end());
    if (order == ChannelOrder::RGBA)
        for (size_t i = 0; i < pixels_.size(); i += 4)
            std::swap(pixels_[i], pixels_[i + 2]);
    oneColour_ = true;
    premultiplyRows(0, height_);
    holdOnlyColour();
}

// Takes the rows as they are decoded, in the order B, G, R, A, and premultiplies each while it is in the
// processor's cache.
class Picture::Rows final : public PictureRows {
public:
    Rows(Picture& picture, const std::function<void(size_t)>& beforeHolding)
        : picture_(picture), beforeHolding_(beforeHolding) {}

    uint8_t* room(int width, int height) override {
        size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        if (bytes == 0)
            return nullptr;
        if (beforeHolding_)
            beforeHolding_(bytes);
        picture_.width_ = width;
        picture_.height_ = height;
        picture_.pixels_.resize(bytes);
        picture_.oneColour_ = true;
        return picture_.pixels_.data();
    }
    void written(int end) override {
        picture_.premultiplyRows(premultiplied_, end);
        premultiplied_ = end;
    }
    void endedEarly() override { cut_ = true; }
    bool complete() const { return !picture_.pixels_.empty() && premultiplied_ == picture_.height_; }
    bool cut() const { return cut_; }

private:
    Picture& picture_;
    const std::function<void(size_t)>& beforeHolding_;
    int premultiplied_ = 0;
    bool cut_ = false;
};

std::optional<Picture> Picture::decode(const std::string& bytes, const std::function<void(size_t)>& beforeHolding,
                                       const std::string& name) {
    Picture picture;
    Rows rows(picture, beforeHolding);
    if (!decodePicture(bytes, ChannelOrder::BGRA, rows) || !rows.complete())
        return std::nullopt;
    // The phone's engine shows such a picture as its decoder made it; it is drawn so here too, and said.
    if (rows.cut())
        log("Picture: %s is cut short; the rows past its end are made up", name.empty() ? "a picture" : name.c_str());
    picture.holdOnlyColour();
    return picture;
}

void Picture::premultiplyRows(int begin, int end) {
    size_t rowBytes = static_cast<size_t>(width_) * 4;
    uint8_t* first = pixels_.data() + static_cast<size_t>(begin) * rowBytes;
    size_t count = static_cast<size_t>(end - begin) * static_cast<size_t>(width_);
    auto word = [](const uint8_t* pixel) {
        uint32_t value = 0;
        std::memcpy(&value, pixel, 4);
        return value;
    };
    // Passes that the compiler makes vector code of: most rows of game art are opaque and need no more
    // than to be read once, and most pictures show a second colour in their first row.
    uint32_t allOf = ~0u;
    for (size_t i = 0; i < count; ++i)
        allOf &= word(first + i * 4);
    if (allOf >> 24 != 255)
        premultiply(first, count * 4, ChannelOrder::BGRA);
    if (!oneColour_)
        return;
    uint32_t colour = word(pixels_.data());
    uint32_t differs = 0;
    for (size_t i = 0; i < count; ++i)
        differs |= word(first + i * 4) ^ colour;
    oneColour_ = differs == 0;
}

std::optional<PictureRuns> Picture::runs() const {
    const size_t count = pixels_.size() / 4;
    if (count == 0)
        return std::nullopt;
    const auto* words = reinterpret_cast<const uint32_t*>(pixels_.data());
    // The runs are counted first, by a loop the compiler makes vector code of, so that pictures whose
    // runs would not be small cost one read, and the runs are held in room of their exact size.
    uint32_t runCount = 1;
    for (size_t i = 1; i < count; ++i)
        runCount += words[i] != words[i - 1];
    if (runCount * 2 * sizeof(uint32_t) > pixels_.size() / 4)
        return std::nullopt;
    PictureRuns out{width_, height_, std::vector<uint32_t>(static_cast<size_t>(runCount) * 2)};
    uint32_t* into = out.lengthsAndPixels.data();
    for (size_t i = 0; i < count;) {
        const uint32_t pixel = words[i];
        size_t end = i + 1;
        while (end < count && words[end] == pixel)
            ++end;
        *into++ = static_cast<uint32_t>(end - i);
        *into++ = pixel;
        i = end;
    }
    return out;
}

Picture::Picture(const PictureRuns& runs) {
    const std::vector<uint32_t>& pairs = runs.lengthsAndPixels;
    const size_t count = static_cast<size_t>(std::max(runs.width, 0)) * static_cast<size_t>(std::max(runs.height, 0));
    size_t covered = 0;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        covered += pairs[i];
    if (count == 0 || covered != count || pairs.size() % 2 != 0)
        return;
    width_ = runs.width;
    height_ = runs.height;
    pixels_.resize(count * 4);
    auto* into = reinterpret_cast<uint32_t*>(pixels_.data());
    for (size_t i = 0; i < pairs.size(); i += 2)
        into = std::fill_n(into, pairs[i], pairs[i + 1]);
}

void Picture::holdOnlyColour() {
    if (!oneColour_ || pixels_.empty())
        return;
    std::memcpy(colour_, pixels_.data(), 4);
    // Assigning an empty list would keep the room the pixels had.
    pixels_ = PixelBytes();
}

PixelBytes Picture::allPixels() const {
    if (!oneColour_)
        return pixels_;
    PixelBytes all(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    for (size_t i = 0; i < all.size(); i += 4)
        std::memcpy(&all[i], colour_, 4);
    return all;
}

Color4B Picture::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {};
    const uint8_t* p = oneColour_ ? colour_ : &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + x) * 4];
    return {straightChannel(p[2], p[3]), straightChannel(p[1], p[3]), straightChannel(p[0], p[3]), p[3]};
}

const PixelBytes& Picture::grayPixels() const {
    if (gray_.empty() && !pixels_.empty()) {
        gray_ = pixels_;
        turnGray(gray_);
    }
    return gray_;
}

// What a draw lays down, before it is placed: a solid colour, a picture's region in a paint, or a colour
// through a coverage mask.
struct Canvas::Source {
    enum class Kind { SOLID, PICTURE, MASK };
    Kind kind = Kind::SOLID;
    Color4B color;
    const Picture* picture = nullptr;
    PictureRegion region;
    Paint paint;
    const uint8_t* coverage = nullptr;
    int maskWidth = 0;
    int maskHeight = 0;
};

namespace {

// The colour premultiplied, in the order of its bytes.
Color4B premultipliedColour(const Color4B& color) {
    return {scaled(color.b, color.a), scaled(color.g, color.a), scaled(color.r, color.a), color.a};
}

} // namespace

Canvas::Canvas(int width, int height, const Color4B& background)
    : pixels_(width, height, premultipliedColour(background)), opaque_(background.a == 255) {}

void Canvas::clear(const Color4B& color) {
    // Filled in place: pages that a canvas drawn again and again holds need not be mapped afresh.
    Color4B premultiplied = premultipliedColour(color);
    uint32_t word = 0;
    const uint8_t bytes[4] = {premultiplied.r, premultiplied.g, premultiplied.b, premultiplied.a};
    std::memcpy(&word, bytes, 4);
    auto* words = reinterpret_cast<uint32_t*>(pixels_.pixels.data());
    std::fill(words, words + pixels_.pixels.size() / 4, word);
    straight_ = false;
    opaque_ = color.a == 255;
}

std::vector<uint8_t>& Canvas::premultipliedPixels() {
    if (straight_)
        premultiply(pixels_.pixels.data(), pixels_.pixels.size(), ChannelOrder::RGBA);
    straight_ = false;
    return pixels_.pixels;
}

const Bitmap& Canvas::bitmap() const {
    if (!straight_)
        straighten(pixels_.pixels);
    straight_ = true;
    return pixels_;
}

std::optional<std::string> Canvas::png(bool withAlpha) const {
    // Opaque premultiplied pixels are straight already: only their order is told to the writer.
    if (straight_ || !opaque_)
        return encodePngFast(bitmap().pixels.data(), width(), height(), ChannelOrder::RGBA, withAlpha);
    return encodePngFast(pixels_.pixels.data(), width(), height(), ChannelOrder::BGRA, withAlpha);
}

void Canvas::fillQuad(const Rect& quad, const AffineTransform& toCanvas, const Color4B& color) {
    Source source;
    source.color = color;
    composite(quad, toCanvas, source, std::nullopt);
}

void Canvas::drawPicture(const Picture& picture, const PictureRegion& region, const Rect& quad,
                         const AffineTransform& toCanvas, const Paint& paint, const std::optional<QuadClip>& clip) {
    if (picture.empty())
        return;
    Source source;
    source.kind = Source::Kind::PICTURE;
    source.picture = &picture;
    source.region = region;
    source.paint = paint;
    composite(quad, toCanvas, source, clip);
}

void Canvas::drawPicture(const Bitmap& bitmap, const PictureRegion& region, const Rect& quad,
                         const AffineTransform& toCanvas, const Paint& paint, const std::optional<QuadClip>& clip) {
    drawPicture(Picture(bitmap), region, quad, toCanvas, paint, clip);
}

void Canvas::drawMask(const std::vector<uint8_t>& coverage, int maskWidth, int maskHeight, const Rect& quad,
                      const AffineTransform& toCanvas, const Color3B& color, uint8_t opacity) {
    if (maskWidth <= 0 || maskHeight <= 0 || coverage.size() < static_cast<size_t>(maskWidth) * maskHeight)
        return;
    Source source;
    source.kind = Source::Kind::MASK;
    source.color = Color4B(color, opacity);
    source.coverage = coverage.data();
    source.maskWidth = maskWidth;
    source.maskHeight = maskHeight;
    composite(quad, toCanvas, source, std::nullopt);
}

namespace {

// Which pixels a draw covers: a box when the quad keeps the axes and is drawn whole or by one rect, else
// triangles in the pixels (cut to where drawing may land) and the box that holds them.
struct Coverage {
    bool keepsAxes = false;
    std::vector<pixman_triangle_t> triangles;
    Box bounds;
};

std::optional<Coverage> coverageOf(const Affine& toPixels, const std::optional<QuadClip>& clip, const Box& allowed) {
    std::vector<Polygon> parts;
    if (clip) {
        for (const Polygon& polygon : clip->polygons)
            if (Polygon part = clipToRect(polygon, Vec2(0, 0), Vec2(1, 1)); !part.empty())
                parts.push_back(std::move(part));
    } else {
        parts.push_back({Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
    }
    Coverage coverage;
    if (std::optional<Box> box = parts.size() == 1 ? axisBox(toPixels, parts[0]) : std::nullopt) {
        coverage.keepsAxes = true;
        coverage.bounds = box->meet(allowed);
        return coverage.bounds.empty() ? std::nullopt : std::optional(coverage);
    }
    Vec2 low(static_cast<float>(allowed.x1), static_cast<float>(allowed.y1));
    Vec2 high(static_cast<float>(allowed.x0), static_cast<float>(allowed.y0));
    for (const Polygon& part : parts) {
        Polygon inPixels;
        for (const Vec2& p : part)
            inPixels.push_back(toPixels.apply(p.x, p.y));
        inPixels = clipToRect(inPixels, Vec2(static_cast<float>(allowed.x0), static_cast<float>(allowed.y0)),
                              Vec2(static_cast<float>(allowed.x1), static_cast<float>(allowed.y1)));
        auto point = [](const Vec2& p) { return pixman_point_fixed_t{toFixed(p.x), toFixed(p.y)}; };
        for (size_t i = 1; i + 1 < inPixels.size(); ++i)
            coverage.triangles.push_back({point(inPixels[0]), point(inPixels[i]), point(inPixels[i + 1])});
        for (const Vec2& p : inPixels) {
            low = Vec2(std::min(low.x, p.x), std::min(low.y, p.y));
            high = Vec2(std::max(high.x, p.x), std::max(high.y, p.y));
        }
    }
    coverage.bounds = Box{static_cast<int>(std::floor(low.x)), static_cast<int>(std::floor(low.y)),
                          static_cast<int>(std::ceil(high.x)), static_cast<int>(std::ceil(high.y))}
                          .meet(allowed);
    if (coverage.triangles.empty() || coverage.bounds.empty())
        return std::nullopt;
    return coverage;
}

// A source laid through a mask, each with the map from the canvas pixels to its own pixels when it has one.
struct Layer {
    Image image;
    Image mask;
    std::optional<Affine> imageMap;
    std::optional<Affine> maskMap;
    // Each channel multiplied by its own factor, which OVER through a mask cannot do.
    bool tinted = false;
    // A coverage mask's rows, padded to whole words as pixman reads them.
    std::vector<uint8_t> maskRows;
    // Pixels made for this draw only.
    PixelBytes pixels;

    // Composites onto the box of a picture whose pixel (0, 0) is the canvas pixel origin. A map that
    // keeps the scale is a shift by whole texels, which needs no transform. pixman steps from pixel to
    // pixel by its fixed-point maps, whose error grows with the distance stepped: any other map is set
    // afresh at the corner of each tile of the box.
    bool paint(pixman_op_t op, pixman_image_t* onto, const Box& box, int originX, int originY) const {
        std::optional<std::pair<int, int>> imageShift = imageMap ? wholeShift(*imageMap) : std::pair(0, 0);
        std::optional<std::pair<int, int>> maskShift = maskMap ? wholeShift(*maskMap) : std::pair(0, 0);
        int tile = std::max(box.x1 - box.x0, box.y1 - box.y0);
        if (!imageShift)
            tile = std::min(tile, samplingTile(*imageMap));
        if (!maskShift)
            tile = std::min(tile, samplingTile(*maskMap));
        for (int y = box.y0; y < box.y1; y += tile)
            for (int x = box.x0; x < box.x1; x += tile) {
                Box part = Box{x, y, x + tile, y + tile}.meet(box);
                if ((!imageShift && !setSampling(image.get(), *imageMap, part)) ||
                    (!maskShift && !setSampling(mask.get(), *maskMap, part)))
                    return false;
                auto from = [&](const std::optional<std::pair<int, int>>& shift, bool mapped) {
                    return mapped && shift ? std::pair(part.x0 + shift->first, part.y0 + shift->second)
                                           : std::pair(0, 0);
                };
                auto [imageX, imageY] = from(imageShift, imageMap.has_value());
                auto [maskX, maskY] = from(maskShift, maskMap.has_value());
                pixman_image_composite32(op, image.get(), mask.get(), onto, imageX, imageY, maskX, maskY,
                                         part.x0 - originX, part.y0 - originY, part.x1 - part.x0, part.y1 - part.y0);
            }
        return true;
    }
};

// A solid colour, through a coverage mask when one is given.
void layColour(Layer& layer, const Color4B& c, const uint8_t* coverage, int maskWidth, int maskHeight,
               const Affine& fromPixels) {
    pixman_color_t color = solidColor(scaled(c.r, c.a), scaled(c.g, c.a), scaled(c.b, c.a), c.a);
    layer.image.reset(pixman_image_create_solid_fill(&color));
    if (!coverage)
        return;
    int stride = (maskWidth + 3) / 4 * 4;
    layer.maskRows.assign(static_cast<size_t>(stride) * maskHeight, 0);
    for (int y = 0; y < maskHeight; ++y)
        std::copy(coverage + static_cast<size_t>(y) * maskWidth, coverage + static_cast<size_t>(y + 1) * maskWidth,
                  layer.maskRows.begin() + static_cast<long>(y) * stride);
    layer.mask = imageOf(layer.maskRows.data(), maskWidth, maskHeight, PIXMAN_a8, stride);
    pixman_image_set_repeat(layer.mask.get(), PIXMAN_REPEAT_PAD);
    layer.maskMap = withoutRoundingTerms(fromPixels.then(Affine{
        static_cast<double>(maskWidth), 0, 0, -static_cast<double>(maskHeight), 0, static_cast<double>(maskHeight)}));
}

// A picture's region in a paint; false when the region holds no texel.
bool layPicture(Layer& layer, const Picture& picture, const PictureRegion& region, const Paint& paint,
                const Affine& fromPixels) {
    const Rect& r = region.rect;
    // Texels are taken from the region only, its edge texels standing in for any beyond it.
    int x0 = static_cast<int>(r.origin.x);
    int y0 = static_cast<int>(r.origin.y);
    int x1 = static_cast<int>(r.origin.x + (region.rotated ? r.size.height : r.size.width));
    int y1 = static_cast<int>(r.origin.y + (region.rotated ? r.size.width : r.size.height));
    if (x1 <= x0 || y1 <= y0)
        return false;
    bool inside = x0 >= 0 && y0 >= 0 && x1 <= picture.width() && y1 <= picture.height();
    if (const uint8_t* only = picture.onlyColour(); only && inside) {
        // One colour, tinted or gray and faded here, is a solid source.
        int b = only[0], g = only[1], r = only[2], a = only[3];
        if (paint.gray) {
            b = g = r = luminance(only);
        } else {
            r = scaled(scaled(r, paint.color.r), paint.opacity);
            g = scaled(scaled(g, paint.color.g), paint.opacity);
            b = scaled(scaled(b, paint.color.b), paint.opacity);
            a = scaled(a, paint.opacity);
        }
        pixman_color_t color = solidColor(r, g, b, a);
        layer.image.reset(pixman_image_create_solid_fill(&color));
        return true;
    }
    const PixelBytes* pixels = paint.gray ? &picture.grayPixels() : &picture.pixels();
    // A picture of one colour whose region reaches past it (a damaged sheet) is drawn from all its
    // pixels, made for this draw.
    if (picture.onlyColour()) {
        layer.pixels = picture.allPixels();
        if (paint.gray)
            turnGray(layer.pixels);
        pixels = &layer.pixels;
    }
    int stride = picture.width() * 4;
    if (inside) {
        auto* bits = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(pixels->data()) +
                                                 static_cast<size_t>(y0) * stride + static_cast<size_t>(x0) * 4);
        layer.image.reset(pixman_image_create_bits(premultipliedFormat, x1 - x0, y1 - y0, bits, stride));
        pixman_image_set_repeat(layer.image.get(), PIXMAN_REPEAT_PAD);
    } else {
        // A region reaching past the picture reads transparent there.
        layer.image = imageOf(pixels->data(), picture.width(), picture.height(), premultipliedFormat, stride);
        x0 = y0 = 0;
    }
    // s runs along the quad's width from its left edge, t up its height from its bottom edge.
    Affine flips{region.flippedX ? -1.0 : 1.0, 0, 0, region.flippedY ? -1.0 : 1.0, region.flippedX ? 1.0 : 0.0,
                 region.flippedY ? 1.0 : 0.0};
    Affine toTexels =
        region.rotated ? Affine{0, r.size.width, r.size.height, 0, r.origin.x - x0, r.origin.y - y0}
                       : Affine{r.size.width, 0, 0, -r.size.height, r.origin.x - x0, r.origin.y + r.size.height - y0};
    layer.imageMap = withoutRoundingTerms(fromPixels.then(flips).then(toTexels));
    if (paint.gray)
        return true;
    layer.tinted = paint.color != Color3B::WHITE;
    if (layer.tinted || paint.opacity < 255) {
        const Color3B& c = paint.color;
        pixman_color_t color = solidColor(scaled(c.r, paint.opacity), scaled(c.g, paint.opacity),
                                          scaled(c.b, paint.opacity), paint.opacity);
        layer.mask.reset(pixman_image_create_solid_fill(&color));
        pixman_image_set_component_alpha(layer.mask.get(), layer.tinted);
    }
    return true;
}

} // namespace

void Canvas::composite(const Rect& quad, const AffineTransform& toCanvas, const Source& source,
                       const std::optional<QuadClip>& clip) {
    const int canvasWidth = width(), canvasHeight = height();
    if (quad.size.width <= 0 || quad.size.height <= 0 || canvasWidth <= 0 || canvasHeight <= 0)
        return;
    if (toCanvas.a * toCanvas.d - toCanvas.b * toCanvas.c == 0)
        return;
    // The quad's unit square to the pixels: canvas rows count from the bottom, the bitmap's from the top.
    Affine toPixels = Affine{quad.size.width, 0, 0, quad.size.height, quad.origin.x, quad.origin.y}
                          .then(Affine::of(toCanvas))
                          .then(Affine{1, 0, 0, -1, 0, static_cast<double>(canvasHeight)});
    Box allowed{0, 0, canvasWidth, canvasHeight};
    if (clipRect_) {
        Box window;
        coveredSpan(clipRect_->getMinX(), clipRect_->getMaxX(), window.x0, window.x1);
        coveredSpan(canvasHeight - clipRect_->getMinY(), canvasHeight - clipRect_->getMaxY(), window.y0, window.y1);
        allowed = allowed.meet(window);
    }
    // A draw that is wholly transparent changes nothing.
    bool picture = source.kind == Source::Kind::PICTURE;
    if (allowed.empty() || (picture ? !source.paint.gray && source.paint.opacity == 0 : source.color.a == 0))
        return;
    std::optional<Coverage> coverage = coverageOf(toPixels, clip, allowed);
    if (!coverage)
        return;

    Affine fromPixels = toPixels.inverted();
    Layer layer;
    if (picture) {
        if (!layPicture(layer, *source.picture, source.region, source.paint, fromPixels))
            return;
    } else {
        layColour(layer, source.color, source.coverage, source.maskWidth, source.maskHeight, fromPixels);
    }
    if (!layer.image)
        return;

    Image target =
        imageOf(premultipliedPixels().data(), canvasWidth, canvasHeight, premultipliedFormat, canvasWidth * 4);
    const Box& bounds = coverage->bounds;
    int boxWidth = bounds.x1 - bounds.x0, boxHeight = bounds.y1 - bounds.y0;
    if (!layer.tinted && coverage->keepsAxes) {
        layer.paint(PIXMAN_OP_OVER, target.get(), bounds, 0, 0);
        return;
    }
    // A tint and triangles both need the layer laid into a picture of the bounds first: triangles take
    // no mask or map of their own.
    Image laid(pixman_image_create_bits(premultipliedFormat, boxWidth, boxHeight, nullptr, 0));
    if (!laid || !layer.paint(PIXMAN_OP_SRC, laid.get(), bounds, bounds.x0, bounds.y0))
        return;
    if (coverage->keepsAxes)
        pixman_image_composite32(PIXMAN_OP_OVER, laid.get(), nullptr, target.get(), 0, 0, 0, 0, bounds.x0, bounds.y0,
                                 boxWidth, boxHeight);
    else
        pixman_composite_triangles(PIXMAN_OP_OVER, laid.get(), target.get(), PIXMAN_a1, -bounds.x0, -bounds.y0, 0, 0,
                                   static_cast<int>(coverage->triangles.size()), coverage->triangles.data());
}

} // namespace qoru
