// SPDX-License-Identifier: Apache-2.0

#include "table/reconstruction.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace table {
namespace {

// Builds a line from (x, y0) to (x, y1) at z 0. It is zero wide in x and 100 long by default, so
// ClassifyLines files it under TateAry at its x.
TVnxLine vertical(double x, double y0 = 0, double y1 = 100) {
    return {{x, y0, 0}, {x, y1, 0}};
}

// Mirror of vertical: a line at height y, zero tall, which ClassifyLines files under YokoAry at
// its y.
TVnxLine horizontal(double y, double x0 = 0, double x1 = 100) {
    return {{x0, y, 0}, {x1, y, 0}};
}

// The base point (x, y) decides the cell FillGrid puts the text in, and id is what it copies into
// that cell's Objects slot.
TVnxText text(double x, double y, std::u16string s, std::int64_t id) {
    return {{x, y, 0}, 0, std::move(s), id};
}

// Every text is 7 pixels per code unit wide.
int sevenPerUnit(const std::u16string& s) {
    // An empty string is 0 pixels wide, so the width tests get u = 10 from the added margin alone.
    return static_cast<int>(s.size()) * 7;
}

TEST(ReconstructionTest, ClassifyAndMergeKeepValuesApartByMoreThanTheTolerance) {
    TableModel model;
    model.LineAry = {vertical(20),
                     vertical(10.05),
                     vertical(10.00),
                     vertical(10.12),
                     horizontal(5),
                     horizontal(15.02),
                     horizontal(15),
                     {{0, 0, 0}, {50, 50, 0}},      // diagonal: ignored
                     {{3, 3, 0}, {3.05, 3.05, 0}}}; // shorter than t both ways: vertical
    // ClassifyLines appends coordinates in line order, without sorting or merging, and the
    // diagonal is in neither list.
    ClassifyLines(model, 0.1);
    EXPECT_EQ(model.TateAry, (std::vector<double>{20, 10.05, 10.00, 10.12, 3}));
    EXPECT_EQ(model.YokoAry, (std::vector<double>{5, 15.02, 15}));
    // The merge compares each value with the last one kept, not the last one seen. After sorting,
    // 10.05 is only 0.05 past the kept 10.00 and is dropped. 10.12 is 0.12 past 10.00 and stays,
    // although it is only 0.07 past 10.05. YokoAry sorts descending, so 15 falls 0.02 behind 15.02
    // and is dropped.
    MergeBoundaries(model, 0.1);
    EXPECT_EQ(model.TateAry, (std::vector<double>{3, 10.00, 10.12, 20}));
    EXPECT_EQ(model.YokoAry, (std::vector<double>{15.02, 5}));
}

TEST(ReconstructionTest, NoLinesKeepsBoundariesAndNonPositiveToleranceClassifiesNothing) {
    TableModel model;
    model.TateAry = {1, 2};
    model.YokoAry = {9, 8};
    // An empty LineAry leaves both lists as they were.
    ClassifyLines(model, 0.1);
    EXPECT_EQ(model.TateAry, (std::vector<double>{1, 2}));

    model.LineAry = {vertical(5), horizontal(5)};
    // Once there are lines the lists are rebuilt: both end empty, although a vertical and a
    // horizontal line are given, because the tolerance is 0.
    ClassifyLines(model, 0.0);
    EXPECT_TRUE(model.TateAry.empty());
    EXPECT_TRUE(model.YokoAry.empty());
}

TEST(ReconstructionTest, FillGridPlacesTextsWithHeadersAndIds) {
    // 3 x 3 table: columns 0..30, rows 30..0.
    TableModel model;
    // Four boundaries per axis give three body cells each way plus a header row and column, so the
    // grid is 4 x 4. Row 0 holds column numbers, column 0 holds row numbers, and the corner stays
    // empty.
    model.TateAry = {0, 10, 20, 30};
    model.YokoAry = {30, 20, 10, 0};
    // Placement uses open intervals: (5, 25) lies inside 0..10 and 30..20, so it goes to column 1,
    // row 1. x = 10 equals a boundary and x = 45 lies past the last one, so those texts are placed
    // nowhere. A later text in an occupied cell overwrites both the string and the id.
    model.TextAry = {text(5, 25, u"a", 0xA1), text(15, 15, u"b", 0xB2),
                     text(10, 5, u"on line", 0xC3), // on a column boundary: shown nowhere
                     text(15, 15, u"later", 0xD4),  // same cell as "b": wins
                     text(45, 5, u"outside", 0xE5)};
    grid::StringGrid grid;
    ASSERT_TRUE(FillGrid(model, grid, sevenPerUnit));
    ASSERT_EQ(grid.RowCount(), 4);
    ASSERT_EQ(grid.ColCount(), 4);
    // Cells and Objects take the column first, then the row.
    EXPECT_EQ(grid.Cells(0, 0), u"");
    EXPECT_EQ(grid.Cells(1, 0), u"1");
    EXPECT_EQ(grid.Cells(3, 0), u"3");
    EXPECT_EQ(grid.Cells(0, 1), u"1");
    EXPECT_EQ(grid.Cells(0, 3), u"3");
    EXPECT_EQ(grid.Cells(1, 1), u"a");
    EXPECT_EQ(grid.Objects(1, 1), 0xA1);
    EXPECT_EQ(grid.Cells(2, 2), u"later");
    EXPECT_EQ(grid.Objects(2, 2), 0xD4);
    // Every other body cell must stay blank with id 0, so no unplaced text leaks into some cell.
    for (int r = 1; r < 4; ++r) {
        for (int c = 1; c < 4; ++c) {
            if ((c == 1 && r == 1) || (c == 2 && r == 2)) {
                continue;
            }
            EXPECT_EQ(grid.Cells(c, r), u"") << c << "," << r;
            EXPECT_EQ(grid.Objects(c, r), 0) << c << "," << r;
        }
    }
    // The model keeps every text, shown or not.
    EXPECT_EQ(model.TextAry.size(), 5u);
}

TEST(ReconstructionTest, FillGridStopsWithoutTextsOrBoundaries) {
    struct Case {
        std::vector<double> tate, yoko;
        bool withText;
    };
    // The cases are: no text; one column boundary; one row boundary. A single boundary bounds no
    // cell, so each case makes FillGrid return false without touching the grid.
    const Case cases[] = {{{0, 10}, {10, 0}, false}, {{0}, {10, 0}, true}, {{0, 10}, {10}, true}};
    for (const auto& c : cases) {
        TableModel model;
        model.TateAry = c.tate;
        model.YokoAry = c.yoko;
        if (c.withText) {
            model.TextAry = {text(5, 5, u"x", 1)};
        }
        grid::StringGrid grid;
        // Marks put into the grid beforehand show that nothing was cleared, resized or re-widthed.
        grid.SetCells(2, 2, u"keep");
        grid.SetColWidths(1, 77);
        EXPECT_FALSE(FillGrid(model, grid, sevenPerUnit));
        EXPECT_EQ(grid.RowCount(), 5);
        EXPECT_EQ(grid.Cells(2, 2), u"keep");
        EXPECT_EQ(grid.ColWidths(1), 77);
    }
}

TEST(ReconstructionTest, ColumnWidthsFollowTheWidestTextAndTheScale) {
    // A 35-pixel text in a 40-wide column: u = 45, width 45 x 1.4 = 62.99.. -> 62.
    {
        TableModel model;
        model.TateAry = {0, 100};
        model.YokoAry = {10, 0};
        model.TextAry = {text(5, 5, u"abcde", 1)};
        grid::StringGrid grid;
        ASSERT_TRUE(FillGrid(model, grid, sevenPerUnit));
        // scale = 100 / 45 > 0: e = round(100 / (100/45)) = 45, 47 >= 40: width stays.
        EXPECT_EQ(grid.ColWidths(1), 62);
    }
    // A text narrower than its column changes nothing; the scale of the last widened column
    // then narrows small columns: s = 0.5, a 10-unit column gets e = 20, width 22 x 1.4 = 30;
    // a 19-unit column gets e = 38, e + 2 = 40 is not below 40 and keeps its width.
    {
        TableModel model;
        // Column 1 is 5 units wide and holds a 0-pixel text (u = 10 -> s = 0.5).
        model.TateAry = {0, 5, 15, 34};
        model.YokoAry = {10, 0};
        model.TextAry = {text(2, 5, u"", 1)};
        grid::StringGrid grid;
        // Setting this column to exactly u = 10 makes the text widen it, because a column is
        // widened when its width is at most u. Widening is also what sets the scale. At 40 the
        // column would be left alone.
        grid.SetColWidths(1, 10);
        // 55 is a width no computation here yields, so finding it afterwards shows the column was
        // not rewritten.
        grid.SetColWidths(3, 55);
        ASSERT_TRUE(FillGrid(model, grid, sevenPerUnit));
        EXPECT_EQ(grid.ColWidths(1), 16); // e = 10: (10 + 2) x 1.4 = 16.8
        EXPECT_EQ(grid.ColWidths(2), 30);
        EXPECT_EQ(grid.ColWidths(3), 55);
        EXPECT_EQ(grid.ColWidths(0), 40); // the header column keeps its width
    }
}

TEST(ReconstructionTest, ScaleRoundsHalvesToEven) {
    // s = 0.5 (u = 10 over 5 units); a 1.25-unit column gives 2.5 -> e = 2, a 1.75-unit
    // column 3.5 -> e = 4.
    TableModel model;
    // Column 2 spans 1.25 units and column 3 spans 1.75. At s = 0.5 these give exact binary
    // halves, so only the rounding rule decides e; std::round would give 3 and 4.
    model.TateAry = {0, 5, 6.25, 8};
    model.YokoAry = {10, 0};
    model.TextAry = {text(2, 5, u"", 1)};
    grid::StringGrid grid;
    grid.SetColWidths(1, 10);
    ASSERT_TRUE(FillGrid(model, grid, sevenPerUnit));
    EXPECT_EQ(grid.ColWidths(2), 5); // (2 + 2) x 1.4 = 5.6
    EXPECT_EQ(grid.ColWidths(3), 8); // (4 + 2) x 1.4 = 8.4
}

// ---------------------------------------------------------------------------------------
// The reconstruction as first written: an exchange sort, and a cell-by-cell search for every
// text. The fast path must give identical results.

void literalMerge(std::vector<double>& a, double t, bool ascending) {
    // Fewer than two values need neither sorting nor merging, and returning here keeps a[0] from
    // being read on an empty list.
    if (a.size() < 2) {
        return;
    }
    const std::size_t n = a.size();
    // Exchange sort: each outer pass brings the smallest remaining value (the largest when
    // descending) to position i, in O(n^2) comparisons.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (ascending ? a[i] > a[j] : a[j] > a[i]) {
                std::swap(a[i], a[j]);
            }
        }
    }
    std::vector<double> kept{a[0]};
    // A value survives only if it lies more than t beyond the last kept value in the sort
    // direction, so duplicates and values exactly t apart are dropped.
    for (std::size_t i = 1; i < n; ++i) {
        if ((ascending ? a[i] - kept.back() : kept.back() - a[i]) > t) {
            kept.push_back(a[i]);
        }
    }
    a = kept;
}

