// SPDX-License-Identifier: Apache-2.0

#include "grid/stringgrid.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace grid {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Turns editor text into a narrow string for the event log, writing '?' for any unit at or above
// 0x80, so expected events can be plain string literals.
std::string ascii(const std::u16string& s) {
    std::string out;
    for (const char16_t c : s) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

// Formats a cell through CellPos's stream operator; the expected events show the form, e.g. pos(3,
// 2) becomes "(c3,r2)".
std::string pos(int col, int row) {
    std::ostringstream os;
    os << CellPos{col, row};
    return os.str();
}

// A grid whose events are written down in the order they are raised.
class StringGridTest : public ::testing::Test {
protected:
    // Each handler appends one entry to events in the order the grid raises them. OnSelectCell
    // writes allowSelect back, so a test can refuse a move. OnSetEditText also records the
    // selection at the moment of the write, which shows whether the old cell is written before the
    // selection moves.
    StringGridTest() {
        g.OnSelectCell = [this](int c, int r, bool& canSelect) {
            events.push_back("select" + pos(c, r));
            canSelect = allowSelect;
        };
        g.OnClick = [this] { events.push_back("click"); };
        g.OnFixedCellClick = [this](int c, int r) { events.push_back("fixed" + pos(c, r)); };
        g.OnGetEditText = [this](int c, int r, std::u16string& text) {
            events.push_back("get" + pos(c, r));
            // With no text set, the handler leaves the text the grid offers unchanged.
            if (getEditText) {
                text = *getEditText;
            }
        };
        g.OnSetEditText = [this](int c, int r, const std::u16string& text) {
            std::ostringstream os;
            os << "set(c" << c << ",r" << r << "," << ascii(text) << ")";
            events.push_back(os.str());
            selectionAtSet.push_back(g.Selection());
        };
    }

    // The counts are set first so every addressed cell exists. Each cell gets a text and an object
    // derived from its place, e.g. (3, 2) holds "3:2" and 3 + 2000 = 2003. A cell that moved
    // during a resize would therefore show a mismatched pair.
    void fill(int cols, int rows) {
        g.SetColCount(cols);
        g.SetRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                g.SetCells(c, r, label(c, r));
                g.SetObjects(c, r, 1000 * r + c);
            }
        }
    }
    static std::u16string label(int c, int r) {
        const std::string s = std::to_string(c) + ":" + std::to_string(r);
        return {s.begin(), s.end()};
    }

    StringGrid g;
    std::vector<std::string> events;
    std::vector<CellRect> selectionAtSet;
    // Read by OnSelectCell on every move; false makes the grid refuse the target cell.
    bool allowSelect = true;
    // Not owned: the string it points at must outlive any call that opens the editor.
    const std::u16string* getEditText = nullptr;
};

TEST_F(StringGridTest, StartState) {
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Current(), (CellPos{1, 1}));
    EXPECT_EQ(g.Anchor(), (CellPos{1, 1}));
    EXPECT_EQ(g.Selection(), (CellRect{1, 1, 1, 1}));
    EXPECT_EQ(g.LeftCol(), 1);
    EXPECT_EQ(g.TopRow(), 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(g.ColWidths(i), 40);
        EXPECT_EQ(g.RowHeights(i), 20);
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(g.Cells(i, j), u"");
            EXPECT_EQ(g.Objects(i, j), 0);
        }
    }
    EXPECT_FALSE(g.EditorMode());
    EXPECT_FALSE(g.EditorCreated());

    // The second constructor argument sets the default row height, and it reaches every existing
    // row, here 22.
    const StringGrid snapshot(40, 22);
    EXPECT_EQ(snapshot.DefaultRowHeight(), 22);
    EXPECT_EQ(snapshot.RowHeights(4), 22);
}

