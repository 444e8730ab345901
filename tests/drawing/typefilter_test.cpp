// SPDX-License-Identifier: Apache-2.0

#include "drawing/typefilter.h"

#include <gtest/gtest.h>
#include <tuple>

namespace drawing {
namespace {

// Each pattern must match the whole type name: "*LINE" rejects "LINES". * takes any run, including
// an empty one, ? takes exactly one character, and case is ignored ("TEXT" matches "text"). An
// empty pattern matches only the empty name.
TEST(TypeFilter, MatchesCommaSeparatedWildcards) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"TEXT", "text", true},
        {"*LINE", "LWPOLYLINE", true},
        {"*LINE", "LINES", false},
        {"?EXT", "TEXT", true},
        {"?EXT", "EXT", false},
        {"T*T", "TEXT", true},
        {"*", "", true},
        {"", "", true},
        {"", "A", false},
        {"**A", "BA", true},
        {"A*B*C", "AXBYC", true},
        {"A*B*C", "AXBYCB", false},
        {"*LINE*", "MLINESTYLE", true},
    };
    for (const auto& [pattern, text, expected] : cases) {
        EXPECT_EQ(wildcardMatch(pattern, text), expected) << pattern << " ~ " << text;
    }

    // Spaces around each comma-separated pattern are trimmed, and each pattern keeps its case as
    // written ("*line").
    const TypeFilter filter(" TEXT , *line");
    EXPECT_EQ(filter.patterns(), (std::vector<std::string>{"TEXT", "*line"}));
    for (const char* type : {"TEXT", "LINE", "LWPOLYLINE", "POLYLINE", "XLINE", "MLINE"}) {
        EXPECT_TRUE(filter.matches(type)) << type;
    }
    for (const char* type : {"MTEXT", "CIRCLE", "INSERT", "SPLINE2"}) {
        EXPECT_FALSE(filter.matches(type)) << type;
    }
    // A list holding no pattern, whether empty or only blanks and commas, matches nothing rather
    // than everything.
    EXPECT_FALSE(TypeFilter("").matches("TEXT"));
    EXPECT_FALSE(TypeFilter(" , ").matches("TEXT"));
}

} // namespace
} // namespace drawing
