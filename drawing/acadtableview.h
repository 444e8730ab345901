// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/entityview.h"
#include "drawing/tablecellvalue.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace drawing {

// An ACAD_TABLE: the CAD's own table object. It is a block reference (group 2 names its
// picture block "*T...", which the CAD draws from the table's data; 10 is its insertion point)
// that also holds the table: a direction (11), the numbers of rows (91) and columns (92), the
// row heights (141, one a row) and column widths (142, one a column), then one run of groups
// a cell, row by row, each starting with its type (171).
class AcadTableView : public EntityView {
public:
    explicit AcadTableView(const EntityView& entity) : EntityView(entity) {}

    // Cell types (group 171).
    static constexpr int kTextCell = 1;
    static constexpr int kBlockCell = 2;

    struct Cell {
        int type = kTextCell;         // 171
        std::int64_t flags = 0;       // 172
        bool merged = false;          // 173: inside another cell's merge
        int columnSpan = 1;           // 175: columns a merge's first cell spans
        int rowSpan = 1;              // 176: rows it spans
        std::int64_t fieldHandle = 0; // 344: a field (or formula) gives the text
        std::int64_t blockHandle = 0; // 340 of a block cell: the block's record
        // The value block of newer files ("301 CELL_VALUE" .. "304 ACVALUE_END").
        std::optional<TableCellValue> value;
        // The text groups (1, and 2 or 3 for a long text) older files keep in the cell itself.
        std::optional<TableCellValue> text;
        std::size_t line = 0; // of its 171 pair
    };

    struct Layout {
        std::string_view blockName; // group 2 as written
        Point3 insertionPoint;
        Point3 direction{1.0, 0.0, 0.0};
        int rows = 0;
        int columns = 0;
        std::vector<double> rowHeights;
        std::vector<double> columnWidths;
        std::vector<Cell> cells; // row by row
        // The handles the entity points at outside its cells: its extension dictionary first
        // (where newer files hang the table-content object), then the table's own pointers
        // (its style 342, its block record 343, ...), in file order.
        std::vector<std::int64_t> pointers;
        std::int64_t tableStyle = 0; // 342
    };

    // Reads the entity in one pass. Throws DxfError naming the file and line when a number does
    // not read, when the cells are not rows x columns, or a value block is not closed.
    Layout read() const;
};

} // namespace drawing
