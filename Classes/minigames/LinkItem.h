#pragma once

#include <string>

#include "platform/engine/MenuItem.h"

// A tile of the link-up board: its kind (also its tag), its index in the layout, and its cell "{c,r}".
class LinkItem : public qoru::MenuItemSprite {
public:
    // The kind's frame "llk_btn_%d.png" as the only image. Autoreleased; null on failure.
    static LinkItem* createWithMatchID(int kind, int mapOrder, const std::string& cell,
                                       const qoru::MenuCallback& callback);

    virtual int getSpriteID() const { return spriteID; }
    virtual int getMapOrder() const { return mapOrder; }
    virtual void setMapOrder(int value) { mapOrder = value; }
    virtual qoru::Vec2 getMapPosition() const;
    const std::string& getMapCell() const { return mapCell; }
    bool isBig() const { return big; }

    void selectBig();
    void selectNormal();

    // The engine's press handling, then the tile's own highlight stops where it is.
    void selected() override;
    void unselected() override;

    static constexpr int highlightTag = 1;

private:
    LinkItem() = default;
    void stopHighlight();

    int spriteID = 0;
    int mapOrder = 0;
    std::string mapCell;
    bool big = false;
};
