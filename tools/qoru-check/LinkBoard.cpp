/*
 * Finds out whether a tile layout can be emptied, by a depth-first search over pairs with one bit
 * for each removed tile. On the way down the search zeroes cells_ and on the way back restores it,
 * so joined sees the board of the current mask.
 */
#include "LinkBoard.h"

#include <cstddef>

#include "minigames/LinkLayer.h"

using qoru::Vec2;

namespace {

constexpr int columns = LinkLayer::columns;

Vec2 pointOf(int cell) { return Vec2(static_cast<float>(cell % columns), static_cast<float>(cell / columns)); }

} // namespace

LinkBoard::LinkBoard(const std::vector<int>& kinds) : cells_(columns * LinkLayer::rows, 0) {
    for (std::size_t i = 0; i < kinds.size() && i < static_cast<std::size_t>(LinkLayer::innerCells); ++i) {
        if (kinds[i] == 0)
            continue;
        // Steps over the ring: index 5 is inner row 1, column 1, so the cell is (1 + 1) * 6 + 1 +
        // 1 = 14.
        int cell = (1 + static_cast<int>(i) / 4) * columns + 1 + static_cast<int>(i) % 4;
        cells_[cell] = kinds[i];
        tiles_.push_back(cell);
    }
}

// The game's own path rule, on this board's cells.
bool LinkBoard::joined(int a, int b) const {
    return LinkLayer::pathJoins(pointOf(a), pointOf(b), [this](const Vec2& cell) {
        return cells_[static_cast<int>(cell.y) * columns + static_cast<int>(cell.x)] == 0;
    });
}

bool LinkBoard::clearFrom(uint32_t removed) {
    if (removed == (uint32_t{1} << tiles_.size()) - 1)
        return true;
    if (deadEnds_.count(removed))
        return false;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (removed & (uint32_t{1} << i))
            continue;
        for (std::size_t j = i + 1; j < tiles_.size(); ++j) {
            if ((removed & (uint32_t{1} << j)) || cells_[tiles_[i]] != cells_[tiles_[j]] ||
                !joined(tiles_[i], tiles_[j]))
                continue;
            int kind = cells_[tiles_[i]];
            cells_[tiles_[i]] = cells_[tiles_[j]] = 0;
            bool cleared = clearFrom(removed | (uint32_t{1} << i) | (uint32_t{1} << j));
            cells_[tiles_[i]] = cells_[tiles_[j]] = kind;
            if (cleared)
                return true;
        }
    }
    // The mask alone fixes which tiles are left, so this verdict holds for any order that leads to
    // it.
    deadEnds_.insert(removed);
    return false;
}

bool LinkBoard::canBeCleared() {
    deadEnds_.clear();
    return clearFrom(0);
}
