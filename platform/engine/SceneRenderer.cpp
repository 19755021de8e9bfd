#include "platform/engine/SceneRenderer.h"

#if QORU_GLIBC_MALLOC
#include <malloc.h>
#endif

#include <algorithm>

#include <cmath>
#include <map>
#include <optional>

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Node.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Scale9Sprite.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TextRaster.h"
#include "platform/engine/Texture2D.h"

namespace qoru {

namespace {

constexpr size_t maxPixelBytes = 12u << 20;
constexpr size_t maxRunBytes = 4u << 20;

struct CachedPicture {
    // Nothing, and no runs either, for a file that is no picture, so that it is logged once.
    std::optional<Picture> picture;
    // The runs of a picture evicted for others, while they are small; they stay beside the pixels built
    // from them, so that the picture is evicted again without its runs taken again.
    std::optional<PictureRuns> runs;
    // The count of uses and the tree at the entry's last use.
    uint64_t lastUse = 0;
    uint64_t lastTree = 0;
};

using PictureCache = std::map<std::string, CachedPicture>;

// What the renderer keeps from draw to draw: its picture cache, and the counts that tell which entries
// were used longest ago and which the tree being drawn has used.
struct RendererState {
    PictureCache pictures;
    // Trees drawn so far, the one being drawn included.
    uint64_t treesDrawn = 0;
    // How deep the walk of the tree being drawn is; zero between trees.
    int drawDepth = 0;
    // Pictures used so far.
    uint64_t uses = 0;
};

RendererState& renderer() {
    static RendererState state;
    return state;
}

// The entry used longest ago, not by the tree being drawn, that holds bytes of the kind `heldBytes`
// measures.
template <typename HeldBytes> PictureCache::iterator usedLongestAgo(RendererState& state, HeldBytes heldBytes) {
    PictureCache& cache = state.pictures;
    auto oldest = cache.end();
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (heldBytes(it->second) > 0 && it->second.lastTree != state.treesDrawn &&
            (oldest == cache.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    return oldest;
}

size_t pixelBytes(const CachedPicture& entry) { return entry.picture ? entry.picture->heldBytes() : 0; }

size_t runBytes(const CachedPicture& entry) { return entry.runs ? entry.runs->heldBytes() : 0; }

// Evicts pictures until one of the given bytes fits beside the rest: those used longest ago go first,
// but none that the tree being drawn has used, so that a screen of more pictures than fit does not read
// them afresh for each draw. A picture of one colour holds no pixels, so evicting it frees nothing. One
// whose runs are small is held as them, under a limit of their own, where the runs used longest ago go
// first: building a picture from its runs costs far less than decoding the file again. Memory freed is
// returned to the system once as much is free as the pictures and runs may hold, so that what stays
// resident follows what is held; returning it at each change had the pages of every picture decoded
// mapped afresh, which cost more than the decoding.
void evictFor(RendererState& state, size_t bytes) {
    PictureCache& cache = state.pictures;
    size_t held = 0;
    size_t heldInRuns = 0;
    for (const auto& [path, entry] : cache) {
        held += pixelBytes(entry);
        heldInRuns += runBytes(entry);
    }
    bool released = false;
    while (held + bytes > maxPixelBytes) {
        auto oldest = usedLongestAgo(state, pixelBytes);
        if (oldest == cache.end())
            break;
        CachedPicture& entry = oldest->second;
        held -= entry.picture->heldBytes();
        if (!entry.runs) {
            entry.runs = entry.picture->runs();
            heldInRuns += runBytes(entry);
        }
        entry.picture.reset();
        if (!entry.runs)
            cache.erase(oldest);
        released = true;
    }
    while (heldInRuns > maxRunBytes) {
        auto oldest = usedLongestAgo(state, runBytes);
        if (oldest == cache.end())
            break;
        heldInRuns -= oldest->second.runs->heldBytes();
        oldest->second.runs.reset();
        if (!oldest->second.picture)
            cache.erase(oldest);
        released = true;
    }
#if QORU_GLIBC_MALLOC
    if (released && mallinfo2().fordblks > maxPixelBytes + maxRunBytes)
        malloc_trim(0);
#else
    // Only glibc's allocator tells how much freed memory it keeps and gives it back; another keeps it.
    static_cast<void>(released);
#endif
}

Paint paintOf(const Node* node) {
    Paint paint;
    paint.color = node->getDisplayedColor();
    paint.opacity = node->getDisplayedOpacity();
    return paint;
}

// The sprite's picture region and the quad it fills in the sprite's content box.
struct SpritePicture {
    const Picture* picture = nullptr;
    PictureRegion region;
    Rect quad;
};

SpritePicture pictureOf(const Sprite* sprite) {
    SpritePicture out;
    std::string path = sprite->getPicturePath();
    if (path.empty())
        return out;
    out.picture = pictureForPath(path);
    out.region.rect = sprite->getTextureRect();
    out.region.rotated = sprite->isTextureRectRotated();
    out.region.flippedX = sprite->isFlippedX();
    out.region.flippedY = sprite->isFlippedY();
    out.quad = Rect(sprite->getOffsetPosition(), sprite->getTextureRect().size);
    return out;
}

void drawSprite(Canvas& canvas, const Sprite* sprite, const AffineTransform& transform) {
    SpritePicture shown = pictureOf(sprite);
    if (!shown.picture)
        return;
    Paint paint = paintOf(sprite);
    paint.gray = sprite->isGray();
    canvas.drawPicture(*shown.picture, shown.region, shown.quad, transform, paint);
}

void drawProgressTimer(Canvas& canvas, const ProgressTimer* timer, const AffineTransform& transform) {
    const Sprite* sprite = timer->getSprite();
    if (!sprite)
        return;
    SpritePicture shown = pictureOf(sprite);
    if (!shown.picture)
        return;
    Size box = sprite->getContentSize();
    if (box.width <= 0 || box.height <= 0)
        return;
    Paint paint = paintOf(timer);
    paint.gray = sprite->isGray();
    // The timer measures its sweep in the sprite's content box; the quad may sit inside it.
    QuadClip clip;
    for (std::vector<Vec2> polygon : timer->shownPolygons()) {
        for (Vec2& p : polygon)
            p = Vec2((p.x * box.width - shown.quad.origin.x) / shown.quad.size.width,
                     (p.y * box.height - shown.quad.origin.y) / shown.quad.size.height);
        clip.polygons.push_back(std::move(polygon));
    }
    canvas.drawPicture(*shown.picture, shown.region, shown.quad, transform, paint, clip);
}

// A part of a region given in the unrotated picture's space, from its top-left corner.
PictureRegion subRegion(const PictureRegion& whole, const Rect& part) {
    PictureRegion out = whole;
    const Rect& r = whole.rect;
    if (whole.rotated)
        out.rect = Rect(r.origin.x + r.size.height - part.origin.y - part.size.height, r.origin.y + part.origin.x,
                        part.size.width, part.size.height);
    else
        out.rect = Rect(r.origin.x + part.origin.x, r.origin.y + part.origin.y, part.size.width, part.size.height);
    return out;
}

void drawScale9Sprite(Canvas& canvas, const Scale9Sprite* nine, const AffineTransform& transform) {
    const Sprite* sprite = nine->getSprite();
    if (!sprite)
        return;
    SpritePicture shown = pictureOf(sprite);
    if (!shown.picture)
        return;
    shown.region.flippedX = shown.region.flippedY = false;
    Size original = nine->getOriginalSize();
    Rect insets = nine->getEffectiveCapInsets();
    Size target = nine->getContentSize();
    // Source slices across (left, centre, right) and down (top, centre, bottom).
    float sourceX[3] = {insets.origin.x, insets.size.width, original.width - insets.getMaxX()};
    float sourceY[3] = {insets.origin.y, insets.size.height, original.height - insets.getMaxY()};
    // Caps keep their size; when the target is smaller than both caps they shrink together.
    auto spans = [](const float source[3], float length, float out[3]) {
        float caps = source[0] + source[2];
        float factor = caps > length && caps > 0 ? length / caps : 1;
        out[0] = source[0] * factor;
        out[2] = source[2] * factor;
        out[1] = std::max(0.0f, length - out[0] - out[2]);
    };
    float targetX[3], targetY[3];
    spans(sourceX, target.width, targetX);
    spans(sourceY, target.height, targetY);
    Paint paint = paintOf(nine);
    paint.gray = sprite->isGray();
    float sx = 0;
    float tx = 0;
    for (int column = 0; column < 3; ++column) {
        float sy = 0;
        // Rows run down the picture but up the node.
        float ty = target.height;
        for (int row = 0; row < 3; ++row) {
            ty -= targetY[row];
            if (sourceX[column] > 0 && sourceY[row] > 0 && targetX[column] > 0 && targetY[row] > 0)
                canvas.drawPicture(*shown.picture, subRegion(shown.region, Rect(sx, sy, sourceX[column], sourceY[row])),
                                   Rect(tx, ty, targetX[column], targetY[row]), transform, paint);
            sy += sourceY[row];
        }
        sx += sourceX[column];
        tx += targetX[column];
    }
}

void drawLabel(Canvas& canvas, const Label* label, const AffineTransform& transform) {
    const TextLayout& layout = label->getLayout();
    Size box = label->getContentSize();
    int width = static_cast<int>(std::ceil(box.width));
    int height = static_cast<int>(std::ceil(box.height));
    if (layout.lines.empty() || width <= 0 || height <= 0)
        return;
    float top = 0;
    if (label->getVerticalAlignment() == TextVAlignment::CENTER)
        top = (box.height - layout.height) / 2;
    else if (label->getVerticalAlignment() == TextVAlignment::BOTTOM)
        top = box.height - layout.height;
    std::vector<PlacedLine> lines;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        float lineWidth = i < layout.lineWidths.size() ? layout.lineWidths[i] : 0;
        float x = 0;
        if (label->getHorizontalAlignment() == TextHAlignment::CENTER)
            x = (box.width - lineWidth) / 2;
        else if (label->getHorizontalAlignment() == TextHAlignment::RIGHT)
            x = box.width - lineWidth;
        lines.push_back({layout.lines[i], x, top + static_cast<float>(i) * layout.lineHeight});
    }
    std::optional<TextMask> mask = renderTextMask(lines, label->getSystemFontSize(), width, height);
    if (!mask)
        return;
    const Color4B& text = label->getTextColor();
    const Color3B& tint = label->getDisplayedColor();
    auto mix = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
    Rect quad(0, 0, static_cast<float>(width), static_cast<float>(height));
    uint8_t opacity = label->getDisplayedOpacity();
    // Effects lie under the text: the outline as copies moved round it, the shadow as one moved copy.
    auto drawMoved = [&](float dx, float dy, const Color4B& color) {
        AffineTransform moved = transform.concat(AffineTransform{1, 0, 0, 1, dx, dy});
        canvas.drawMask(mask->coverage, mask->width, mask->height, quad, moved, Color3B(color.r, color.g, color.b),
                        mix(color.a, opacity));
    };
    if (label->isShadowEnabled())
        drawMoved(label->getShadowOffset().width, label->getShadowOffset().height, label->getShadowColor());
    if (label->isOutlineEnabled()) {
        auto size = static_cast<float>(label->getOutlineSize());
        for (float dx : {-size, 0.0f, size})
            for (float dy : {-size, 0.0f, size})
                if (dx != 0 || dy != 0)
                    drawMoved(dx, dy, label->getOutlineColor());
    }
    canvas.drawMask(mask->coverage, mask->width, mask->height, quad, transform,
                    Color3B(mix(text.r, tint.r), mix(text.g, tint.g), mix(text.b, tint.b)), mix(text.a, opacity));
}

void drawLabelAtlas(Canvas& canvas, const LabelAtlas* label, const AffineTransform& transform) {
    const Texture2D* texture = label->getTexture();
    int itemWidth = label->getItemWidth();
    int itemHeight = label->getItemHeight();
    if (!texture || itemWidth <= 0 || itemHeight <= 0)
        return;
    const Picture* sheet = pictureForPath(texture->getPath());
    if (!sheet)
        return;
    int columns = sheet->width() / itemWidth;
    int rows = sheet->height() / itemHeight;
    if (columns <= 0 || rows <= 0)
        return;
    Paint paint = paintOf(label);
    std::vector<int> glyphs = label->getGlyphIndices();
    for (size_t k = 0; k < glyphs.size(); ++k) {
        int glyph = glyphs[k];
        if (glyph < 0 || glyph >= columns * rows)
            continue;
        PictureRegion region;
        region.rect =
            Rect(static_cast<float>(glyph % columns * itemWidth), static_cast<float>(glyph / columns * itemHeight),
                 static_cast<float>(itemWidth), static_cast<float>(itemHeight));
        canvas.drawPicture(*sheet, region,
                           Rect(static_cast<float>(k) * static_cast<float>(itemWidth), 0, static_cast<float>(itemWidth),
                                static_cast<float>(itemHeight)),
                           transform, paint);
    }
}

void drawContent(Canvas& canvas, Node* node, const AffineTransform& transform) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(node))
        drawProgressTimer(canvas, timer, transform);
    else if (auto* nine = dynamic_cast<Scale9Sprite*>(node))
        drawScale9Sprite(canvas, nine, transform);
    else if (auto* sprite = dynamic_cast<Sprite*>(node))
        drawSprite(canvas, sprite, transform);
    else if (auto* label = dynamic_cast<Label*>(node))
        drawLabel(canvas, label, transform);
    else if (auto* atlas = dynamic_cast<LabelAtlas*>(node))
        drawLabelAtlas(canvas, atlas, transform);
    else if (auto* layer = dynamic_cast<LayerColor*>(node)) {
        Color4B color(layer->getDisplayedColor(), layer->getDisplayedOpacity());
        canvas.fillQuad(Rect(Vec2::ZERO, layer->getContentSize()), transform, color);
    }
}

} // namespace

