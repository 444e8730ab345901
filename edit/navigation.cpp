// SPDX-License-Identifier: Apache-2.0

#include "edit/navigation.h"

#include <algorithm>
#include <cstdio>

namespace edit {

bool ColumnHasObject(const grid::StringGrid& grid, std::int32_t col) {
    // With fewer than 2 rows there is no row 1, so no Objects call is made.
    if (grid.RowCount() < 2) {
        return false;
    }
    for (std::int32_t r = 1; r < grid.RowCount(); ++r) {
        if (grid.Objects(col, r) != 0) {
            return true;
        }
    }
    return false;
}

void MoveForward(grid::StringGrid& grid, EnterDirection direction) {
    const std::int32_t lastCol = grid.ColCount() - 1;
    const std::int32_t lastRow = grid.RowCount() - 1;
    switch (direction) {
    case EnterDirection::None:
        return;
    case EnterDirection::Right:
        if (grid.Col() < lastCol) {
            grid.SetCol(grid.Col() + 1);
        } else if (grid.Row() < lastRow) {
            grid.SetRow(grid.Row() + 1);
            grid.SetCol(grid.FixedCols());
        } else {
            // From the bottom-right cell, the current cell wraps to (FixedCols, FixedRows).
            grid.SetRow(grid.FixedRows());
            grid.SetCol(grid.FixedCols());
        }
        return;
    case EnterDirection::Down:
        if (grid.Row() < lastRow) {
            grid.SetRow(grid.Row() + 1);
        } else if (grid.Col() < lastCol) {
            grid.SetRow(grid.FixedRows());
            grid.SetCol(grid.Col() + 1);
        } else {
            grid.SetRow(grid.FixedRows());
            grid.SetCol(grid.FixedCols());
        }
        return;
    }
}

void MoveBackward(grid::StringGrid& grid, EnterDirection direction) {
    const std::int32_t lastCol = grid.ColCount() - 1;
    const std::int32_t lastRow = grid.RowCount() - 1;
    switch (direction) {
    case EnterDirection::None:
        return;
    case EnterDirection::Right:
        if (grid.Col() > grid.FixedCols()) {
            grid.SetCol(grid.Col() - 1);
        } else if (grid.Row() > grid.FixedRows()) {
            grid.SetRow(grid.Row() - 1);
            grid.SetCol(lastCol);
        } else {
            grid.SetRow(lastRow);
            grid.SetCol(lastCol);
        }
        return;
    case EnterDirection::Down:
        if (grid.Row() > grid.FixedRows()) {
            grid.SetRow(grid.Row() - 1);
        } else if (grid.Col() > grid.FixedCols()) {
            grid.SetCol(grid.Col() - 1);
            grid.SetRow(lastRow);
        } else {
            grid.SetRow(lastRow);
            grid.SetCol(lastCol);
        }
        return;
    }
}

std::optional<grid::CellRect> HeaderSelection(const grid::StringGrid& grid, std::int32_t col,
                                              std::int32_t row) {
    const std::int32_t lastCol = grid.ColCount() - 1;
    const std::int32_t lastRow = grid.RowCount() - 1;
    if (col == 0 && row == 0) {
        return grid::CellRect{grid.FixedCols(), grid.FixedRows(), lastCol, lastRow};
    }
    if (col == 0) {
        return grid::CellRect{grid.FixedCols(), row, lastCol, row};
    }
    // With 2 fixed columns, a click on (1, 0) lands here and gives {1, FixedRows, 1, lastRow}.
    if (row == 0) {
        return grid::CellRect{col, grid.FixedRows(), col, lastRow};
    }
    return std::nullopt;
}

grid::CellRect DragSelection(const grid::StringGrid& grid, grid::CellPos start,
                             grid::CellPos pointer) {
    grid::CellRect rect{start.col, start.row, pointer.col, pointer.row};
    // Clamping right and bottom stops a drag over the headers at the first data column and row.
    // For example, pointer (0, 3) with 1 fixed column gives right 1. Top is taken from start
    // unchanged.
    rect.left = std::max(rect.left, grid.FixedCols());
    rect.right = std::max(rect.right, grid.FixedCols());
    rect.bottom = std::max(rect.bottom, grid.FixedRows());
    return rect;
}

grid::CellRect ClipToDataCells(const grid::StringGrid& grid, grid::CellRect rect) {
    // Ordering first makes each clamp bound the correct corner. In a grid of 4 columns with 1
    // fixed, {5, 4, -1, 2} becomes {-1, 2, 5, 4}, so its columns end up as 1 to 3.
    const grid::CellRect o = rect.ordered();
    const auto col = [&](std::int32_t c) {
        return std::clamp(c, grid.FixedCols(), grid.ColCount() - 1);
    };
    const auto row = [&](std::int32_t r) {
        return std::clamp(r, grid.FixedRows(), grid.RowCount() - 1);
    };
    return {col(o.left), row(o.top), col(o.right), row(o.bottom)};
}

std::u16string IdStatusText(std::int64_t id) {
    if (id == 0) {
        return {};
    }
    // Passing through uint64_t makes a negative id print as 16 digits, so -1 gives
    // FFFFFFFFFFFFFFFF and 255 gives 000000FF. 24 chars hold the 16 digits and the terminator.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%08llX",
                  static_cast<unsigned long long>(static_cast<std::uint64_t>(id)));
    std::u16string text = u" ID = ";
    for (const char* p = digits; *p != '\0'; ++p) {
        text.push_back(static_cast<char16_t>(*p));
    }
    return text;
}

