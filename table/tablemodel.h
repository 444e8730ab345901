// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "cadlink/point3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace table {

using cadlink::Point3;

// One straight segment of a ruling line, in drawing coordinates.
struct TVnxLine {
    Point3 st;
    Point3 ed;
    friend bool operator==(const TVnxLine&, const TVnxLine&) = default;
};

// One single-line text of the drawing.
struct TVnxText {
    // The text's position: its alignment point when code is 1, otherwise its insertion point.
    Point3 base;
    // The CAD's alignment code.
    std::int32_t code = 0;
    std::u16string sText;
    // The CAD object id of the text entity; 0 when the text was erased.
    std::int64_t objID = 0;
    // Whether the text is a multi-line text (MTEXT), whose value may hold line breaks.
    bool multiLine = false;
    friend bool operator==(const TVnxText&, const TVnxText&) = default;
};

// The drawn table as last harvested and rebuilt: lines and texts in pick order, and the
// column boundaries (x, strictly ascending) and row boundaries (y, strictly descending, top
// first) derived from the lines.
//
// Grid binding: data cell (c, r) of the main grid is the open region
// TateAry[c-1] < x < TateAry[c], YokoAry[r] < y < YokoAry[r-1]. A point on a boundary lies in
// no cell.
struct TableModel {
    std::vector<TVnxLine> LineAry;
    std::vector<TVnxText> TextAry;
    std::vector<double> TateAry;
    std::vector<double> YokoAry;

    // The lowest index of TextAry whose objID equals id; -1 when there is none.
    [[nodiscard]] std::int32_t FindTextByObjId(std::int64_t id) const;
    // The k with TateAry[k] < x < TateAry[k+1]; -1 when x lies on a boundary, outside the
    // table, or TateAry has fewer than two values. The point lies in grid column k + 1.
    [[nodiscard]] std::int32_t FindColByX(double x) const;
    // The k with YokoAry[k+1] < y < YokoAry[k]; -1 as above. The point lies in grid row k + 1.
    [[nodiscard]] std::int32_t FindRowByY(double y) const;
};

// The interval lookups over any boundary list, used by the model and the grid fill alike.
// `ascending` boundaries must be strictly ascending, `descending` strictly descending (as every
// reconstruction leaves them); the search is binary.
[[nodiscard]] std::int32_t FindAscendingInterval(const std::vector<double>& ascending, double v);
[[nodiscard]] std::int32_t FindDescendingInterval(const std::vector<double>& descending, double v);

} // namespace table
