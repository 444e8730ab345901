#include "table/tablemodel.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace table {
namespace {

struct LookupCase {
    std::vector<double> bounds;
    double value;
    std::int32_t expected;
};

TEST(TableModelTest, FindColByXUsesStrictIntervals) {
    const LookupCase cases[] = {
        {{0, 10, 20}, 5, 0},   {{0, 10, 20}, 15, 1},
        {{0, 10, 20}, 10, -1}, {{0, 10, 20}, 0, -1},
        {{0, 10, 20}, 20, -1}, {{0, 10, 20}, -3, -1},
        {{0, 10, 20}, 25, -1}, {{7}, 7.5, -1},
        {{}, 1, -1},           {{0, 10, 20}, std::numeric_limits<double>::quiet_NaN(), -1},
    };
    for (const auto& c : cases) {
        TableModel model;
        model.TateAry = c.bounds;
        EXPECT_EQ(model.FindColByX(c.value), c.expected) << "x = " << c.value;
    }
}

TEST(TableModelTest, FindRowByYUsesDescendingStrictIntervals) {
    const LookupCase cases[] = {
        {{100, 90, 80}, 95, 0},   {{100, 90, 80}, 85, 1},  {{100, 90, 80}, 90, -1},
        {{100, 90, 80}, 100, -1}, {{100, 90, 80}, 79, -1}, {{100, 90, 80}, 101, -1},
        {{100}, 95, -1},
    };
    for (const auto& c : cases) {
        TableModel model;
        model.YokoAry = c.bounds;
        EXPECT_EQ(model.FindRowByY(c.value), c.expected) << "y = " << c.value;
    }
}

TEST(TableModelTest, FindTextByObjIdGivesLowestIndex) {
    TableModel model;
    EXPECT_EQ(model.FindTextByObjId(0x1A), -1);
    model.TextAry = {{{}, 0, u"a", 0x10}, {{}, 0, u"b", 0x1A}, {{}, 0, u"c", 0x1A}};
    EXPECT_EQ(model.FindTextByObjId(0x1A), 1);
    EXPECT_EQ(model.FindTextByObjId(0x10), 0);
    EXPECT_EQ(model.FindTextByObjId(0x99), -1);
}

} // namespace
} // namespace table
