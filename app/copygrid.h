// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "grid/stringgrid.h"

namespace app {

// Makes target a copy of source's cells: the row and column counts, and every cell's string
// and object slot. Fixed rows and columns, widths, heights and the selection are not copied.
// The target repaints once.
void CopyGrid(const grid::StringGrid& source, grid::StringGrid& target);

} // namespace app
