// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/display/geometry.h"

#include <cstdint>
#include <vector>

namespace drawing::display {

// A uniform grid over a set of boxes that finds those meeting an area without looking at the
// others. Queries keep no state: any number of threads may query one index at once.
class GridIndex {
public:
    // Indexes boxes (each must be valid), known from then on by their positions.
    void build(std::vector<Box> boxes);

    [[nodiscard]] const Box& box(std::uint32_t index) const { return m_boxes[index]; }
    // The positions of the boxes meeting area (edges included), in increasing order.
    [[nodiscard]] std::vector<std::uint32_t> meeting(const Box& area) const;

private:
    struct CellRange {
        int c0, c1, r0, r1;
    };
    CellRange cellsOf(const Box& box) const;
    int columnOf(double x) const;
    int rowOf(double y) const;

    std::vector<Box> m_boxes;
    // The grid covers the boxes' extents: m_cells[row * m_columns + column] lists the boxes
    // meeting that cell; boxes spanning many cells are kept apart in m_large.
    Box m_area;
    int m_columns = 0;
    int m_rows = 0;
    double m_cellWidth = 1.0;
    double m_cellHeight = 1.0;
    std::vector<std::vector<std::uint32_t>> m_cells;
    std::vector<std::uint32_t> m_large;
};

} // namespace drawing::display
