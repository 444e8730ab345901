// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "cadlink/automation.h"
#include "grid/stringgrid.h"
#include "table/tablemodel.h"
#include "table/textidindex.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace table {

// The text a new text of a column is copied from, and its offset inside its own cell from
// the cell's left and top boundaries.
struct ReferenceText {
    std::int64_t id = 0;
    double dx = 0.0;
    double dy = 0.0;
    friend bool operator==(const ReferenceText&, const ReferenceText&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const ReferenceText& r) {
    return os << "ref " << r.id << " at (" << r.dx << ", " << r.dy << ")";
}

// The topmost text bound to column `col` from data row 2 down whose position lies strictly
// inside the table; none when there is no such text. A plain scan of the column.
std::optional<ReferenceText> FindReferenceText(const grid::StringGrid& grid, int col,
                                               const TableModel& model);

// The same answers as FindReferenceText while one update runs, without rescanning unbound
// rows: it keeps, per column, the rows from 2 down that are bound. The update reports every
// binding it changes.
class ReferenceFinder {
public:
    ReferenceFinder(const grid::StringGrid& grid, const TableModel& model,
                    const TextIdIndex& index);
    [[nodiscard]] std::optional<ReferenceText> Find(int col) const;
    void Bound(int col, int row);
    void Unbound(int col, int row);

private:
    const grid::StringGrid& m_grid;
    const TableModel& m_model;
    const TextIdIndex& m_index;
    // Per column, ascending: a few thousand rows, so a sorted array beats a tree's nodes.
    std::vector<std::vector<int>> m_boundRows;
};

struct UpdateResult {
    int edited = 0;
    int added = 0;
    int deleted = 0;
    // Cells whose write-back failed and was logged.
    int failed = 0;
    bool erased = false;
};

// Writes the grid's data cells back into the drawing, row by row, left to right:
//  - a bound cell whose string differs from its text's gets it (committed), or, when empty,
//    its text is erased and the cell unbound; a text whose formatting the new string drops
//    logs "Row= r, Col= c : MTEXT の文字書式を外しました." (not a failure);
//  - an unbound cell with a string gets a copy of its column's reference text, placed at the
//    reference's offset inside the new cell, and is bound to it;
// keeping TextAry in step. `beforeCell()` runs before each cell (progress, pending events).
// A failing cell logs its line ("Row= r, Col= c : ...") and the walk goes on; nothing half-made
// is left behind: the model changes only after the drawing accepted a change, and a copy that
// could not be completed is erased again.
UpdateResult UpdateDrawing(cadlink::CadDoc& doc, grid::StringGrid& grid, TableModel& model,
                           const std::function<void()>& beforeCell,
                           const std::function<void(std::u16string_view)>& log);

// Whether UpdateDrawing would find anything to write: a bound cell whose string differs from
// its text's, or an unbound cell with a string. A new acquisition throws such edits away.
[[nodiscard]] bool HasPendingEdits(const grid::StringGrid& grid, const TableModel& model);

} // namespace table
