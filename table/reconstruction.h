// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "grid/stringgrid.h"
#include "table/tablemodel.h"

#include <functional>
#include <string>

namespace table {

// Width in pixels of a text drawn in the grid's font; the desktop measures it.
using TextWidthFn = std::function<int(const std::u16string&)>;

// Rebuilds the unsorted boundary lists from LineAry: a line whose x extent is below t is a
// column boundary at its start x, otherwise one whose y extent is below t a row boundary at
// its start y; others are ignored. With no lines both lists keep their values.
void ClassifyLines(TableModel& model, double t);

// Sorts TateAry ascending and YokoAry descending, then keeps each value that differs from
// the last kept one by more than t. Lists of fewer than two values are left alone.
void MergeBoundaries(TableModel& model, double t);

// Empties the string and the object slot of every cell of the grid at its current size.
void ClearGrid(grid::StringGrid& grid);

// Sizes the grid from the boundaries, writes header numbers, places every text into the cell
// enclosing its base point (a later text in the same cell wins) and widens columns to fit.
// Returns false, leaving the grid untouched, when there are no texts or fewer than two
// boundaries in either direction.
bool FillGrid(const TableModel& model, grid::StringGrid& grid, const TextWidthFn& textWidth);

} // namespace table
