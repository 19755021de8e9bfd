#pragma once

#include <cstdint>
#include <string>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"

namespace qoru {
class Event;
class Label;
class MenuItem;
class Sprite;
class Touch;
} // namespace qoru

// The shop's modal pop-up for buying a quantity (1 to 100) of one goods item for diamonds: a minus and a
// plus sign (held, they repeat), the total, and a confirm button that is enabled only while the diamonds
// cover the total. Nothing keeps a pointer to it; it ends by removing itself.
class PopFrameLayer : public ELayer, public gameObject {
public:
    // Three integers; a negative unit price counts as its absolute value. The caller places and adds the
    // pop-up. Autoreleased; null when initialisation fails.
    static PopFrameLayer* create(const qoru::Value& goodsId, const qoru::Value& perUnit, const qoru::Value& unitPrice);

    virtual bool init(const qoru::Value& goodsId, const qoru::Value& perUnit, const qoru::Value& unitPrice);
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);
    virtual void onTouchEnded(qoru::Touch* touch, qoru::Event* event);

    void initUI();
    // One step down (which may enable the confirm button) or up (which may disable it).
    void reduse();
    void increase();
    // The repeat ticks of a held sign.
    void update_reduse(float dt);
    void update_increase(float dt);

    int getQuantity() const { return quantity; }
    // The diamonds the chosen quantity costs.
    int64_t total() const { return static_cast<int64_t>(quantity) * unitPrice.asInt(); }

    static constexpr int minimumQuantity = 1;
    static constexpr int maximumQuantity = 100;
    static constexpr float repeatInterval = 0.1f;
    static constexpr int clickEffect = 18;

private:
    PopFrameLayer() = default;
    bool affordable();
    void showQuantity();
    // Takes the diamonds, grants the goods, shows them, saves, announces, and closes.
    // Modifies: "diamond" and the goods in the profile; saves it.
    void confirm();
    void closeWithShrink();

    int quantity = 1;
    qoru::Value goodsId;
    qoru::Value perUnit;
    qoru::Value unitPrice;
    int holdTicks = 0;
    std::string titleText;
    std::string detailsText;
    qoru::Sprite* minusSign = nullptr;
    qoru::Sprite* plusSign = nullptr;
    qoru::Sprite* panel = nullptr;
    qoru::Label* totalLabel = nullptr;
    qoru::Label* quantityLabel = nullptr;
    qoru::MenuItem* confirmButton = nullptr;
};
