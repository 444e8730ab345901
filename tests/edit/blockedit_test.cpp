// SPDX-License-Identifier: Apache-2.0

#include "edit/blockedit.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace edit {
namespace {

// A grid of `cols` x `rows` (one fixed row and column) with "." in every data cell and an
// object id in each.
grid::StringGrid makeGrid(int cols, int rows) {
    // Row 0 and column 0 stay empty as headers. Data cell (c, r) gets object id 100·r + c, so (3,
    // 4) holds 403.
    grid::StringGrid g;
    g.SetColCount(cols);
    g.SetRowCount(rows);
    for (int r = 1; r < rows; ++r) {
        for (int c = 1; c < cols; ++c) {
            g.SetCells(c, r, u".");
            g.SetObjects(c, r, 100 * r + c);
        }
    }
    return g;
}

// The data cells, one string per row, cells joined by '|'.
std::vector<std::u16string> picture(const grid::StringGrid& g) {
    std::vector<std::u16string> rows;
    // Starts at row 1 and column 1 so the header row and column never appear in the picture.
    for (int r = 1; r < g.RowCount(); ++r) {
        std::u16string row;
        for (int c = 1; c < g.ColCount(); ++c) {
            row += (c > 1 ? u"|" : u"") + g.Cells(c, r);
        }
        rows.push_back(row);
    }
    return rows;
}

using Picture = std::vector<std::u16string>;

// The selection is given as left column, top row, right column, bottom row: {1, 1, 1, 5} is column
// 1, rows 1 to 5.
struct PasteCase {
    const char* name;
    TextBlock rows;
    grid::CellRect selection;
    Picture expected; // of a 4 x 7 grid: data columns 1..3, rows 1..6
};

// A block shorter than the selection repeats down it, and the last copy is cut: three lines into
// five rows give a, b, c, a, b. A block that runs past the grid is clipped: at (2, 6) only a and b
// fit. An empty line {} leaves its row as it was, while {"", ""} empties two cells.
const PasteCase kPasteCases[] = {
    {"twoLinesIntoFiveRows",
     {{u"a"}, {u"b"}},
     {1, 1, 1, 5},
     {u"a|.|.", u"b|.|.", u"a|.|.", u"b|.|.", u"a|.|.", u".|.|."}},
    {"threeByThreeIntoOneCell",
     {{u"a", u"b", u"c"}, {u"d", u"e", u"f"}, {u"g", u"h", u"i"}},
     {1, 2, 1, 2},
     {u".|.|.", u"a|b|c", u"d|e|f", u"g|h|i", u".|.|.", u".|.|."}},
    {"narrowerNotRepeatedRight",
     {{u"a"}},
     {1, 1, 3, 2},
     {u"a|.|.", u"a|.|.", u".|.|.", u".|.|.", u".|.|.", u".|.|."}},
    {"clippedAtTheLastColumnAndRow",
     {{u"a", u"b", u"c"}, {u"d", u"e", u"f"}},
     {2, 6, 2, 6},
     {u".|.|.", u".|.|.", u".|.|.", u".|.|.", u".|.|.", u".|a|b"}},
    {"emptyLineLeavesItsRowAndSingleTabEmptiesTwo",
     {{u"a", u"b"}, {}, {u"", u""}},
     {1, 1, 1, 6},
     {u"a|b|.", u".|.|.", u"||.", u"a|b|.", u".|.|.", u"||."}},
    {"partialLastCopy",
     {{u"a"}, {u"b"}, {u"c"}},
     {3, 1, 3, 5},
     {u".|.|a", u".|.|b", u".|.|c", u".|.|a", u".|.|b", u".|.|."}},
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << c.name;
}

class PasteBlockTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteBlockTest, PlacesAndRepeatsTheBlock) {
    const PasteCase& c = GetParam();
    grid::StringGrid g = makeGrid(4, 7);
    PasteBlock(g, c.rows, c.selection);
    EXPECT_EQ(picture(g), c.expected);
    // Pasting never grows the grid: anything beyond the last row or column is dropped.
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.ColCount(), 4);
    // Object ids stay put; only cell texts are written.
    EXPECT_EQ(g.Objects(1, 1), 101); // texts only
}

// Each case name becomes the test name, so every name has to be a unique, valid identifier.
INSTANTIATE_TEST_SUITE_P(Cases, PasteBlockTest, ::testing::ValuesIn(kPasteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BlockEditTest, ClearKeepsObjectsAndRepaintsOnce) {
    grid::StringGrid g = makeGrid(4, 5);
    int repaints = 0;
    // Counts repaint requests, so the test can show that clearing a whole rectangle asks for one
    // repaint, not one per cell.
    g.OnInvalidate = [&] { ++repaints; };
    // Covers columns 2 to 3 and rows 2 to 4, so row 1 and column 1 keep their dots.
    ClearCells(g, {2, 2, 3, 4});
    EXPECT_EQ(picture(g), (Picture{u".|.|.", u".||", u".||", u".||"}));
    EXPECT_EQ(g.Objects(3, 4), 403);
    EXPECT_EQ(repaints, 1);
}

TEST(BlockEditTest, ReplaceInCellsScansEachCellOnceExactly) {
    struct Case {
        std::u16string text, search, replacement, result;
    };
    // Scanning resumes after each replacement: in "aabb", the "ab" that forms once the first "ab"
    // is removed is left alone. An empty search string changes nothing.
    const Case cases[] = {
        {u"abcabc", u"bc", u"X", u"aXaX"},
        {u"aabb", u"ab", u"", u"ab"}, // the output is not scanned again
        {u"aA", u"A", u"x", u"ax"},   // case-sensitive
        {u"xyz", u"q", u"r", u"xyz"},
        {u"abc", u"", u"r", u"abc"},
    };
    for (const Case& c : cases) {
        grid::StringGrid g = makeGrid(3, 3);
        g.SetCells(1, 1, c.text);
        g.SetCells(2, 2, c.text);
        // The rectangle is column 1, rows 1 to 2, so cell (2, 2) lies outside it and must keep its
        // text.
        ReplaceInCells(g, {1, 1, 1, 2}, c.search, c.replacement);
        EXPECT_EQ(g.Cells(1, 1), c.result);
        EXPECT_EQ(g.Cells(2, 2), c.text); // outside the rectangle
    }
}

} // namespace
} // namespace edit
