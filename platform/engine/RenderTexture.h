#pragma once

#include <functional>
#include <string>

#include "platform/engine/Canvas.h"
#include "platform/engine/Node.h"

namespace qoru {

// A picture of a given size in pixels (RGBA8888) into which node trees are drawn in software, at their
// places in the world: the target's bottom-left pixel is the world's origin. Draw between begin and end,
// where every visited node draws its tree here, or with render(node); then read the pixels or save them.
class RenderTexture : public Node {
public:
    enum class Format { JPG, PNG };
    using SaveCallback = std::function<void(RenderTexture*, const std::string& fullPath)>;

    // Null and a log line for a size that is not positive or is larger than 8192 pixels.
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;
    bool initWithWidthAndHeight(int width, int height);

    // Until end, every node visited draws its tree into this picture instead of anywhere else.
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Colour components from 0 to 1.
    void clear(float r, float g, float b, float a);
    // Draws a node's tree now, as a visit between begin and end would.
    void render(Node* node);

    // A relative name is saved in the writable folder, an absolute one where it says. Only PNG is
    // written; with isRGBA false the file has no alpha. The callback, when given, is called once the
    // file is written or has failed, with the full path. True when the file was written.
    bool saveToFile(const std::string& fileName, bool isRGBA = true, SaveCallback callback = nullptr);
    bool saveToFile(const std::string& fileName, Format format, bool isRGBA = true, SaveCallback callback = nullptr);

    const Bitmap& getBitmap() const { return canvas_.bitmap(); }
    int getPixelsWide() const { return canvas_.width(); }
    int getPixelsHigh() const { return canvas_.height(); }

    // The hook of Node::visit: draws the node's tree into the target begun last and answers true, or
    // answers false when no target is drawing.
    static bool drawIntoActiveTarget(Node* node);

    std::string getDescription() const override;

private:
    RenderTexture() : canvas_(0, 0) {}

    Canvas canvas_;
};

} // namespace qoru
