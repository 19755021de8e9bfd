#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

// A tile-linking board as the game deals it: 4 by 6 tiles inside an empty ring, 6 columns by 8 rows in
// all. A pair goes when its two tiles are of one kind and a line of at most three straight segments joins
// them through empty cells. The board never reshuffles, so a layout can be cleared only when some order of
// pairs removes every tile.
class LinkBoard {
public:
    // The kinds of the 24 inner cells, row by row from the top; 0 is an empty cell.
    explicit LinkBoard(const std::vector<int>& kinds);

    bool canBeCleared();

private:
    bool joined(int a, int b) const;
    bool clearFrom(uint32_t removed);

    std::vector<int> cells_;
    // Inner-cell index (0 to 23) of every tile, and the grid cell it stands on.
    std::vector<int> tiles_;
    std::unordered_set<uint32_t> deadEnds_;
};
