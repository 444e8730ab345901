// SPDX-License-Identifier: Apache-2.0

#include "drawing/display/gridindex.h"

#include <gtest/gtest.h>
#include <random>

namespace drawing::display {
namespace {

// The index finds exactly what a look at every box finds, once each and in order: small and
// large boxes, points, boxes sharing cells, areas inside, around and beside the extents.
TEST(GridIndex, FindsWhatAScanOfEveryBoxFinds) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0.0, 1000.0);
    std::exponential_distribution<double> size(0.05);
    std::vector<Box> boxes;
    for (int i = 0; i < 3000; ++i) {
        const Point p{at(random), at(random)};
        const double w = i % 10 == 0 ? 0.0 : size(random) * (i % 97 == 0 ? 40 : 1);
        boxes.push_back(Box::spanning(p, {p.x + w, p.y + size(random)}));
    }
    GridIndex index;
    index.build(boxes);
    for (int q = 0; q < 300; ++q) {
        const Point p{at(random) * 1.2 - 100, at(random) * 1.2 - 100};
        const Box area = Box::spanning(p, {p.x + size(random) * 5, p.y + size(random) * 5});
        std::vector<std::uint32_t> expected;
        for (std::uint32_t i = 0; i < boxes.size(); ++i) {
            if (area.meets(boxes[i])) {
                expected.push_back(i);
            }
        }
        ASSERT_EQ(index.meeting(area), expected) << area;
    }
    // An area holding everything takes every box without looking at cells.
    EXPECT_EQ(index.meeting(Box::spanning({-1, -1}, {5000, 5000})).size(), boxes.size());
    EXPECT_TRUE(GridIndex().meeting(Box::spanning({0, 0}, {1, 1})).empty());
}

} // namespace
} // namespace drawing::display