TEST_F(StringGridTest, ShrinkingCountsLowersFixedRowsAndCols) {
    struct Case {
        int fixed;
        int count;
        int expectedFixed;
    };
    // Fixed rows or columns are lowered only when they would leave no data line, e.g. 3 fixed with
    // count 4 stays 3, but with count 3 drops to 2. The current index lands on the last line in
    // every case.
    for (const Case& c : {Case{3, 4, 3}, Case{3, 3, 2}, Case{2, 2, 1}, Case{1, 1, 0}}) {
        StringGrid rows;
        rows.SetFixedRows(c.fixed);
        rows.SetRowCount(c.count);
        EXPECT_EQ(rows.FixedRows(), c.expectedFixed) << c.fixed << " fixed, count " << c.count;
        EXPECT_EQ(rows.Row(), c.count - 1); // the last row: the only one left for data

        StringGrid cols;
        cols.SetFixedCols(c.fixed);
        cols.SetColCount(c.count);
        EXPECT_EQ(cols.FixedCols(), c.expectedFixed) << c.fixed << " fixed, count " << c.count;
        EXPECT_EQ(cols.Col(), c.count - 1);
    }
}

TEST_F(StringGridTest, ShrinkingClampsPositionsSilentlyAndKeepsCells) {
    fill(8, 9);
    g.SetSelection({7, 8, 6, 7});
    g.SetLeftCol(6);
    g.SetTopRow(8);
    events.clear();

    // Shrinking from 8 columns and 9 rows clamps anchor, current, left column and top row to the
    // new last index (3 and 4). None of these clamps raises an event.
    g.SetColCount(4);
    g.SetRowCount(5);
    EXPECT_EQ(g.Anchor(), (CellPos{3, 4}));
    EXPECT_EQ(g.Current(), (CellPos{3, 4}));
    EXPECT_EQ(g.LeftCol(), 3);
    EXPECT_EQ(g.TopRow(), 4);
    EXPECT_THAT(events, IsEmpty());

    // Cells keep their place through column changes; new cells are empty.
    g.SetColCount(6);
    // Growing back shows that cells cut off by the shrink are gone, while kept cells have not
    // shifted. New cells come back with empty text and object 0, and the new column and row take
    // the default sizes checked below.
    g.SetRowCount(7);
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 6; ++c) {
            const bool kept = c < 4 && r < 5;
            EXPECT_EQ(g.Cells(c, r), kept ? label(c, r) : u"") << pos(c, r);
            EXPECT_EQ(g.Objects(c, r), kept ? 1000 * r + c : 0) << pos(c, r);
        }
    }
    EXPECT_EQ(g.ColWidths(5), 40);
    EXPECT_EQ(g.RowHeights(6), 20);
}

// A 12 x 20000 table goes through a column grow, a row grow and a column shrink. Mismatches are
// counted into one number, so a failure gives one report instead of up to 240000.
TEST_F(StringGridTest, LargeTableResizesKeepEveryCell) {
    constexpr int kCols = 12;
    constexpr int kRows = 20000;
    g.SetColCount(kCols);
    g.SetRowCount(kRows);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            g.SetObjects(c, r, 1000 * r + c);
        }
    }
    g.SetCells(11, kRows - 1, u"last");
    g.SetColCount(kCols + 1);
    g.SetRowCount(kRows + 1);
    g.SetColCount(kCols);
    int wrong = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            wrong += g.Objects(c, r) != 1000 * r + c ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(g.Cells(11, kRows - 1), u"last");
    // The row added by the grow starts empty, even beside a filled row.
    EXPECT_EQ(g.Objects(11, kRows), 0);
}

// The editor is open on (4, 4). Growing to 6 rows keeps that cell and the editor. Shrinking to 4
// rows removes row 4: the editor closes without raising OnSetEditText, and the current cell clamps
// to (4, 3).
TEST_F(StringGridTest, EditorOnVanishingCellClosesWithoutWriting) {
    g.MoveCurrent(4, 4);
    g.SetEditorText(u"typed");
    events.clear();

    g.SetRowCount(6); // the cell stays
    EXPECT_TRUE(g.EditorMode());
    g.SetRowCount(4);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(g.Current(), (CellPos{4, 3}));
    EXPECT_THAT(events, IsEmpty());
}

