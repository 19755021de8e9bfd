#pragma once

#include "platform/engine/Layer.h"

namespace qoru {

// A layer filled with one colour; its opacity is the colour's alpha. Full visible size unless given a size.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);
    // The colour with the current opacity as alpha.
    Color4B getColor4B() const { return Color4B(realColor_, realOpacity_); }

    std::string getDescription() const override;

protected:
    LayerColor() = default;
};

} // namespace qoru
