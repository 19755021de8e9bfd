#pragma once

#include <vector>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"

namespace qoru {
class Event;
class Node;
class Ref;
class Sprite;
class Touch;
} // namespace qoru

class BoMenuItemSpriteScale;

// The item details over the bag: the goods' icon, count, title and description, and what its type allows.
// Types 1 and 4 are used (gift packs 23 and 24 draw from the gift list, 25 and 26 restore stamina, 70 and
// 71 give experience); type 2 are clothes fragments, 100 of which exchange for their cloth. After a use or
// an exchange the pop-up goes and has the bag, its parent, rebuild its grid; closing changes nothing.
class KnapsackItemDetailsLayer : public ELayer, public gameObject {
public:
    // Autoreleased; null when the initialisation fails. The bag adds it at z 10.
    static KnapsackItemDetailsLayer* createKnapsackItemDetailsLayer(int itemId);

    using ELayer::init;
    virtual bool init(int itemId);
    virtual int getDetailsLayerItemID() const { return DetailsLayerItemID; }
    virtual void setDetailsLayerItemID(int value) { DetailsLayerItemID = value; }
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);
    virtual void onTouchEnded(qoru::Touch* touch, qoru::Event* event);

    // The use button; its tag is the item id. Modifies: the bag, "power" and the goods drawn; saves the
    // profile (for 70 and 71 the resource bar does, as it takes the experience).
    void useItemCallBack(qoru::Ref* sender);
    // The exchange button; its tag is the cloth id. Modifies: "clothesArray" and the bag; saves the profile.
    void exchangeCallBack(qoru::Ref* sender);
    // The panel shrinks away, then the pop-up goes.
    void closeLayer();

    // The cloth that the fragment exchanges for, 0 when the clothes table maps no cloth to it. When several
    // clothes share the fragment, the lowest id not yet owned, else the lowest.
    static int clothForFragment(const qoru::ValueMap& clothes, int fragmentId, const qoru::ValueVector& owned);
    // Up to draws distinct entries of the list, drawn one after the other from what is left; a shorter list
    // gives all it has. Modifies: the shared random source.
    static std::vector<int> drawFromList(qoru::ValueVector list, int draws);

    qoru::Sprite* getPanel() const { return panel; }
    BoMenuItemSpriteScale* getUseButton() const { return useButton; }
    BoMenuItemSpriteScale* getExchangeButton() const { return exchangeButton; }
    int getItemCount() const { return itemCount; }

    static constexpr int fragmentsPerCloth = 100;
    static constexpr int clickEffect = 18;
    static constexpr int giftEffect = 21;
    static constexpr int giftPanelZ = 100;
    static constexpr int giftDimZ = 10;
    static constexpr int particleZ = 15;

private:
    KnapsackItemDetailsLayer() = default;
    // Gift packs: draws, the goods added, the profile saved and the show on the bag. False when the gift
    // list is empty, in which case nothing is used.
    bool openGiftPack(int itemId, int draws);
    void showFewGifts(qoru::Node* bag, const qoru::ValueVector& rewards);
    void showManyGifts(qoru::Node* bag, const std::vector<int>& drawn);
    // Leaves the bag and has it rebuild its grid.
    void finish();

    int DetailsLayerItemID = 0;
    int itemCount = 0;
    qoru::Sprite* panel = nullptr;
    BoMenuItemSpriteScale* useButton = nullptr;
    BoMenuItemSpriteScale* exchangeButton = nullptr;
};