void drawNodeTree(Canvas& canvas, Node* node, const AffineTransform& parentToCanvas) {
    if (!node || !node->isVisible())
        return;
    struct Depth {
        Depth() {
            RendererState& state = renderer();
            if (state.drawDepth++ == 0)
                ++state.treesDrawn;
        }
        ~Depth() { --renderer().drawDepth; }
    } depth;
    AffineTransform transform = parentToCanvas.concat(node->getNodeToParentTransform());
    node->sortAllChildren();
    // Drawing may not change the tree, but a copy keeps the walk safe whatever a node does.
    std::vector<Node*> children = node->getChildren();
    // A clipping scroll view shows its content only through its window.
    std::optional<Rect> outerClip = canvas.getClipRect();
    auto* scroll = dynamic_cast<ScrollView*>(node);
    if (scroll && scroll->isClippingToBounds()) {
        Rect window = transform.applyToRect(Rect(Vec2::ZERO, scroll->getViewSize()));
        if (outerClip) {
            float minX = std::max(window.getMinX(), outerClip->getMinX());
            float minY = std::max(window.getMinY(), outerClip->getMinY());
            float maxX = std::min(window.getMaxX(), outerClip->getMaxX());
            float maxY = std::min(window.getMaxY(), outerClip->getMaxY());
            window = Rect(minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY));
        }
        canvas.setClipRect(window);
    }
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        drawNodeTree(canvas, children[i], transform);
    drawContent(canvas, node, transform);
    for (; i < children.size(); ++i)
        drawNodeTree(canvas, children[i], transform);
    canvas.setClipRect(outerClip);
}

