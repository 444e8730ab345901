// SPDX-License-Identifier: Apache-2.0

#include "drawing/textplacement.h"

#include <gtest/gtest.h>

namespace drawing {
namespace {

// Each width is in text heights, summed per character: "ABC" is 3 × 0.7 = 2.1 and "部品" is 2 × 1.0,
// so a wide character counts 1.0 and a half-width kana 0.7. The combining accent and the %%u codes
// add nothing, "%%d30" counts as three narrow characters, and "%%1234" as two.
TEST(TextPlacement, EstimatesWidthsWithoutAFont) {
    const std::pair<std::u16string, double> cases[] = {
        {u"", 0.0},           {u"ABC", 2.1},   {u"部品", 2.0},    {u"ｶﾅ", 1.4},
        {u"e\u0301", 0.7},    {u"%%d30", 2.1}, {u"%%uA%%u", 0.7}, {u"%%1234", 1.4},
        {u"\U0001F600", 1.0}, // one wide character, two code units
    };
    for (const auto& [text, width] : cases) {
        // The message narrows each UTF-16 code unit to a char, so it reads properly only for ASCII
        // texts.
        EXPECT_NEAR(estimatedTextWidth(text), width, 1e-9) << std::string(text.begin(), text.end());
    }
}

// Builds a placement with height 2 and an alignment point always present. A missing insertion is
// stored as the origin with hasInsertion false, so the code under test must look at the flag, not
// the point.
TextView::Placement placed(int horizontal, int vertical, std::optional<Point3> insertion,
                           Point3 alignment, double rotation = 0.0) {
    TextView::Placement p;
    p.insertion = insertion.value_or(Point3{});
    p.hasInsertion = insertion.has_value();
    p.alignment = alignment;
    p.hasAlignment = true;
    p.horizontal = horizontal;
    p.vertical = vertical;
    // With height 2, "ABC" is 2.1 × 2 = 4.2 units wide. For example, "right, beyond any width"
    // expects 100 − 4.2 = 95.8, and middle centre expects 100 − 2.1 = 97.9 and 50 − 1 = 49.
    p.height = 2.0;
    p.rotation = rotation;
    return p;
}

// Group 10 stands as stored wherever a font could have put it; where it could not (or is
// missing) the point comes from group 11 and the estimated width (2.1 heights for "ABC").
TEST(TextPlacement, ReportsGroup10UnlessGroup11SaysItMeansNothing) {
    const Point3 at{100, 50, 0};
    const struct {
        const char* name;
        TextView::Placement placement;
        Point3 expected;
    } cases[] = {
        {"left: group 10 whatever group 11 says", placed(0, 0, Point3{3, 4, 0}, at), {3, 4, 0}},
        {"right, as a CAD stores it", placed(2, 0, Point3{96.1, 50, 0}, at), {96.1, 50, 0}},
        {"right, both points the same", placed(2, 0, at, at), at},
        {"top left, a bit off", placed(0, 3, Point3{100.5, 48.5, 0}, at), {100.5, 48.5, 0}},
        {"top left, far off", placed(0, 3, Point3{100, -370, 0}, at), {100, 48, 0}},
        {"top left, right of its point", placed(0, 3, Point3{103, 48, 0}, at), {100, 48, 0}},
        {"right, beyond any width", placed(2, 0, Point3{80, 50, 0}, at), {95.8, 50, 0}},
        {"middle centre, no group 10", placed(1, 2, std::nullopt, at), {97.9, 49, 0}},
        {"bottom left, far off", placed(0, 1, Point3{0, 0, 0}, at), {100, 50.6, 0}},
        {"fit, far off", placed(5, 0, Point3{0, 0, 0}, at), {95.8, 50, 0}},
        {"right, turned a quarter, far off",
         placed(2, 0, Point3{150, 50, 0}, at, 90.0),
         {100, 45.8, 0}},
    };
    for (const auto& c : cases) {
        // The text comes from a callable, so the function asks for it only when it has to estimate
        // a width.
        const Point3 p = reportedInsertionPoint(c.placement, [] { return u"ABC"; });
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.name;
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.name;
    }
}

} // namespace
} // namespace drawing
