// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/entityview.h"
#include "drawing/tablecellvalue.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace drawing {

// A TABLECONTENT object: where files of newer CADs keep a table object's data beside the
// ACAD_TABLE entity. Its groups nest in runs opened by "1 NAME_BEGIN" and closed by
// "309 NAME_END": columns (a width each), then rows, each with its cells and a height; a cell
// holds state flags, perhaps a link to outside data, and contents (a value, a field or a
// block). After them, the merged ranges of cells.
class TableContentView : public EntityView {
public:
    explicit TableContentView(const EntityView& entity) : EntityView(entity) {}

    // Content types (group 90 of a cell content).
    static constexpr std::int64_t kValueContent = 1;
    static constexpr std::int64_t kFieldContent = 2;
    static constexpr std::int64_t kBlockContent = 4;
    // Cell state flags (group 90 of a cell), as the CAD numbers them.
    static constexpr std::int64_t kContentLocked = 0x1;
    static constexpr std::int64_t kContentReadOnly = 0x2;
    static constexpr std::int64_t kLinked = 0x4;

    struct Content {
        std::int64_t type = 0;   // 90
        std::int64_t handle = 0; // 340: the field or the block's record
        std::optional<TableCellValue> value;
        std::size_t line = 0; // of its "1 CELLCONTENT_BEGIN" pair
    };
    struct Cell {
        std::int64_t stateFlags = 0;
        bool hasLinkedData = false; // 92
        std::int64_t dataLink = 0;  // 340
        std::vector<Content> contents;
        std::size_t line = 0; // of its "1 LINKEDTABLEDATACELL_BEGIN" pair
    };
    struct Merge {
        int topRow = 0;
        int leftColumn = 0;
        int bottomRow = 0;
        int rightColumn = 0;
        friend bool operator==(const Merge&, const Merge&) = default;
    };
    struct Layout {
        int rows = 0;
        int columns = 0;
        std::vector<double> rowHeights;
        std::vector<double> columnWidths;
        std::vector<Cell> cells; // row by row
        std::vector<Merge> merges;
    };

    // Reads the object in one pass. Throws DxfError naming the file and line when a number
    // does not read, a run is closed that is not open or not closed at all, or the cells are
    // not rows x columns.
    Layout read() const;
};

} // namespace drawing