KeyMove NavigationMove(const grid::StringGrid& grid, NavigationKey key, bool shift, bool ctrl,
                       int pageRows) {
    const int firstCol = grid.FixedCols();
    const int firstRow = grid.FixedRows();
    const int lastCol = grid.ColCount() - 1;
    const int lastRow = grid.RowCount() - 1;
    int c = grid.Col();
    int r = grid.Row();
    KeyMove move;
    move.extend = shift;
    // At the grid's ends Tab leaves c and r as they are, so unlike MoveForward it never wraps from
    // the last cell to the first.
    const auto tab = [&](bool backwards) {
        move.extend = false;
        if (backwards) {
            if (c > firstCol) {
                --c;
            } else if (r > firstRow) {
                --r;
                c = lastCol;
            }
        } else if (c < lastCol) {
            ++c;
        } else if (r < lastRow) {
            ++r;
            c = firstCol;
        }
    };
    switch (key) {
    case NavigationKey::Up:
        --r;
        break;
    case NavigationKey::Down:
        ++r;
        break;
    case NavigationKey::Left:
        --c;
        break;
    case NavigationKey::Right:
        ++c;
        break;
    case NavigationKey::PageUp:
        // The target moves by the same rows as the view, but the clamp below may shorten it. For
        // example, row 3 with pageRows 10 and first data row 1 gives target row 1 while scrollRows
        // stays -10.
        move.scrollRows = -pageRows;
        r += move.scrollRows;
        break;
    case NavigationKey::PageDown:
        move.scrollRows = pageRows;
        r += move.scrollRows;
        break;
    case NavigationKey::Home:
        c = firstCol;
        if (ctrl) {
            r = firstRow;
        }
        break;
    case NavigationKey::End:
        c = lastCol;
        if (ctrl) {
            r = lastRow;
        }
        break;
    case NavigationKey::Tab:
        tab(shift);
        break;
    case NavigationKey::Backtab:
        tab(true);
        break;
    }
    // This single clamp covers every key: an arrow or page past an edge leaves the target on the
    // nearest data cell.
    move.target = {std::clamp(c, firstCol, lastCol), std::clamp(r, firstRow, lastRow)};
    return move;
}

} // namespace edit
