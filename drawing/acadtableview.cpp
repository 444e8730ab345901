// SPDX-License-Identifier: Apache-2.0

#include "drawing/acadtableview.h"

#include "drawing/dxferror.h"

#include <algorithm>
#include <cmath>

namespace drawing {

// Reads the entity in one pass, in three parts. Groups before "100 AcDbTable" belong to the block
// reference (name and insertion point). Groups after it belong to the table until the first 171.
// From there, each 171 opens a new cell that collects every group up to the next 171.
AcadTableView::Layout AcadTableView::read() const {
    Layout layout;
    PairReader reader(bytes(), fileName(), firstLine());
    Pair pair;
    // Consumes the entity's own opening pair, so the loop starts at its first group.
    reader.next(pair); // "0 ACAD_TABLE"

    auto integer = [&](const Pair& p) { return this->integer(p); };
    auto count = [&](const Pair& p) {
        const std::int64_t n = integer(p);
        // Bounds each count before rows x columns is formed below: with both at most 1000000 the
        // product stays below 10^12, which fits a 64-bit size_t.
        if (n < 0 || n > 1000000) {
            fail(p.line, "group " + std::to_string(p.code) + " is no count of rows or columns");
        }
        return static_cast<int>(n);
    };
    enum class Part { Reference, Table, Cells };
    Part part = Part::Reference;
    bool inDictionary = false;
    bool blockNameSeen = false;
    bool rowsSeen = false;
    bool columnsSeen = false;
    Point3 insertion;
    Point3 direction = layout.direction;
    while (reader.next(pair)) {
        // Ends at the next entity (0) or at extended data (1000 and up), so neither is taken for
        // cell groups.
        if (pair.code == 0 || pair.code >= 1000) {
            break;
        }
        const int code = pair.code;
        if (code == 102) {
            // Any other 102 value, such as the closing "}", ends the dictionary run.
            inDictionary = trimBlanks(pair.value) == "{ACAD_XDICTIONARY";
            continue;
        }
        if (inDictionary) {
            if (code == 360) {
                // The extension dictionary leads the pointers: the table's contents hang there.
                layout.pointers.insert(layout.pointers.begin(),
                                       parseHandle(pair.value).value_or(0));
            }
            continue;
        }
        if (code == 100) {
            if (trimBlanks(pair.value) == "AcDbTable") {
                part = Part::Table;
            }
            continue;
        }
        // Only the first group 2 names the picture block; later ones in this part are ignored.
        if (part == Part::Reference) {
            if (code == 2 && !blockNameSeen) {
                layout.blockName = pair.value;
                blockNameSeen = true;
            } else if (code == 10 || code == 20 || code == 30) {
                (code == 10 ? insertion.x : code == 20 ? insertion.y : insertion.z) = real(pair);
            }
            continue;
        }
        if (part == Part::Table) {
            switch (code) {
            case 11:
                direction.x = real(pair);
                break;
            case 21:
                direction.y = real(pair);
                break;
            case 31:
                direction.z = real(pair);
                break;
            case 91:
                // Only the first 91 and 92 of the table part count.
                if (!rowsSeen) {
                    layout.rows = count(pair);
                    rowsSeen = true;
                }
                break;
            case 92:
                if (!columnsSeen) {
                    layout.columns = count(pair);
                    columnsSeen = true;
                }
                break;
            case 141:
                layout.rowHeights.push_back(real(pair));
                break;
            case 142:
                layout.columnWidths.push_back(real(pair));
                break;
            case 342:
                layout.tableStyle = parseHandle(pair.value).value_or(0);
                // The style handle is kept on its own and also among the pointers, in file order.
                layout.pointers.push_back(layout.tableStyle);
                break;
            // Not followed by continue: control falls through to the cell code below, so this same
            // 171 opens the first cell.
            case 171:
                part = Part::Cells;
                break;
            default:
                if (code >= 340 && code <= 369) {
                    layout.pointers.push_back(parseHandle(pair.value).value_or(0));
                }
                break;
            }
            if (part != Part::Cells) {
                continue;
            }
        }
        // A cell's groups, up to the next cell's 171.
        if (code == 171) {
            Cell cell;
            cell.type = static_cast<int>(integer(pair));
            cell.line = pair.line;
            layout.cells.push_back(cell);
            continue;
        }
        // Cannot be empty: the cell part is entered only through a 171, which has already pushed a
        // cell.
        Cell& cell = layout.cells.back();
        switch (code) {
        case 172:
            cell.flags = integer(pair);
            break;
        case 173:
            cell.merged = integer(pair) != 0;
            break;
        case 175:
            // Spans below 1 read as 1, so a 0 or negative span counts as an unmerged 1 x 1 cell.
            cell.columnSpan = static_cast<int>(std::max<std::int64_t>(1, integer(pair)));
            break;
        case 176:
            cell.rowSpan = static_cast<int>(std::max<std::int64_t>(1, integer(pair)));
            break;
        case 344:
            cell.fieldHandle = parseHandle(pair.value).value_or(0);
            break;
        case 340:
            // Only a block cell's first 340 is its block; a 340 in a text cell is ignored.
            if (cell.type == kBlockCell && cell.blockHandle == 0) {
                cell.blockHandle = parseHandle(pair.value).value_or(0);
            }
            break;
        case 1:
        case 2:
        case 3:
            // Groups 1, 2 and 3 gather into one string value, whose line is that of the first of
            // them.
            if (!cell.text) {
                cell.text = TableCellValue{};
                cell.text->dataType = TableCellValue::kString;
                cell.text->line = pair.line;
            }
            cell.text->textPairs.push_back(pair);
            break;
        case 301:
            if (trimBlanks(pair.value) == "CELL_VALUE") {
                // The value reader consumes the block up to its end marker, so the loop resumes
                // after it.
                cell.value = readTableCellValue(reader, fileName(), pair.line);
            }
            break;
        default:
            break;
        }
    }
    layout.insertionPoint = insertion;
    // A direction with x and y both 0 (for example, only 31 given) keeps the default (1, 0, 0).
    if (direction.x != 0.0 || direction.y != 0.0) {
        layout.direction = direction;
    }
    const std::size_t expected =
        static_cast<std::size_t>(layout.rows) * static_cast<std::size_t>(layout.columns);
    // For example, 3 rows and 4 columns need exactly 12 cells; any other number throws.
    if (layout.cells.size() != expected) {
        fail(firstLine(), std::to_string(layout.cells.size()) + " cells for " +
                              std::to_string(layout.rows) + " rows and " +
                              std::to_string(layout.columns) + " columns");
    }
    // One height per row and one width per column, so cellBox can index both vectors by row and
    // column.
    if (layout.rowHeights.size() != static_cast<std::size_t>(layout.rows) ||
        layout.columnWidths.size() != static_cast<std::size_t>(layout.columns)) {
        fail(firstLine(), std::to_string(layout.rowHeights.size()) + " row heights and " +
                              std::to_string(layout.columnWidths.size()) + " column widths for " +
                              std::to_string(layout.rows) + " rows and " +
                              std::to_string(layout.columns) + " columns");
    }
    return layout;
}

} // namespace drawing