const Picture* pictureForPath(const std::string& fullPath) {
    RendererState& state = renderer();
    PictureCache& cache = state.pictures;
    auto found = cache.find(fullPath);
    if (found != cache.end() && found->second.runs && !found->second.picture) {
        // Used by this tree already, the entry is not evicted to fit the picture built from its runs.
        CachedPicture& entry = found->second;
        entry.lastTree = state.treesDrawn;
        evictFor(state, static_cast<size_t>(entry.runs->width) * static_cast<size_t>(entry.runs->height) * 4);
        entry.picture.emplace(*entry.runs);
    }
    if (found == cache.end()) {
        std::optional<std::string> bytes = FileUtils::getInstance()->readData(fullPath);
        // Pictures are evicted before the new pixels are held: they and all they replace are not held at once.
        CachedPicture entry;
        if (bytes)
            entry.picture = Picture::decode(
                *bytes, [&state](size_t held) { evictFor(state, held); }, fullPath);
        if (!entry.picture)
            log("SceneRenderer: picture %s is missing or neither a PNG nor a JPEG picture; it is not drawn",
                fullPath.c_str());
        found = cache.emplace(fullPath, std::move(entry)).first;
    }
    found->second.lastUse = ++state.uses;
    found->second.lastTree = state.treesDrawn;
    return found->second.picture ? &*found->second.picture : nullptr;
}

void clearPictureCache() { renderer().pictures.clear(); }

} // namespace qoru
