#pragma once

#include <vector>

#include "platform/engine/Sprite.h"

// A tile of the tile-tapping game. The untapped tiles carry the line indexes 1, 2, 3, ... from the bottom
// up; a tile just tapped has 0 and older ones go negative.
class WhiteBlock : public qoru::Sprite {
public:
    // A new tile with the next line index, wobbling, appended to the list of live tiles. Autoreleased;
    // null when the initialisation fails.
    static WhiteBlock* CreateWhiteBlock();

    // Takes the tile off the screen and out of the list of live tiles.
    void removeblock();
    // After a good tap: every tile's line index and the line counter fall by one.
    static void moveDown();
    // Empties the list of live tiles and resets the line counter.
    static void clearBlocks();
    // Drops the list's hold on the tiles shown on the layer, so that none outlives its game.
    static void forgetBlocksOf(const qoru::Node* layer);

    int getLineIndex() const { return lineIndex; }
    void setLineIndex(int value) { lineIndex = value; }

    // The live tiles in the order they were made; the list holds a reference on each.
    static std::vector<WhiteBlock*> blocks;
    static int totalLineIndex;

    static constexpr int wobbleTag = 1;

private:
    WhiteBlock() = default;

    int lineIndex = 0;
};
