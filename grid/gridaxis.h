// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace grid {

class StringGrid;

// One visible column or row: its index, where it starts (pixels from the grid's edge) and its
// size, grid line excluded.
struct AxisSpan {
    int index;
    int start;
    int size;
    friend bool operator==(const AxisSpan&, const AxisSpan&) = default;
};

// The layout of a grid along one axis, columns or rows alike: the fixed ones stay in place, the
// others scroll by whole columns or rows from the first one shown (LeftCol or TopRow). Each
// column or row is followed by a grid line one pixel wide.
class GridAxis {
public:
    static constexpr int kLine = 1;

    GridAxis(int count, int fixed, int first, std::function<int(int)> size)
        : m_count(count), m_fixed(fixed), m_first(first), m_size(std::move(size)) {}
    [[nodiscard]] static GridAxis Columns(const StringGrid& grid);
    [[nodiscard]] static GridAxis Rows(const StringGrid& grid);

    // The columns or rows that show within `extent` pixels: the fixed ones, then from the
    // first shown on.
    [[nodiscard]] std::vector<AxisSpan> Visible(int extent) const;
    // The pixels the fixed ones take, lines included.
    [[nodiscard]] int FixedExtent() const;
    // The last one that can be the first shown, so that the end is in view within `extent`.
    [[nodiscard]] int MaxFirst(int extent) const;
    // How many show whole from the first shown on (at least 1): a page.
    [[nodiscard]] int PageCount(int extent) const;
    // The first one to show so that `index` is in view within `extent`, moving as little as
    // possible; the current first when it already is, or when `index` is a fixed one.
    [[nodiscard]] int FirstShowing(int index, int extent) const;
    // The visible one whose far border lies within `grip` pixels of `pixel`, for sizing.
    [[nodiscard]] std::optional<AxisSpan> BorderAt(int pixel, int extent, int grip) const;
    // The visible one under `pixel` (each owns the line after it); -1 when none.
    [[nodiscard]] int IndexAt(int pixel, int extent) const;

private:
    int m_count;
    int m_fixed;
    int m_first;
    std::function<int(int)> m_size;
};

} // namespace grid
