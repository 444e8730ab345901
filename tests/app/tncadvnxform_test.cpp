// SPDX-License-Identifier: Apache-2.0

#include "app/text.h"
#include "app/tncadvnxform.h"
#include "fakehost.h"

#include <gtest/gtest.h>
#include <limits>

namespace app {
namespace {

using table::TVnxLine;
using table::TVnxText;

class FormTest : public ::testing::Test {
protected:
    test::FakeHost host;
    // host is declared before form, so it is constructed first and already exists when form is
    // built from it.
    TncadVNXForm form{host};

    // A table of `rows` x `cols` cells, 10 units square, top-left at (0, 0), with one text per
    // cell (ids 0x100 + index), harvested into the model.
    void harvestTable(int rows, int cols) {
        // Both arrays are cleared first, so a call replaces an earlier harvest instead of adding
        // to it.
        form.Model.LineAry.clear();
        form.Model.TextAry.clear();
        // There are cols + 1 vertical lines at x = 0, 10, and so on, each running down to y =
        // -rows * 10, since y falls going down.
        for (int c = 0; c <= cols; ++c) {
            form.Model.LineAry.push_back({{c * 10.0, 0, 0}, {c * 10.0, -rows * 10.0, 0}});
        }
        // There are rows + 1 horizontal lines, each across the full width.
        for (int r = 0; r <= rows; ++r) {
            form.Model.LineAry.push_back({{0, -r * 10.0, 0}, {cols * 10.0, -r * 10.0, 0}});
        }
        for (int r = 0; r < rows; ++r) {
            // Each text sits 2 units right of its cell's left edge and 7 below its top, and reads
            // row-col. Its id is 0x100 + r * cols + c, so r 1 and c 2 with 5 columns give 0x107.
            for (int c = 0; c < cols; ++c) {
                const auto s = std::to_string(r) + "-" + std::to_string(c);
                form.Model.TextAry.push_back({{c * 10.0 + 2, -r * 10.0 - 7, 0},
                                              0,
                                              {s.begin(), s.end()},
                                              0x100 + r * cols + c});
            }
        }
    }
};

TEST_F(FormTest, StartsInTheDesignedState) {
    EXPECT_EQ(form.Caption, u"Verinox  2023.2.10");
    EXPECT_FALSE(form.Button2.Enabled);
    EXPECT_EQ(form.Button2.Caption, u"更新 (Ctrl+Enter) ");
    EXPECT_FALSE(form.N6.Enabled);
    EXPECT_FALSE(form.UNDO1.Enabled);
    EXPECT_TRUE(form.UpDown1.Enabled);
    EXPECT_EQ(form.Edit1Text, u"0.1");
    EXPECT_EQ(form.StringGrid1.RowCount(), 5);
    EXPECT_EQ(form.StringGrid1.ColCount(), 5);
    EXPECT_EQ(form.StringGrid1.FixedRows(), 1);
    EXPECT_EQ(form.StringGrid1.DefaultRowHeight(), 20);
    EXPECT_EQ(form.StringGrid2.DefaultRowHeight(), 22);
    // -1 marks that no drag is under way, as the drag tests check after each button-up.
    EXPECT_EQ(form.startCol, -1);
    EXPECT_EQ(form.startRow, -1);
    EXPECT_EQ(form.StatusPanels[2], u"入力候補表示 = [Ctrl+Space] / DblClick");
    EXPECT_EQ(form.saveRect, (grid::CellRect{0, 0, 0, 0}));
}

TEST_F(FormTest, ReconstructFillsGridSnapshotAndEnablesUpdate) {
    // 11 rows by 5 columns give 12 horizontal and 6 vertical lines, which are the two counts in
    // the log line. The grid adds a header row and column, making it 12 by 6.
    harvestTable(11, 5);
    // Row 0's height, the status text, the progress bar and UNDO1 are set here so the test can
    // check that Reconstruct resets each of them.
    form.StringGrid1.SetRowHeights(0, 33);
    form.StatusPanels[0] = u" 3 / 25";
    form.ProgressBar1.Position = 25;
    form.UNDO1.Enabled = true;

    form.Reconstruct();

    EXPECT_EQ(form.Memo1.Lines(), (std::vector<std::u16string>{u"Yoko = 12, Tate = 6"}));
    EXPECT_EQ(form.StringGrid1.RowCount(), 12);
    EXPECT_EQ(form.StringGrid1.ColCount(), 6);
    // Text r-c lands in grid cell (c + 1, r + 1), so 1-2 is at column 3, row 2.
    EXPECT_EQ(form.StringGrid1.Cells(3, 2), u"1-2");
    EXPECT_EQ(form.StringGrid1.Objects(3, 2), 0x100 + 1 * 5 + 2);
    // The snapshot is a copy of the filled grid.
    EXPECT_EQ(form.StringGrid2.RowCount(), 12);
    EXPECT_EQ(form.StringGrid2.Cells(3, 2), u"1-2");
    EXPECT_EQ(form.StringGrid2.Objects(3, 2), 0x100 + 7);
    EXPECT_EQ(form.StringGrid1.RowHeights(0), 20);
    EXPECT_EQ(form.StatusPanels[0], u"");
    EXPECT_EQ(form.ProgressBar1.Position, 0);
    EXPECT_TRUE(form.Button2.Enabled);
    EXPECT_TRUE(form.N6.Enabled);
    EXPECT_FALSE(form.UNDO1.Enabled);
}

TEST_F(FormTest, ReconstructThatCannotFillKeepsGridAndDisablesUpdate) {
    struct Case {
        const char* name;
        std::u16string tolerance;
        std::vector<TVnxLine> lines;
        bool texts;
        const char16_t* log;
    };
    // Each case fails to fill: there are no texts, or a single vertical line, or a tolerance of 0,
    // which counts no lines even where two are present.
    const Case cases[] = {
        {"no texts",
         u"0.1",
         {{{0, 0, 0}, {0, -10, 0}}, {{10, 0, 0}, {10, -10, 0}}},
         false,
         u"Yoko = 0, Tate = 2"},
        {"single vertical line", u"0.1", {{{0, 0, 0}, {0, -10, 0}}}, true, u"Yoko = 0, Tate = 1"},
        {"zero tolerance",
         u"0",
         {{{0, 0, 0}, {0, -10, 0}}, {{0, 0, 0}, {10, 0, 0}}},
         true,
         u"Yoko = 0, Tate = 0"},
    };
    // Each case uses a fresh form, with update enabled and a marker text in the grid.
    for (const auto& c : cases) {
        TncadVNXForm f(host);
        f.Button2.Enabled = true;
        f.N6.Enabled = true;
        f.StringGrid1.SetCells(1, 1, u"before");
        f.Edit1Text = c.tolerance;
        f.Model.LineAry = c.lines;
        if (c.texts) {
            f.Model.TextAry = {{{5, -5, 0}, 0, u"t", 7}};
        }
        f.Reconstruct();
        EXPECT_EQ(f.Memo1.Lines().back(), c.log) << c.name;
        EXPECT_EQ(f.StringGrid1.RowCount(), 5) << c.name;
        EXPECT_EQ(f.StringGrid1.Cells(1, 1), u"before") << c.name;
        // Only StringGrid1 held the marker, so the snapshot is still copied from the kept grid
        // when filling fails.
        EXPECT_EQ(f.StringGrid2.Cells(1, 1), u"before") << c.name;
        EXPECT_FALSE(f.Button2.Enabled) << c.name;
        EXPECT_FALSE(f.N6.Enabled) << c.name;
    }
}

TEST_F(FormTest, ToleranceThatIsNotANumberActsAsOneTenth) {
    harvestTable(2, 2);
    // Two vertical lines 0.05 apart merge under 0.1.
    form.Model.LineAry.push_back({{10.05, 0, 0}, {10.05, -20, 0}});
    form.Edit1Text = u"abc";
    form.Reconstruct();
    // Text that does not read as a number falls back to 0.1, so x = 10.05 merges into 10 and three
    // vertical positions remain.
    EXPECT_EQ(form.Model.TateAry, (std::vector<double>{0, 10, 20}));
}

TEST_F(FormTest, TextsWithoutLinesGoIntoTheEarlierTable) {
    // The first Reconstruct builds a 2 x 2 table with lines at 0, 10 and 20.
    harvestTable(2, 2);
    form.Reconstruct();
    form.Model.LineAry.clear();
    // With no lines, the text at (15, -15) is placed by the earlier table's lines. x = 15 lies
    // between 10 and 20 and y = -15 between -10 and -20, so it goes to cell (2, 2), and the other
    // cells end up empty.
    form.Model.TextAry = {{{15, -15, 0}, 0, u"new", 42}};
    form.Reconstruct();
    EXPECT_EQ(form.StringGrid1.RowCount(), 3);
    EXPECT_EQ(form.StringGrid1.Cells(2, 2), u"new");
    EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"");
}

TEST_F(FormTest, CloseAcquisitionEnablesSpinnersByGridSize) {
    struct Case {
        int rows, cols;
        bool upDown1, upDown2;
    };
    // Two rows or two columns leave the matching spinner disabled, while 3 and 5 enable it.
    for (const Case c :
         {Case{2, 3, false, true}, Case{3, 2, true, false}, Case{5, 5, true, true}}) {
        form.StringGrid1.SetRowCount(c.rows);
        form.StringGrid1.SetColCount(c.cols);
        // Closing also empties panel 1 and zeroes the progress bar, whatever they held.
        form.StatusPanels[1] = u"新規作成不可";
        form.ProgressBar1.Position = 3;
        form.CloseAcquisition();
        EXPECT_EQ(form.UpDown1.Enabled, c.upDown1) << c.rows;
        EXPECT_EQ(form.UpDown2.Enabled, c.upDown2) << c.cols;
        EXPECT_EQ(form.StatusPanels[1], u"");
        EXPECT_EQ(form.ProgressBar1.Position, 0);
    }
}

TEST_F(FormTest, EnterDirectionBoxesExcludeEachOther) {
    form.CheckBox2.Checked = true;
    form.CheckBox2Click();
    // Checking CheckBox3 clears CheckBox2. Unchecking CheckBox3 afterwards does not check
    // CheckBox2 again, so no direction is left.
    form.CheckBox3.Checked = true;
    form.CheckBox3Click();
    EXPECT_FALSE(form.CheckBox2.Checked);
    EXPECT_TRUE(form.CheckBox3.Checked);
    form.CheckBox3.Checked = false;
    form.CheckBox3Click();
    EXPECT_FALSE(form.CheckBox2.Checked);
    EXPECT_FALSE(form.CheckBox3.Checked);
}

TEST_F(FormTest, SpinnersFreezeRowsAndColumnsWhileTheGridHasRoom) {
    struct Case {
        int rows, position, fixedRows;
    };
    // Position p freezes p + 1 rows and columns while one is left free. With 4, positions 0 to 2
    // give 1 to 3; with 3, position 2 still gives 2.
    const Case cases[] = {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {3, 1, 2}, {3, 2, 2}};
    for (const auto& c : cases) {
        TncadVNXForm f(host);
        f.StringGrid1.SetRowCount(c.rows);
        f.StringGrid1.SetColCount(c.rows);
        // Climb one step at a time, as the arrows do.
        for (int p = 0; p <= c.position; ++p) {
            f.UpDown1.Position = p;
            f.UpDown1Click();
            f.UpDown2.Position = p;
            f.UpDown2Click();
        }
        EXPECT_EQ(f.StringGrid1.FixedRows(), c.fixedRows) << c.rows << " rows, " << c.position;
        // The grid is square, so the same expected count holds for fixed columns.
        EXPECT_EQ(f.StringGrid1.FixedCols(), c.fixedRows) << c.rows << " cols, " << c.position;
    }
}

// The harvest's status text is appended to in place; it reads as Decimal writes it.
TEST(TextTest, AppendDecimalWritesWhatDecimalWrites) {
    // Zero, a negative value and both ends of the int64 range are covered; the minimum is the one
    // value with no positive counterpart.
    for (const std::int64_t value :
         {std::int64_t{0}, std::int64_t{7}, std::int64_t{-5}, std::int64_t{223614},
          std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
        // A non-empty prefix checks that AppendDecimal adds after the existing text instead of
        // replacing it.
        std::u16string text = u"x";
        AppendDecimal(text, value);
        EXPECT_EQ(text, u"x" + Decimal(value)) << value;
    }
}

} // namespace
} // namespace app
