// SPDX-License-Identifier: Apache-2.0

#include "table/tablemodel.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace table {
namespace {

// One look-up case: the boundary list, the probe value, and the expected interval index, or -1 for
// none.
struct LookupCase {
    std::vector<double> bounds;
    double value;
    std::int32_t expected;
};

TEST(TableModelTest, FindColByXUsesStrictIntervals) {
    // Index k means b[k] < x < b[k+1]. A value equal to a boundary or outside the first and last
    // one gives -1, as do a single or empty list and NaN, for which every comparison is false.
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
    // For the descending YokoAry, index k means b[k] > y > b[k+1], so 95, between 100 and 90, is
    // 0.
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

// The interval look-ups halve their range without branches; on random boundaries (none, one,
// a few, many) and values on, between and outside them they give what a plain scan gives.
TEST(TableModelTest, IntervalLookUpsAgreeWithAScan) {
    std::mt19937 rng(5);
    // The reference takes the first k whose open interval holds v, with before giving the
    // direction.
    auto scan = [](const std::vector<double>& b, double v, auto before) {
        for (std::size_t k = 0; k + 1 < b.size(); ++k) {
            if (before(b[k], v) && before(v, b[k + 1])) {
                return static_cast<std::int32_t>(k);
            }
        }
        return std::int32_t{-1};
    };
    for (int round = 0; round < 2000; ++round) {
        std::vector<double> ascending;
        // Half the rounds use 0..4 boundaries to reach the small edge sizes; the rest use up to
        // 299.
        const std::size_t count = rng() % 2 == 0 ? rng() % 5 : rng() % 300;
        double at = static_cast<double>(rng() % 100) - 50;
        for (std::size_t i = 0; i < count; ++i) {
            ascending.push_back(at);
            // Steps of 1 to 10 keep the boundaries strictly increasing, so no interval is empty
            // and at most one can hold v.
            at += 1 + rng() % 10;
        }
        const std::vector<double> descending(ascending.rbegin(), ascending.rend());
        for (int probe = 0; probe < 20; ++probe) {
            // Whole numbers hit boundaries now and then; halves fall between them.
            const double v = static_cast<double>(static_cast<int>(rng() % 4000) - 1000) / 2;
            ASSERT_EQ(FindAscendingInterval(ascending, v), scan(ascending, v, std::less<double>{}))
                << v;
            ASSERT_EQ(FindDescendingInterval(descending, v),
                      scan(descending, v, std::greater<double>{}))
                << v;
        }
    }
}

// With repeated ids the first match in TextAry wins, and an empty list or an unknown id gives -1.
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
