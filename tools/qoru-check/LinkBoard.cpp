#include "LinkBoard.h"

#include <cstddef>

namespace {

int columnOf(int cell) { return cell % LinkBoard::columns; }
int rowOf(int cell) { return cell / LinkBoard::columns; }

} // namespace

LinkBoard::LinkBoard(const std::vector<int>& kinds) : cells_(columns * rows, 0) {
    for (std::size_t i = 0; i < kinds.size() && i < 24; ++i) {
        if (kinds[i] == 0)
            continue;
        int cell = (1 + static_cast<int>(i) / 4) * columns + 1 + static_cast<int>(i) % 4;
        cells_[cell] = kinds[i];
        tiles_.push_back(cell);
    }
}

bool LinkBoard::segmentFree(int fromColumn, int fromRow, int toColumn, int toRow, bool skipFrom, bool skipTo) const {
    if (fromColumn == toColumn && fromRow == toRow)
        return true;
    if (fromColumn != toColumn && fromRow != toRow)
        return false;
    int stepColumn = toColumn > fromColumn ? 1 : (toColumn < fromColumn ? -1 : 0);
    int stepRow = toRow > fromRow ? 1 : (toRow < fromRow ? -1 : 0);
    for (int column = fromColumn, row = fromRow;; column += stepColumn, row += stepRow) {
        bool isFrom = column == fromColumn && row == fromRow;
        bool isTo = column == toColumn && row == toRow;
        if (!(isFrom && skipFrom) && !(isTo && skipTo) && at(column, row) != 0)
            return false;
        if (isTo)
            return true;
    }
}

// The game's tries in its order: straight, one turn at either corner, two turns through a row or a column.
bool LinkBoard::joined(int a, int b) const {
    int ac = columnOf(a), ar = rowOf(a), bc = columnOf(b), br = rowOf(b);
    if (segmentFree(ac, ar, bc, br, true, true))
        return true;
    if (segmentFree(ac, ar, ac, br, true, false) && segmentFree(ac, br, bc, br, false, true))
        return true;
    if (segmentFree(ac, ar, bc, ar, true, false) && segmentFree(bc, ar, bc, br, false, true))
        return true;
    for (int k = 0; k < rows; ++k) {
        if (segmentFree(ac, ar, ac, k, true, false) && segmentFree(ac, k, bc, k, false, false) &&
            segmentFree(bc, k, bc, br, false, true))
            return true;
    }
    for (int k = 0; k < columns; ++k) {
        if (segmentFree(ac, ar, k, ar, true, false) && segmentFree(k, ar, k, br, false, false) &&
            segmentFree(k, br, bc, br, false, true))
            return true;
    }
    return false;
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
    deadEnds_.insert(removed);
    return false;
}

bool LinkBoard::canBeCleared() {
    deadEnds_.clear();
    return clearFrom(0);
}