void literalFill(const TableModel& m, grid::StringGrid& g, const TextWidthFn& width) {
    // Same stop as FillGrid: without a text, or with fewer than two boundaries on an axis, the
    // grid is not touched.
    if (m.TextAry.empty() || m.YokoAry.size() < 2 || m.TateAry.size() < 2) {
        return;
    }
    const int rows = static_cast<int>(m.YokoAry.size());
    const int cols = static_cast<int>(m.TateAry.size());
    // The grid is resized first, then every cell is blanked with id 0, so nothing from an earlier
    // fill survives.
    g.SetRowCount(rows);
    g.SetColCount(cols);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            g.SetCells(c, r, {});
            g.SetObjects(c, r, 0);
        }
    }
    for (int r = 1; r < rows; ++r) {
        // Header numbers are ASCII digits, so widening each char to char16_t gives the proper
        // UTF-16 text.
        const auto s = std::to_string(r);
        g.SetCells(0, r, {s.begin(), s.end()});
    }
    for (int c = 1; c < cols; ++c) {
        const auto s = std::to_string(c);
        g.SetCells(c, 0, {s.begin(), s.end()});
    }
    // s stays 0 until a column is widened. Each widening overwrites it, so the column widened last
    // sets the scale for all columns.
    double s = 0;
    for (const auto& t : m.TextAry) {
        const double x = t.base.x;
        const double y = t.base.y;
        bool found = false;
        // Rows and then columns are searched in order, and the first cell whose open intervals
        // contain the point takes the text. After merging, the boundaries are strictly ordered, so
        // at most one cell can match.
        for (int r = 1; r < rows && !found; ++r) {
            for (int c = 1; c < cols && !found; ++c) {
                if (m.YokoAry[r - 1] > y && y > m.YokoAry[r] && m.TateAry[c - 1] < x &&
                    x < m.TateAry[c]) {
                    found = true;
                    g.SetCells(c, r, t.sText);
                    g.SetObjects(c, r, t.objID);
                    // u is the pixel width plus 10. A column at most u wide becomes trunc(u x 1.4)
                    // wide, and its span in drawing units divided by u becomes the scale.
                    const int u = width(t.sText) + 10;
                    if (g.ColWidths(c) <= u) {
                        g.SetColWidths(c, static_cast<int>(std::trunc(u * 1.4)));
                        s = (m.TateAry[c] - m.TateAry[c - 1]) / u;
                    }
                }
            }
        }
    }
    // Each body column's span is turned into e = span / s, rounded to nearest with halves to even
    // in the default rounding mode. Only columns with e + 2 below 40 are rewritten, to trunc((e +
    // 2) x 1.4), and column 0 is never touched.
    if (s > 0) {
        for (int c = 1; c < cols; ++c) {
            const double e = std::nearbyint((m.TateAry[c] - m.TateAry[c - 1]) / s);
            if (e + 2 < 40) {
                g.SetColWidths(c, static_cast<int>(std::trunc((e + 2) * 1.4)));
            }
        }
    }
}

