#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/ScrollView.h"

namespace qoru {
class Event;
class MenuItemSprite;
class Ref;
class Sprite;
class Touch;
} // namespace qoru

class BoScrollview;
class BoScrollviewMenu;

// The gift picker over the companion details: the gifts the bag holds, in the gift list's order, in two
// rows that scroll sideways. Sending takes one from the bag, counts it and starts the companion's gift
// dialogue (its special one for the favourite gift) on the details screen, which saves when it ends.
class SendGiftLayer : public ELayer, public gameObject, public qoru::ScrollViewDelegate {
public:
    // Autoreleased; null when initialisation fails. The details screen adds it at z 5.
    static SendGiftLayer* createSendGiftLayer(int companionId);
    ~SendGiftLayer() override;

    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event) { return true; }
    // A touch that ends outside the panel closes the picker.
    virtual void onTouchEnded(qoru::Touch* touch, qoru::Event* event);
    virtual bool initSendGiftLayer(int companionId);
    void scrollViewDidScroll(qoru::ScrollView* view) override {}
    void scrollViewDidZoom(qoru::ScrollView* view) override {}
    virtual qoru::Value getItemID() const { return itemID; }
    virtual void setItemID(qoru::Value value) { itemID = std::move(value); }
    virtual int getComPanionID() const { return comPanionID; }
    virtual void setComPanionID(int value) { comPanionID = value; }

    void updateContainerNode();
    void itemsClicked(qoru::Ref* sender);
    // Modifies: the bag, "giveGiftNum" (saved when the gift dialogue ends).
    void sendItemClicked(qoru::Ref* sender);

    BoScrollview* getScrollView() const { return scrollView; }
    BoScrollviewMenu* getContainer() const { return container; }

    // The content width for a number of gifts: four columns fit, each further pair adds one.
    static float contentWidth(float visibleWidth, int gifts);

    static constexpr int panelTag = 0;
    static constexpr int clickEffect = 18;

private:
    SendGiftLayer() = default;
    void showDetailsButtons();

    qoru::Value itemID;
    int comPanionID = 0;
    BoScrollview* scrollView = nullptr;
    BoScrollviewMenu* container = nullptr;
    qoru::Sprite* selectionFrame = nullptr;
    qoru::MenuItemSprite* sendItem = nullptr;
};
