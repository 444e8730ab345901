// SPDX-License-Identifier: Apache-2.0

#include "drawing/display/gridindex.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace drawing::display {

namespace {

// Boxes over more cells than this are checked on every query instead of filling cells.
constexpr long kMostCellsPerBox = 64;

} // namespace

int GridIndex::columnOf(double x) const {
    return std::clamp(static_cast<int>((x - m_area.x0) / m_cellWidth), 0, m_columns - 1);
}

int GridIndex::rowOf(double y) const {
    return std::clamp(static_cast<int>((y - m_area.y0) / m_cellHeight), 0, m_rows - 1);
}

GridIndex::CellRange GridIndex::cellsOf(const Box& b) const {
    return {columnOf(b.x0), columnOf(b.x1), rowOf(b.y0), rowOf(b.y1)};
}

void GridIndex::build(std::vector<Box> boxes) {
    m_boxes = std::move(boxes);
    m_cells.clear();
    m_large.clear();
    m_area = Box{};
    for (const Box& b : m_boxes) {
        m_area.add(b);
    }
    if (m_boxes.empty()) {
        m_columns = m_rows = 0;
        return;
    }
    // About two boxes a cell, at most 512 cells a side, shaped like the extents.
    const double width = std::max(m_area.width(), 1e-9);
    const double height = std::max(m_area.height(), 1e-9);
    const double cells = std::clamp(static_cast<double>(m_boxes.size()) / 2.0, 1.0, 262144.0);
    const double aspect = std::clamp(width / height, 1.0 / 512, 512.0);
    m_columns = std::clamp(static_cast<int>(std::sqrt(cells * aspect)), 1, 512);
    m_rows = std::clamp(static_cast<int>(cells / m_columns), 1, 512);
    m_cellWidth = width / m_columns;
    m_cellHeight = height / m_rows;
    m_cells.assign(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows), {});
    for (std::uint32_t i = 0; i < m_boxes.size(); ++i) {
        const CellRange r = cellsOf(m_boxes[i]);
        if (static_cast<long>(r.c1 - r.c0 + 1) * (r.r1 - r.r0 + 1) > kMostCellsPerBox) {
            m_large.push_back(i);
            continue;
        }
        for (int row = r.r0; row <= r.r1; ++row) {
            for (int c = r.c0; c <= r.c1; ++c) {
                m_cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) +
                        static_cast<std::size_t>(c)]
                    .push_back(i);
            }
        }
    }
}

std::vector<std::uint32_t> GridIndex::meeting(const Box& area) const {
    std::vector<std::uint32_t> found;
    if (m_boxes.empty() || !area.valid || !area.meets(m_area)) {
        return found;
    }
    if (area.contains(m_area)) {
        // Everything, as at the extents of a drawing: no cell needs a look.
        found.resize(m_boxes.size());
        std::iota(found.begin(), found.end(), 0u);
        return found;
    }
    for (const std::uint32_t i : m_large) {
        if (area.meets(m_boxes[i])) {
            found.push_back(i);
        }
    }
    const CellRange q = cellsOf(area);
    for (int row = q.r0; row <= q.r1; ++row) {
        for (int c = q.c0; c <= q.c1; ++c) {
            for (const std::uint32_t i :
                 m_cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) +
                         static_cast<std::size_t>(c)]) {
                if (!area.meets(m_boxes[i])) {
                    continue;
                }
                // A box in several cells of the area counts in the first of them only, which
                // spares the query a record of what it has seen.
                const Box& b = m_boxes[i];
                if (c == std::max(q.c0, columnOf(b.x0)) && row == std::max(q.r0, rowOf(b.y0))) {
                    found.push_back(i);
                }
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace drawing::display
