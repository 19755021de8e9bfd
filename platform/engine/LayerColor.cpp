/*
 * Builds layers whose fill is the node's own colour and opacity, with no separate colour field.
 * The create and init overloads all end in the sized initWithColor.
 */
#include "platform/engine/LayerColor.h"

#include "platform/base/Format.h"
#include "platform/engine/Director.h"

namespace qoru {

namespace {
// Owns the new layer until the initialiser succeeds; on failure it is deleted, so callers get null
// and not a half-built layer.
template <class Init> LayerColor* made(LayerColor* layer, Init init) {
    if (init(layer)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}
} // namespace

LayerColor* LayerColor::create() {
    return made(new LayerColor(), [](LayerColor* layer) { return layer->init(); });
}

LayerColor* LayerColor::create(const Color4B& color) {
    return made(new LayerColor(), [&](LayerColor* layer) { return layer->initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return made(new LayerColor(), [&](LayerColor* layer) { return layer->initWithColor(color, width, height); });
}

// Black with alpha 0, so a layer made without a colour starts fully transparent.
bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    const Size visible = Director::getInstance()->getVisibleSize();
    return initWithColor(color, visible.width, visible.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init())
        return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    // This must follow Layer::init, which sets the window's size and would otherwise overwrite the
    // requested one.
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, contentSize_.height)); }

void LayerColor::changeHeight(float height) { setContentSize(Size(contentSize_.width, height)); }

void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

std::string LayerColor::getDescription() const {
    return formatted("<LayerColor | tag = %d, color = (%d, %d, %d, %d)>", tag_, realColor_.r, realColor_.g,
                     realColor_.b, realOpacity_);
}

} // namespace qoru
