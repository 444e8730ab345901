// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <compare>
#include <cstdint>
#include <ostream>

namespace grid {

// A cell of a grid: column first, then row, both counted from 0.
struct CellPos {
    std::int32_t col = 0;
    std::int32_t row = 0;

    friend bool operator==(const CellPos&, const CellPos&) = default;
};

// A rectangle of cells in the grid's order of fields: left column, top row, right column,
// bottom row. Not necessarily ordered: a selection set from a drag may run right to left.
struct CellRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const CellRect&, const CellRect&) = default;

    // The same rectangle with left <= right and top <= bottom.
    [[nodiscard]] CellRect ordered() const {
        return {left < right ? left : right, top < bottom ? top : bottom,
                left < right ? right : left, top < bottom ? bottom : top};
    }
    [[nodiscard]] bool contains(CellPos p) const {
        const CellRect o = ordered();
        return p.col >= o.left && p.col <= o.right && p.row >= o.top && p.row <= o.bottom;
    }
};

inline std::ostream& operator<<(std::ostream& os, const CellPos& p) {
    return os << "(c" << p.col << ",r" << p.row << ")";
}

inline std::ostream& operator<<(std::ostream& os, const CellRect& r) {
    return os << "[c" << r.left << ",r" << r.top << " .. c" << r.right << ",r" << r.bottom << "]";
}

} // namespace grid
