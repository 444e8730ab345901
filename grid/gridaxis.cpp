// SPDX-License-Identifier: Apache-2.0

#include "grid/gridaxis.h"

#include "grid/stringgrid.h"

#include <algorithm>
#include <cstdlib>

namespace grid {

GridAxis GridAxis::Columns(const StringGrid& grid) {
    // The lambda holds the grid by reference and reads ColWidths on each call, so the axis must
    // not outlive the grid.
    return GridAxis(grid.ColCount(), grid.FixedCols(), grid.LeftCol(),
                    [&grid](int c) { return grid.ColWidths(c); });
}

GridAxis GridAxis::Rows(const StringGrid& grid) {
    return GridAxis(grid.RowCount(), grid.FixedRows(), grid.TopRow(),
                    [&grid](int r) { return grid.RowHeights(r); });
}

std::vector<AxisSpan> GridAxis::Visible(int extent) const {
    std::vector<AxisSpan> spans;
    int at = 0;
    // A span is kept if it starts before extent, so the last one may be cut off. With extent 100
    // and sizes of 64, spans start at 0 and 65.
    for (int i = 0; i < m_fixed && i < m_count && at < extent; ++i) {
        spans.push_back({i, at, m_size(i)});
        at += m_size(i) + kLine;
    }
    for (int i = m_first; i < m_count && at < extent; ++i) {
        spans.push_back({i, at, m_size(i)});
        at += m_size(i) + kLine;
    }
    return spans;
}

int GridAxis::FixedExtent() const {
    int extent = 0;
    for (int i = 0; i < m_fixed && i < m_count; ++i) {
        extent += m_size(i) + kLine;
    }
    return extent;
}

int GridAxis::MaxFirst(int extent) const {
    const int available = extent - FixedExtent();
    int used = 0;
    int i = m_count - 1;
    // The loop sums sizes backwards from the last one until they overflow. With available 100 and
    // sizes 40, the sums run 41, 82, 123, so the result is count - 2.
    for (; i >= m_fixed; --i) {
        used += m_size(i) + kLine;
        if (used > available) {
            break;
        }
    }
    return std::clamp(i + 1, m_fixed, m_count - 1);
}

int GridAxis::PageCount(int extent) const {
    const int available = extent - FixedExtent();
    int used = 0;
    int count = 0;
    for (int i = m_first; i < m_count; ++i) {
        used += m_size(i) + kLine;
        if (used > available) {
            break;
        }
        ++count;
    }
    // The result is at least 1, so a page step still moves when the first shown is wider than the
    // space.
    return std::max(count, 1);
}

int GridAxis::FirstShowing(int index, int extent) const {
    if (index < m_fixed || index >= m_count) {
        return m_first;
    }
    if (index < m_first) {
        return index;
    }
    const int available = extent - FixedExtent();
    int used = 0;
    // At the first overflow, i + 1 is the lowest first that keeps index whole. min covers the case
    // where index alone is too wide.
    for (int i = index; i >= m_first; --i) {
        used += m_size(i) + kLine;
        if (used > available) {
            return std::min(index, i + 1);
        }
    }
    return m_first;
}

std::optional<AxisSpan> GridAxis::BorderAt(int pixel, int extent, int grip) const {
    for (const AxisSpan& s : Visible(extent)) {
        if (std::abs(pixel - (s.start + s.size)) <= grip) {
            return s;
        }
    }
    return std::nullopt;
}

int GridAxis::IndexAt(int pixel, int extent) const {
    for (const AxisSpan& s : Visible(extent)) {
        if (pixel >= s.start && pixel <= s.start + s.size) {
            return s.index;
        }
    }
    return -1;
}

} // namespace grid