// Both paths share ClassifyLines, so only the merge and the fill are compared. Doubles must match
// exactly, so the fast merge has to keep the very same survivors.
TEST(ReconstructionTest, FastPathMatchesTheLiteralAlgorithmOnRandomTables) {
    // A fixed seed makes every round repeatable, so the round number in a failure message is
    // enough to replay it.
    std::mt19937 rng(20231210);
    for (int round = 0; round < 300; ++round) {
        // The tolerance is 0, 0.05, 0.1 or 0.15. Zero classifies no line, which exercises the
        // empty-boundary stop of both fills.
        const double t = std::uniform_int_distribution<int>(0, 3)(rng) * 0.05;
        // Coordinates on a coarse lattice plus small offsets make exact duplicates, values
        // within the tolerance and texts exactly on boundaries likely.
        auto coord = [&] {
            const double base = std::uniform_int_distribution<int>(0, 12)(rng) * 10.0;
            const int jitter = std::uniform_int_distribution<int>(-3, 3)(rng);
            // Jitter 0 or 3 keeps the lattice value exact, two chances in seven. The other five
            // shift it by -0.12 to 0.08 in steps of 0.04, which falls on both sides of the
            // tolerances.
            return jitter == 0 || jitter == 3 ? base : base + jitter * 0.04;
        };
        TableModel model;
        const int lines = std::uniform_int_distribution<int>(0, 30)(rng);
        for (int i = 0; i < lines; ++i) {
            const double a = coord();
            // Every line spans 0..120 in its own direction, so only its one coordinate varies.
            model.LineAry.push_back(rng() % 2 ? vertical(a, 0, 120) : horizontal(a, 0, 120));
        }
        const int texts = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int i = 0; i < texts; ++i) {
            // One text in four sits on the lattice and may land exactly on a boundary. The rest
            // are shifted 3.3 in x or 2.7 in y, off the lattice.
            const double x = rng() % 4 == 0 ? coord() : coord() + 3.3;
            const double y = rng() % 4 == 0 ? coord() : coord() + 2.7;
            // Lengths 0..11 give u from 10 to 87, on both sides of a 40-wide column. Ids 0..49
            // repeat across texts.
            std::u16string s(static_cast<std::size_t>(rng() % 12), u'x');
            model.TextAry.push_back(text(x, y, s, static_cast<std::int64_t>(rng() % 50)));
        }

        // Each path works on its own copy of the unclassified model.
        TableModel fast = model;
        ClassifyLines(fast, t);
        MergeBoundaries(fast, t);
        TableModel literal = model;
        ClassifyLines(literal, t);
        literalMerge(literal.TateAry, t, true);
        literalMerge(literal.YokoAry, t, false);
        ASSERT_EQ(fast.TateAry, literal.TateAry) << "round " << round;
        ASSERT_EQ(fast.YokoAry, literal.YokoAry) << "round " << round;

        grid::StringGrid fastGrid;
        grid::StringGrid literalGrid;
        // The return value is ignored: when both fills stop early, both grids stay fresh and still
        // compare equal.
        FillGrid(fast, fastGrid, sevenPerUnit);
        literalFill(literal, literalGrid, sevenPerUnit);
        ASSERT_EQ(fastGrid.RowCount(), literalGrid.RowCount());
        ASSERT_EQ(fastGrid.ColCount(), literalGrid.ColCount());
        for (int c = 0; c < fastGrid.ColCount(); ++c) {
            ASSERT_EQ(fastGrid.ColWidths(c), literalGrid.ColWidths(c)) << "round " << round;
            for (int r = 0; r < fastGrid.RowCount(); ++r) {
                ASSERT_EQ(fastGrid.Cells(c, r), literalGrid.Cells(c, r)) << "round " << round;
                ASSERT_EQ(fastGrid.Objects(c, r), literalGrid.Objects(c, r));
            }
        }
    }
}

} // namespace
} // namespace table
