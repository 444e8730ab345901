// SPDX-License-Identifier: Apache-2.0

#include "table/reconstruction.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace table {

namespace {

std::u16string decimal(int value) {
    const std::string s = std::to_string(value);
    return {s.begin(), s.end()};
}

// Sorted order, then thinning against the last kept value. This gives the same list as an
// exchange sort followed by the same thinning, in n log n. `gap(last, v)` is how far v lies
// beyond the last kept value in the sort direction.
template <typename Before, typename Gap>
void sortAndThin(std::vector<double>& values, double t, Before before, Gap gap) {
    if (values.size() < 2) {
        return;
    }
    std::sort(values.begin(), values.end(), before);
    std::size_t kept = 1;
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (gap(values[kept - 1], values[i]) > t) {
            values[kept++] = values[i];
        }
    }
    values.resize(kept);
}

} // namespace

void ClassifyLines(TableModel& model, double t) {
    if (model.LineAry.empty()) {
        return;
    }
    model.TateAry.clear();
    model.YokoAry.clear();
    for (const TVnxLine& line : model.LineAry) {
        if (t > std::abs(line.st.x - line.ed.x)) {
            model.TateAry.push_back(line.st.x);
        } else if (t > std::abs(line.st.y - line.ed.y)) {
            model.YokoAry.push_back(line.st.y);
        }
    }
}

void MergeBoundaries(TableModel& model, double t) {
    sortAndThin(model.TateAry, t, std::less<double>{},
                [](double last, double v) { return v - last; });
    sortAndThin(model.YokoAry, t, std::greater<double>{},
                [](double last, double v) { return last - v; });
}

void ClearGrid(grid::StringGrid& grid) {
    grid.BeginUpdate();
    for (int r = 0; r < grid.RowCount(); ++r) {
        for (int c = 0; c < grid.ColCount(); ++c) {
            grid.SetCells(c, r, {});
            grid.SetObjects(c, r, 0);
        }
    }
    grid.EndUpdate();
}

bool FillGrid(const TableModel& model, grid::StringGrid& grid, const TextWidthFn& textWidth) {
    const auto& tate = model.TateAry;
    const auto& yoko = model.YokoAry;
    if (model.TextAry.empty() || yoko.size() < 2 || tate.size() < 2) {
        return false;
    }
    grid.BeginUpdate();
    const int rows = static_cast<int>(yoko.size());
    const int cols = static_cast<int>(tate.size());
    grid.SetRowCount(rows);
    grid.SetColCount(cols);
    ClearGrid(grid);
    for (int r = 1; r < rows; ++r) {
        grid.SetCells(0, r, decimal(r));
    }
    for (int c = 1; c < cols; ++c) {
        grid.SetCells(c, 0, decimal(c));
    }

    // Drawing units per pixel, from the last text that widened its column.
    double scale = 0.0;
    for (const TVnxText& text : model.TextAry) {
        const std::int32_t k = FindDescendingInterval(yoko, text.base.y);
        const std::int32_t j = FindAscendingInterval(tate, text.base.x);
        if (k < 0 || j < 0) {
            continue; // on a boundary or outside the table: not shown
        }
        const int row = k + 1;
        const int col = j + 1;
        grid.SetCells(col, row, text.sText);
        grid.SetObjects(col, row, text.objID);

        const int u = textWidth(text.sText) + 10;
        if (grid.ColWidths(col) <= u) {
            grid.SetColWidths(col, static_cast<int>(std::trunc(u * 1.4)));
            scale = (tate[col] - tate[col - 1]) / u;
        }
    }

    if (scale > 0) {
        for (int c = 1; c < cols; ++c) {
            // nearbyint rounds halves to the even neighbour in the default rounding mode.
            const double e = std::nearbyint((tate[c] - tate[c - 1]) / scale);
            if (e + 2 < grid.DefaultColWidth()) {
                grid.SetColWidths(c, static_cast<int>(std::trunc((e + 2) * 1.4)));
            }
        }
    }
    grid.EndUpdate();
    return true;
}

} // namespace table
