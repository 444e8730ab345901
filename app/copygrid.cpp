// SPDX-License-Identifier: Apache-2.0

#include "app/copygrid.h"

namespace app {

void CopyGrid(const grid::StringGrid& source, grid::StringGrid& target) {
    target.BeginUpdate();
    // Both counts are set before the loop so that every (c, r) written below exists in the target;
    // cells are addressed column first, then row.
    target.SetRowCount(source.RowCount());
    target.SetColCount(source.ColCount());
    for (int r = 0; r < source.RowCount(); ++r) {
        for (int c = 0; c < source.ColCount(); ++c) {
            target.SetCells(c, r, source.Cells(c, r));
            target.SetObjects(c, r, source.Objects(c, r));
        }
    }
    target.EndUpdate();
}

} // namespace app
