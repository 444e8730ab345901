// SPDX-License-Identifier: Apache-2.0

#include "app/copygrid.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// The source has two fixed rows and a column width of 99, and the target is built with 40 and 22,
// which come back below as its column width and row height: only counts, texts and ids cross over.
TEST(CopyGridTest, CopiesCountsStringsAndObjectsButNotLayout) {
    grid::StringGrid source;
    source.SetRowCount(7);
    source.SetColCount(4);
    source.SetFixedRows(2);
    source.SetColWidths(2, 99);
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 4; ++c) {
            source.SetCells(c, r, std::u16string(1, static_cast<char16_t>(u'a' + r * 4 + c)));
            source.SetObjects(c, r, r * 100 + c);
        }
    }
    grid::StringGrid target(40, 22);
    target.SetCells(4, 4, u"gone");
    int repaints = 0;
    target.OnInvalidate = [&] { ++repaints; };

    CopyGrid(source, target);

    EXPECT_EQ(target.RowCount(), 7);
    EXPECT_EQ(target.ColCount(), 4);
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(target.Cells(c, r), source.Cells(c, r));
            EXPECT_EQ(target.Objects(c, r), source.Objects(c, r));
        }
    }
    // FixedRows stays 1 although the source has 2, so CopyGrid does not copy the fixed-row count.
    EXPECT_EQ(target.FixedRows(), 1);
    EXPECT_EQ(target.ColWidths(2), 40);
    EXPECT_EQ(target.RowHeights(3), 22);
    // The whole copy repaints the target exactly once, not once per cell.
    EXPECT_EQ(repaints, 1);
}

} // namespace
} // namespace app
