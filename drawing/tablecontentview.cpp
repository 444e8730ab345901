// SPDX-License-Identifier: Apache-2.0

#include "drawing/tablecontentview.h"

#include <string>

namespace drawing {

namespace {

// Suffixes of the "1 NAME_BEGIN" and "309 NAME_END" run markers.
constexpr std::string_view kBegin = "_BEGIN";
constexpr std::string_view kEnd = "_END";

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

TableContentView::Layout TableContentView::read() const {
    Layout layout;
    PairReader reader(bytes(), fileName(), firstLine());
    Pair pair;
    // The record's opening pair is skipped so the loop sees only its groups.
    reader.next(pair); // "0 TABLECONTENT"

    // The last subclass marker (group 100) decides which groups mean something. Pairs under any
    // other marker are ignored.
    enum class Part { Other, LinkedTable, FormattedTable };
    Part part = Part::Other;
    // The stack of open runs, innermost last; name views into the record's bytes.
    struct Run {
        std::string_view name;
        std::size_t line;
        bool typeSeen; // its first 90 was read
    };
    std::vector<Run> runs;
    bool columnsSeen = false;
    bool rowsSeen = false;
    std::optional<std::int64_t> mergeCount;
    std::vector<int> mergeValues;
    // Counts and indices must lie in 0 to 1000000 before they are narrowed to int; any other value
    // goes to fail.
    auto small = [&](const Pair& p) {
        const std::int64_t n = integer(p);
        if (n < 0 || n > 1000000) {
            fail(p.line, "group " + std::to_string(p.code) + " is no count or index of cells");
        }
        return static_cast<int>(n);
    };
    while (reader.next(pair)) {
        // Group 0 starts the next record, and codes from 1000 up are extended data, so the
        // object's own groups end here.
        if (pair.code == 0 || pair.code >= 1000) {
            break;
        }
        const std::string_view value = trimBlanks(pair.value);
        if (pair.code == 100) {
            part = value == "AcDbLinkedTableData"      ? Part::LinkedTable
                   : value == "AcDbFormattedTableData" ? Part::FormattedTable
                                                       : Part::Other;
            continue;
        }
        if (part == Part::Other) {
            // The linked data's name and description (1, 300) are free text, no markers.
            continue;
        }
        if (pair.code == 1 && endsWith(value, kBegin)) {
            const std::string_view name = value.substr(0, value.size() - kBegin.size());
            if (name == "DATAMAP") {
                // Custom data of applications: its values are free text; skip to its end.
                Pair inner;
                bool closed = false;
                // The inner loop consumes everything up to DATAMAP_END, so free-text values that
                // look like markers never reach the run stack. A group 0 or the end of the bytes
                // first is an error.
                while (reader.next(inner) && inner.code != 0) {
                    if (inner.code == 309 && trimBlanks(inner.value) == "DATAMAP_END") {
                        closed = true;
                        break;
                    }
                }
                if (!closed) {
                    fail(pair.line, "DATAMAP_BEGIN without DATAMAP_END");
                }
                continue;
            }
            runs.push_back({name, pair.line, false});
            // A cell or content is created when its run opens, and later groups fill the last one.
            // A CELLCONTENT run before any cell is tracked but not recorded.
            if (name == "LINKEDTABLEDATACELL") {
                layout.cells.push_back(Cell{});
                layout.cells.back().line = pair.line;
            } else if (name == "CELLCONTENT" && !layout.cells.empty()) {
                layout.cells.back().contents.push_back(Content{});
                layout.cells.back().contents.back().line = pair.line;
            }
            continue;
        }
        if (pair.code == 309 && endsWith(value, kEnd)) {
            const std::string_view name = value.substr(0, value.size() - kEnd.size());
            // The end marker must name the innermost open run, so runs nest strictly.
            if (runs.empty() || runs.back().name != name) {
                fail(pair.line,
                     std::string(value) + " closes no open " + std::string(name) + "_BEGIN");
            }
            runs.pop_back();
            continue;
        }
        if (runs.empty()) {
            // Outside any run, the linked data gives columns (first 90) and rows (first 91). The
            // formatted data gives a merge count (first 90) and then every 91–94 as merge values,
            // in file order.
            if (part == Part::LinkedTable) {
                if (pair.code == 90 && !columnsSeen) {
                    layout.columns = small(pair);
                    columnsSeen = true;
                } else if (pair.code == 91 && !rowsSeen) {
                    layout.rows = small(pair);
                    rowsSeen = true;
                }
            } else if (pair.code == 90 && !mergeCount) {
                mergeCount = small(pair);
            } else if (mergeCount && pair.code >= 91 && pair.code <= 94) {
                mergeValues.push_back(small(pair));
            }
            continue;
        }
        Run& run = runs.back();
        // Only the first 90 of each run is that run's type or state flags; later 90s belong to
        // nested data.
        const bool firstType = pair.code == 90 && !run.typeSeen;
        if (pair.code == 90) {
            run.typeSeen = true;
        }
        if (run.name == "LINKEDTABLEDATACELL" && !layout.cells.empty()) {
            Cell& cell = layout.cells.back();
            if (firstType) {
                cell.stateFlags = integer(pair);
            } else if (pair.code == 92) {
                cell.hasLinkedData = integer(pair) != 0;
            } else if (pair.code == 340) {
                cell.dataLink = parseHandle(pair.value).value_or(0);
            }
        } else if (run.name == "CELLCONTENT" && !layout.cells.empty() &&
                   !layout.cells.back().contents.empty()) {
            Content& content = layout.cells.back().contents.back();
            if (firstType) {
                content.type = integer(pair);
            } else if (pair.code == 340) {
                content.handle = parseHandle(pair.value).value_or(0);
            } else if (pair.code == 300 && value == "VALUE") {
                // The value block is read from the same reader through its 304 pair, so this loop
                // resumes after the block.
                content.value = readTableCellValue(reader, fileName(), pair.line);
            }
        } else if (run.name == "TABLEROW" && pair.code == 40) {
            // Heights and widths are taken in the order their runs appear.
            layout.rowHeights.push_back(real(pair));
        } else if (run.name == "TABLECOLUMN" && pair.code == 40) {
            layout.columnWidths.push_back(real(pair));
        }
    }
    if (!runs.empty()) {
        fail(runs.back().line, std::string(runs.back().name) + "_BEGIN is not closed");
    }
    // Values are taken four at a time as top, left, bottom, right; a shorter tail is dropped. For
    // example, 10 values give 2 merges, and mergeCount itself is not checked against them.
    for (std::size_t i = 0; i + 3 < mergeValues.size(); i += 4) {
        layout.merges.push_back(
            {mergeValues[i], mergeValues[i + 1], mergeValues[i + 2], mergeValues[i + 3]});
    }
    // Multiplied as size_t, so 3 rows and 4 columns expect 12 cells; 0 rows expect none.
    const std::size_t expected =
        static_cast<std::size_t>(layout.rows) * static_cast<std::size_t>(layout.columns);
    if (layout.cells.size() != expected) {
        fail(firstLine(), std::to_string(layout.cells.size()) + " cells for " +
                              std::to_string(layout.rows) + " rows and " +
                              std::to_string(layout.columns) + " columns");
    }
    return layout;
}

} // namespace drawing
