// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "grid/cellpos.h"
#include "grid/stringgrid.h"

#include <cstdint>
#include <optional>
#include <string>

// Cell navigation, selection and status of the main grid: the rules behind its key, mouse and
// header handlers, apart from the handlers' logging and bookkeeping.
namespace edit {

// True when some cell of column col from row 1 down holds an object id; false for a grid of
// fewer than 2 rows. The scan starts at row 1 whatever the fixed rows are: a text in a row
// frozen as a header still counts.
[[nodiscard]] bool ColumnHasObject(const grid::StringGrid& grid, std::int32_t col);

// The direction Enter moves the current cell in.
enum class EnterDirection {
    None,  // neither option ticked: Enter moves nothing
    Right, // "Enter:[→]": along the row, then to the start of the next row
    Down,  // "Enter:[↓]": down the column, then to the top of the next column
};

// Enter: moves the current cell forwards, wrapping from the bottom-right cell to the first
// data cell. Each step is one move of the grid (select-cell and click events, editor closed);
// a wrap to the next row moves the row first, then the column.
void MoveForward(grid::StringGrid& grid, EnterDirection direction);
// Shift+Enter: the same backwards, wrapping from the first data cell to the bottom-right cell.
void MoveBackward(grid::StringGrid& grid, EnterDirection direction);

// The selection a click on fixed cell (col, row) asks for: the corner (0, 0) all data cells,
// a row header (0, r) the data cells of row r, a column header (c, 0) column c from the first
// data row down; nullopt for any other fixed cell. Headers are recognised by row 0 and column 0
// alone, so with frozen columns the row-0 cell of a frozen column selects that column.
[[nodiscard]] std::optional<grid::CellRect> HeaderSelection(const grid::StringGrid& grid,
                                                            std::int32_t col, std::int32_t row);

// The selection of a mouse drag from data cell `start` to the pointer cell: anchored at the
// start cell, with its other corner kept out of the fixed columns and rows (a drag over the
// headers stops at the first data column and row). Not ordered: the drag may run up or left.
[[nodiscard]] grid::CellRect DragSelection(const grid::StringGrid& grid, grid::CellPos start,
                                           grid::CellPos pointer);

// The keys that move the current cell in the grid (with the editor closed, and from the
// editor where it hands them on).
enum class NavigationKey { Up, Down, Left, Right, PageUp, PageDown, Home, End, Tab, Backtab };

// Where a navigation key takes the current cell.
struct KeyMove {
    grid::CellPos target;
    // Shift held: the selection grows to the target, the anchor stays.
    bool extend = false;
    // Page Up/Down: the rows the view scrolls by as well (negative upwards); 0 otherwise.
    int scrollRows = 0;
    friend bool operator==(const KeyMove&, const KeyMove&) = default;
};

// The move for a key: arrows by one cell, Page Up/Down by `pageRows`, Home/End to the first or
// last data column (with Ctrl also the first or last data row), Tab forwards and Shift+Tab or
// Backtab backwards along the row, wrapping to the next or previous row, stopping at the
// grid's ends. Shift extends the selection, except with Tab. The target is kept inside the
// data cells.
[[nodiscard]] KeyMove NavigationMove(const grid::StringGrid& grid, NavigationKey key, bool shift,
                                     bool ctrl, int pageRows);

// `rect` ordered and clipped to the data cells of the grid.
[[nodiscard]] grid::CellRect ClipToDataCells(const grid::StringGrid& grid, grid::CellRect rect);

// The status text of a cell's object id: " ID = " and the id in upper-case hexadecimal with at
// least 8 digits (the 64 bits as unsigned); empty for no object (0).
[[nodiscard]] std::u16string IdStatusText(std::int64_t id);

} // namespace edit
