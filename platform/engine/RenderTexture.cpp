/*
 * Draws node trees in software into a canvas and writes the result as a PNG. A shared list of
 * begun targets links the drawing: begin appends a target, drawIntoActiveTarget hands nodes to the
 * last one, and end takes it out again. Nested targets therefore draw into the innermost, and the
 * outer one resumes when that ends. Every begin needs its own end.
 */
#include "platform/engine/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/SceneRenderer.h"

namespace qoru {

namespace {

// Targets between begin and end, the innermost last.
std::vector<RenderTexture*>& activeTargets() {
    // Holds plain pointers without retaining them, so a target must leave the list before it dies.
    static std::vector<RenderTexture*> targets;
    return targets;
}

// Clamping first keeps the result within a byte: 0.5 gives 127.5, rounded to 128, and 1.7 gives
// 255.
uint8_t channel(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)); }

} // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    auto* target = new RenderTexture();
    if (!target->initWithWidthAndHeight(width, height)) {
        delete target;
        return nullptr;
    }
    target->autorelease();
    return target;
}

RenderTexture::~RenderTexture() {
    auto& targets = activeTargets();
    // Removes every entry of this target, since begin may have been called more than once; a
    // leftover one would dangle.
    targets.erase(std::remove(targets.begin(), targets.end(), this), targets.end());
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    QORU_FAIL_IF(width <= 0 || height <= 0 || width > 8192 || height > 8192, false,
                 "RenderTexture: no picture of %d x %d pixels", width, height);
    if (!Node::init())
        return false;
    canvas_ = Canvas(width, height);
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    return true;
}

void RenderTexture::begin() { activeTargets().push_back(this); }

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    clear(r, g, b, a);
    begin();
}

void RenderTexture::end() {
    auto& targets = activeTargets();
    auto found = std::find(targets.rbegin(), targets.rend(), this);
    QORU_FAIL_IF_VOID(found == targets.rend(), "RenderTexture: end without begin");
    // Takes out the latest begin of this target, even when another was begun after it. A reverse
    // iterator's base is one element further on, hence the next: in [A, B, A], ending A erases
    // index 2.
    targets.erase(std::next(found).base());
}

void RenderTexture::clear(float r, float g, float b, float a) {
    canvas_.clear(Color4B(channel(r), channel(g), channel(b), channel(a)));
}

void RenderTexture::render(Node* node) {
    QORU_FAIL_IF_VOID(!node, "RenderTexture: no node to draw");
    Node* parent = node->getParent();
    // The starting transform is the parent's, so a node deep in a scene lands at its world place;
    // a node without a parent starts from identity.
    drawNodeTree(canvas_, node, parent ? parent->getNodeToWorldTransform() : AffineTransform::IDENTITY);
}

bool RenderTexture::drawIntoActiveTarget(Node* node) {
    auto& targets = activeTargets();
    if (targets.empty())
        return false;
    targets.back()->render(node);
    return true;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, SaveCallback callback) {
    return saveToFile(fileName, Format::PNG, isRGBA, std::move(callback));
}

bool RenderTexture::saveToFile(const std::string& fileName, Format format, bool isRGBA, SaveCallback callback) {
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->isAbsolutePath(fileName) ? fileName : files->getWritablePath() + fileName;
    bool written = false;
    if (format != Format::PNG) {
        log("RenderTexture: only PNG pictures are written, not %s", path.c_str());
    } else if (std::optional<std::string> bytes = canvas_.png(isRGBA)) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        // Closing flushes the buffered bytes, so the check after it also catches a failure at that
        // last write, as well as a file that did not open.
        file.close();
        written = !file.fail();
        if (!written)
            log("RenderTexture: %s cannot be written", path.c_str());
    } else {
        log("RenderTexture: the picture for %s cannot be encoded", path.c_str());
    }
    // Runs on every path, including an unsupported format; the callback gets no success flag, only
    // the return value tells.
    if (callback)
        callback(this, path);
    return written;
}

std::string RenderTexture::getDescription() const {
    return "RenderTexture " + std::to_string(canvas_.width()) + "x" + std::to_string(canvas_.height());
}

} // namespace qoru