// Every kind of move raises the same three events in order. First OnSelectCell for the target,
// then the write of the editor text into the old cell (2, 2) while the selection is still (2, 2),
// then OnClick. Only ExtendSelection leaves the anchor behind.
TEST_F(StringGridTest, MovesRaiseSelectThenEditorWriteThenClick) {
    struct Case {
        const char* name;
        std::function<void(StringGrid&)> move;
        CellPos current;
        CellPos anchor;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"SetCol",
         [](StringGrid& s) { s.SetCol(3); },
         {3, 2},
         {3, 2},
         {"select(c3,r2)", "set(c2,r2,abc)", "click"}},
        {"SetRow",
         [](StringGrid& s) { s.SetRow(4); },
         {2, 4},
         {2, 4},
         {"select(c2,r4)", "set(c2,r2,abc)", "click"}},
        {"MoveCurrent",
         [](StringGrid& s) { s.MoveCurrent(1, 1); },
         {1, 1},
         {1, 1},
         {"select(c1,r1)", "set(c2,r2,abc)", "click"}},
        {"ExtendSelection",
         [](StringGrid& s) { s.ExtendSelection(4, 3); },
         {4, 3},
         {2, 2},
         {"select(c4,r3)", "set(c2,r2,abc)", "click"}},
        {"ClickCell",
         [](StringGrid& s) { s.ClickCell(3, 3); },
         {3, 3},
         {3, 3},
         {"select(c3,r3)", "set(c2,r2,abc)", "click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetEditorText opens the editor on the current cell when it is closed. Each case
        // therefore starts with an open editor holding "abc" over (2, 2).
        g.MoveCurrent(2, 2);
        g.HideEditor();
        g.SetEditorText(u"abc");
        events.clear();
        selectionAtSet.clear();

        c.move(g);
        EXPECT_EQ(events, c.events);
        EXPECT_THAT(selectionAtSet, ElementsAre(CellRect{2, 2, 2, 2}));
        EXPECT_EQ(g.Current(), c.current);
        EXPECT_EQ(g.Anchor(), c.anchor);
        EXPECT_FALSE(g.EditorMode());
        EXPECT_EQ(g.Cells(2, 2), u"abc");
    }
}

// Re-setting the current column, row or cell is a no-op. It raises no event, keeps the anchor at
// (3, 3) instead of collapsing the selection, and leaves the editor open.
TEST_F(StringGridTest, SettingColOrRowToItsValueChangesNothing) {
    g.SetSelection({3, 3, 2, 2});
    g.ShowEditor();
    events.clear();

    g.SetCol(2);
    g.SetRow(2);
    g.MoveCurrent(2, 2);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(g.Anchor(), (CellPos{3, 3}));
    EXPECT_TRUE(g.EditorMode());
}

// A refused move still raises OnSelectCell for its target, (3, 1) for SetCol(3) from (1, 1). After
// that nothing follows: no write, no click, the current cell stays and the editor stays open.
TEST_F(StringGridTest, RefusedSelectMovesNothing) {
    g.SetEditorText(u"x");
    events.clear();
    allowSelect = false;

    g.SetCol(3);
    g.ClickCell(2, 4);
    EXPECT_THAT(events, ElementsAre("select(c3,r1)", "select(c2,r4)"));
    EXPECT_EQ(g.Current(), (CellPos{1, 1}));
    EXPECT_TRUE(g.EditorMode());
}

// The first pair of the rectangle is taken as the anchor and the second as the current cell.
// Selection() reports the corners ordered, and setting it raises no event.
TEST_F(StringGridTest, SetSelectionKeepsCornersAsGivenAndReportsOrdered) {
    g.SetSelection({4, 3, 2, 1});
    EXPECT_EQ(g.Anchor(), (CellPos{4, 3}));
    EXPECT_EQ(g.Current(), (CellPos{2, 1}));
    EXPECT_EQ(g.Selection(), (CellRect{2, 1, 4, 3}));
    EXPECT_THAT(events, IsEmpty());

    // Only a change of the current cell closes the editor.
    g.SetEditorText(u"e");
    events.clear();
    selectionAtSet.clear();
    // The current cell stays (2, 1), so the editor stays open. The next call moves the current
    // cell to (3, 4), which writes the old cell with the old selection and raises neither select
    // nor click.
    g.SetSelection({1, 1, 2, 1});
    EXPECT_TRUE(g.EditorMode());
    g.SetSelection({1, 1, 3, 4});
    EXPECT_FALSE(g.EditorMode());
    EXPECT_THAT(events, ElementsAre("set(c2,r1,e)"));
    EXPECT_THAT(selectionAtSet, ElementsAre(CellRect{1, 1, 2, 1}));
}

TEST_F(StringGridTest, SetSelectionOutsideTheGridThrowsAndChangesNothing) {
    g.SetSelection({2, 2, 3, 3});
    // A corner past the last index or below zero throws before anything changes.
    EXPECT_THROW(g.SetSelection({1, 1, 5, 2}), std::out_of_range);
    EXPECT_THROW(g.SetSelection({-1, 1, 2, 2}), std::out_of_range);
    EXPECT_EQ(g.Selection(), (CellRect{2, 2, 3, 3}));
}

// A click on the header of a frozen column selects that column: the current cell then lies
// in a fixed column, and the Enter moves from there set fixed columns and rows as well.
TEST_F(StringGridTest, ColAndRowSettersAcceptFixedCellsAsTheSelectionDoes) {
    // With 3 fixed columns and 2 fixed rows, SetSelection accepts a current cell at (1, 4) in a
    // fixed column. The editor will not open there, so the typed text writes nothing.
    g.SetFixedCols(3);
    g.SetFixedRows(2);
    g.SetSelection({1, 2, 1, 4});
    EXPECT_EQ(g.Current(), (CellPos{1, 4}));

    g.ShowEditor(); // a header cell is never edited
    g.SetEditorText(u"x");
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(g.Cells(1, 4), u"");

    // SetCol and SetRow accept fixed indexes, each raising select then click; only the count
    // bounds them. MoveCurrent, by contrast, rejects a fixed cell.
    g.SetCol(2); // still frozen
    g.SetRow(0);
    g.SetCol(3);
    EXPECT_EQ(g.Current(), (CellPos{3, 0}));
    EXPECT_EQ(g.Selection(), (CellRect{3, 0, 3, 0}));
    EXPECT_THAT(events, ElementsAre("select(c2,r4)", "click", "select(c2,r0)", "click",
                                    "select(c3,r0)", "click"));
    EXPECT_THROW(g.SetCol(5), std::out_of_range);
    EXPECT_THROW(g.SetRow(-1), std::out_of_range);
    EXPECT_THROW(g.MoveCurrent(2, 3), std::out_of_range); // the arrow keys stay in the data
}

// Clicking the current cell collapses a range selection to that cell and opens the editor. The
// editor text is asked of OnGetEditText, which here replaces the cell's text, and no select event
// is raised.
TEST_F(StringGridTest, ClickOnCurrentCellOpensEditorWithHandlerText) {
    g.SetCells(1, 1, u"cell");
    g.SetSelection({3, 3, 1, 1});
    const std::u16string handed = u"handed";
    getEditText = &handed;

    g.ClickCell(1, 1);
    EXPECT_THAT(events, ElementsAre("get(c1,r1)", "click"));
    EXPECT_TRUE(g.EditorMode());
    EXPECT_EQ(g.EditorCell(), (CellPos{1, 1}));
    EXPECT_EQ(g.EditorText(), u"handed");
    EXPECT_EQ(g.Cells(1, 1), u"cell"); // written only by a change or on close
    EXPECT_EQ(g.Selection(), (CellRect{1, 1, 1, 1}));

    events.clear();
    // A click on the cell whose editor is already open raises only OnClick.
    g.ClickCell(1, 1); // already open
    EXPECT_THAT(events, ElementsAre("click"));
}

TEST_F(StringGridTest, ClickOnFixedCellRaisesOnlyFixedCellClick) {
    g.SetEditorText(u"x");
    events.clear();
    // Clicks on fixed cells raise only OnFixedCellClick: the current cell and the open editor are
    // untouched.
    g.ClickCell(0, 3);
    g.ClickCell(2, 0);
    EXPECT_THAT(events, ElementsAre("fixed(c0,r3)", "fixed(c2,r0)"));
    EXPECT_EQ(g.Current(), (CellPos{1, 1}));
    EXPECT_TRUE(g.EditorMode());
}

// Opening asks for the text once, and each change writes the cell. The first HideEditor writes the
// final text again; the second finds the editor closed and raises nothing.
TEST_F(StringGridTest, EditorWritesOnEveryChangeAndOnClose) {
    g.SetCells(1, 1, u"old");
    g.SetEditorText(u"n");
    g.SetEditorText(u"ne", true);
    g.HideEditor();
    g.HideEditor();
    EXPECT_THAT(events,
                ElementsAre("get(c1,r1)", "set(c1,r1,n)", "set(c1,r1,ne)", "set(c1,r1,ne)"));
    EXPECT_EQ(g.Cells(1, 1), u"ne");
    EXPECT_FALSE(g.EditorMode());
}

TEST_F(StringGridTest, EditorUndoSwapsAndRedoes) {
    // EditorUndo reports false only while no editor has ever been created. Once opened, it returns
    // true even with nothing to undo, leaving the text as it was.
    EXPECT_FALSE(g.EditorUndo()); // never created

    g.SetCells(1, 1, u"old");
    g.ShowEditor();
    EXPECT_TRUE(g.EditorUndo()); // nothing to undo yet
    EXPECT_EQ(g.EditorText(), u"old");

    g.SetEditorText(u"a");
    // A change with the second argument true joins the previous step. Undo swaps the text with the
    // step's start, so a second undo restores "ab". Each swap writes the cell while the editor is
    // open.
    g.SetEditorText(u"ab", true); // same typing run: undo goes back to "old"
    events.clear();
    EXPECT_TRUE(g.EditorUndo());
    EXPECT_EQ(g.EditorText(), u"old");
    EXPECT_TRUE(g.EditorUndo());
    EXPECT_EQ(g.EditorText(), u"ab");
    EXPECT_THAT(events, ElementsAre("set(c1,r1,old)", "set(c1,r1,ab)"));

    g.SetEditorText(u"abc"); // a new step: undo goes back to "ab" only
    EXPECT_TRUE(g.EditorUndo());
    EXPECT_EQ(g.Cells(1, 1), u"ab");

    // Closed, the editor still undoes its own text but writes no cell.
    g.HideEditor();
    events.clear();
    EXPECT_TRUE(g.EditorUndo());
    EXPECT_EQ(g.EditorText(), u"abc");
    EXPECT_EQ(g.Cells(1, 1), u"ab");
    EXPECT_THAT(events, IsEmpty());
}

// SetCells on the cell under an open editor also replaces the editor text. The write made when
// SetCol closes the editor therefore puts back "restored", not "typed".
TEST_F(StringGridTest, SetCellsUnderOpenEditorIsNotOverwrittenOnClose) {
    g.SetEditorText(u"typed");
    g.SetCells(1, 1, u"restored");
    EXPECT_EQ(g.EditorText(), u"restored");
    g.SetCol(2);
    EXPECT_EQ(g.Cells(1, 1), u"restored");
}

// Raising fixed rows to 2 turns row 1 into a fixed row, so the current cell moves to (1, 2) and
// the top row follows. The editor is closed with a write, and no select or click event is raised.
TEST_F(StringGridTest, FixedAreaGrowingOverCurrentCellMovesItAndClosesEditor) {
    g.SetEditorText(u"t");
    events.clear();
    g.SetFixedRows(2);
    EXPECT_EQ(g.Current(), (CellPos{1, 2}));
    EXPECT_EQ(g.TopRow(), 2);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_THAT(events, ElementsAre("set(c1,r1,t)"));
}

// Outside an update, each change invalidates once. Nested updates defer all invalidation to the
// outermost EndUpdate, which raises a single one. An update with no real change raises none, and
// an unmatched EndUpdate throws std::logic_error.
TEST_F(StringGridTest, UpdateNestingRaisesOneInvalidateAtTheOutermostEnd) {
    int invalidates = 0;
    g.OnInvalidate = [&] { ++invalidates; };

    g.SetCells(2, 2, u"a");
    g.SetColWidths(2, 80);
    EXPECT_EQ(invalidates, 2);

    invalidates = 0;
    g.BeginUpdate();
    g.BeginUpdate();
    g.SetRowCount(9);
    g.SetCells(2, 2, u"b");
    g.EndUpdate();
    EXPECT_EQ(invalidates, 0);
    EXPECT_TRUE(g.Updating());
    g.EndUpdate();
    EXPECT_EQ(invalidates, 1);
    EXPECT_FALSE(g.Updating());

    invalidates = 0;
    g.BeginUpdate();
    g.SetCells(2, 2, u"b"); // unchanged
    g.EndUpdate();
    EXPECT_EQ(invalidates, 0);

    EXPECT_THROW(g.EndUpdate(), std::logic_error);
}

TEST_F(StringGridTest, OutOfRangeErrorsNameTheIndex) {
    struct Case {
        const char* what;
        std::function<void(StringGrid&)> call;
    };
    const std::vector<Case> cases = {
        {"(c5,r0)", [](StringGrid& s) { (void)s.Cells(5, 0); }},
        {"(c2,r-1)", [](StringGrid& s) { s.SetObjects(2, -1, 1); }},
        {"column 6", [](StringGrid& s) { s.SetCol(6); }},
        {"row 7", [](StringGrid& s) { s.SetRow(7); }},
        {"(c2,r0) is a fixed cell", [](StringGrid& s) { s.MoveCurrent(2, 0); }},
        {"(c9,r9)", [](StringGrid& s) { s.ClickCell(9, 9); }},
        {"column 9", [](StringGrid& s) { (void)s.ColWidths(9); }},
        {"row -1", [](StringGrid& s) { s.SetRowHeights(-1, 5); }},
        {"row count 0", [](StringGrid& s) { s.SetRowCount(0); }},
        {"5 fixed columns", [](StringGrid& s) { s.SetFixedCols(5); }},
    };
    // Each case uses a fresh 5 x 5 grid and must throw std::out_of_range whose message contains
    // the quoted text. A call that returns normally is reported as a failure.
    for (const Case& c : cases) {
        StringGrid s;
        try {
            c.call(s);
            ADD_FAILURE() << "no error for " << c.what;
        } catch (const std::out_of_range& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.what));
        }
    }
}

TEST_F(StringGridTest, CellStateAndDrawCell) {
    // A cell is fixed whatever the selection, and a fixed cell is never marked selected. Focused
    // needs both the current cell and a true third argument. DrawCell hands the column, row,
    // rectangle and state to OnDrawCell.
    g.SetSelection({1, 1, 2, 2});
    EXPECT_TRUE(g.CellState(0, 2, true).fixed);
    EXPECT_FALSE(g.CellState(0, 2, true).selected);
    EXPECT_TRUE(g.CellState(1, 2, false).selected);
    EXPECT_FALSE(g.CellState(3, 2, true).selected);
    EXPECT_TRUE(g.CellState(2, 2, true).focused);
    EXPECT_FALSE(g.CellState(2, 2, false).focused);

    std::vector<std::string> drawn;
    g.OnDrawCell = [&](int c, int r, PixelRect rect, DrawState state) {
        drawn.push_back(pos(c, r) + std::to_string(rect.right) + (state.fixed ? "F" : ""));
    };
    g.DrawCell(0, 3, {0, 0, 40, 20}, g.CellState(0, 3, true));
    EXPECT_THAT(drawn, ElementsAre("(c0,r3)40F"));
}

} // namespace
} // namespace grid
