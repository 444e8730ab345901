// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "edit/clipboardtext.h"
#include "grid/cellpos.h"
#include "grid/stringgrid.h"

#include <string_view>

// Edits of a whole block of cells. Only cell texts change; object ids stay. Each repaints the
// grid once.
namespace edit {

// Writes `rows` into the grid at the selection's top-left cell and repeats the block downwards
// as often as the selection's height allows, line by line, so that a last, partial copy gets
// the lines that still fit: field j of line i goes to column left + j of rows top + i,
// top + i + N, top + i + 2N ... up to the selection's bottom (N = the number of lines). The
// first copy is written in full, also where it reaches past the selection; the block is never
// repeated to the right. A row without fields leaves its grid row as it is. Values that would
// land right of the last column or below the last row are dropped: the grid never grows.
// `selection` must be ordered and inside the grid.
void PasteBlock(grid::StringGrid& grid, const TextBlock& rows, grid::CellRect selection);

// Empties the texts of the cells of `rect` (ordered, inside the grid).
void ClearCells(grid::StringGrid& grid, grid::CellRect rect);

// Applies zenHanUtil::ReplaceAll(search, replacement) to every cell of `rect` (ordered, inside
// the grid), row by row, and writes every cell back, changed or not.
void ReplaceInCells(grid::StringGrid& grid, grid::CellRect rect, std::u16string_view search,
                    std::u16string_view replacement);

} // namespace edit
