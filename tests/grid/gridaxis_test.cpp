// SPDX-License-Identifier: Apache-2.0

// The layout of a grid along one axis: what shows, where, and how it scrolls.

#include "grid/gridaxis.h"

#include <gtest/gtest.h>

namespace grid {
namespace {

// Five columns of widths 10, 20, 30, 40, 50 (each followed by a 1-pixel line), one fixed.
GridAxis axis(int first, int fixed = 1) {
    return GridAxis(5, fixed, first, [](int i) { return 10 * (i + 1); });
}

TEST(GridAxisTest, VisibleSpansKeepTheFixedOnesAndScrollTheRest) {
    EXPECT_EQ(
        axis(1).Visible(1000),
        (std::vector<AxisSpan>{{0, 0, 10}, {1, 11, 20}, {2, 32, 30}, {3, 63, 40}, {4, 104, 50}}));
    EXPECT_EQ(axis(3).Visible(1000), (std::vector<AxisSpan>{{0, 0, 10}, {3, 11, 40}, {4, 52, 50}}));
    // One that starts inside the extent shows, even cut off; the next does not.
    EXPECT_EQ(axis(1).Visible(32), (std::vector<AxisSpan>{{0, 0, 10}, {1, 11, 20}}));
    EXPECT_EQ(axis(1, 0).FixedExtent(), 0);
    EXPECT_EQ(axis(1, 2).FixedExtent(), 32);
}

TEST(GridAxisTest, ScrollLimitsPagesAndTheFirstShowing) {
    // 100 pixels: 11 fixed, 89 left; the last two (41 + 51 = 92) do not fit together.
    EXPECT_EQ(axis(1).MaxFirst(100), 4);
    EXPECT_EQ(axis(1).MaxFirst(1000), 1);
    EXPECT_EQ(axis(1).PageCount(100), 2); // 21 + 31 fit in 89, 41 more does not
    EXPECT_EQ(axis(4).PageCount(30), 1);  // nothing whole: still a page of one
    const struct {
        int first, index, extent, expected;
    } cases[] = {
        {1, 2, 1000, 1},                 // already in view
        {3, 1, 100, 1},                  // before the first shown: it becomes the first
        {1, 4, 100, 4},                  // after: as few moves as bring it in
        {1, 3, 100, 2},  {2, 0, 100, 2}, // a fixed one never scrolls
    };
    for (const auto& c : cases) {
        EXPECT_EQ(axis(c.first).FirstShowing(c.index, c.extent), c.expected)
            << "first " << c.first << " index " << c.index;
    }
}

TEST(GridAxisTest, HitsAndBorders) {
    const GridAxis a = axis(1);
    EXPECT_EQ(a.IndexAt(0, 1000), 0);
    EXPECT_EQ(a.IndexAt(10, 1000), 0); // the line belongs to the one before it
    EXPECT_EQ(a.IndexAt(11, 1000), 1);
    EXPECT_EQ(a.IndexAt(500, 1000), -1);
    ASSERT_TRUE(a.BorderAt(33, 1000, 3));
    EXPECT_EQ(a.BorderAt(33, 1000, 3)->index, 1);
    EXPECT_FALSE(a.BorderAt(20, 1000, 3));
}

} // namespace
} // namespace grid
