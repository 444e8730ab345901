// SPDX-License-Identifier: Apache-2.0

// Navigation, selection and status, and the two undos, through the form's handlers.

#include "editfixture.h"

#include <gtest/gtest.h>

namespace app::test {
namespace {

using grid::CellPos;
using grid::CellRect;

// --- keys -------------------------------------------------------------------------------------

TEST_F(EditTest, EnterWithAnOptionMovesAndEndsWithTheEditorOnTheNewCell) {
    // loadTable(3, 4) gives data columns 1 to 3 and rows 1 to 4, so (2, 4) is the last row of
    // column 2.
    loadTable(3, 4);
    // CheckBox3 picks the downward Enter direction; the frozen-header test pairs CheckBox2 with
    // right and CheckBox3 with down.
    form.CheckBox3.Checked = true;
    form.StringGrid1.MoveCurrent(2, 4); // bottom of a middle column
    EXPECT_EQ(press(u'\r'), u'\r');     // left to the grid
    // The key handler passes plain Enter on unchanged, and the grid's Enter handler makes the
    // move. Going down from the last row wraps to row 1 of the next column, so (2, 4) becomes (3,
    // 1), and the editor is open again there.
    form.StringGrid1EnterKey();
    EXPECT_EQ(form.StringGrid1.Current(), (CellPos{3, 1}));
    EXPECT_TRUE(form.StringGrid1.EditorMode());
    EXPECT_EQ(form.StringGrid1.EditorCell(), (CellPos{3, 1}));
    // A plain Enter logs nothing, unlike Shift+Enter and Ctrl+Enter.
    EXPECT_EQ(log(), Lines{});
}

// A header click may leave the current cell in frozen columns or rows (the row-0 cell of a
// frozen column selects that column; a frozen row's header selects that row). Enter and
// Shift+Enter from there step by the Enter tables like from any cell, into fixed cells too.
TEST_F(EditTest, EnterAfterAHeaderClickInFrozenHeadersMovesByTheTables) {
    // One key to try: right reads CheckBox2 and otherwise CheckBox3, and backward adds Shift.
    struct Step {
        bool right, backward;
    };
    const Step steps[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    // Every layout of 0 to 3 fixed columns and rows is tried with each of the four keys. The start
    // cell is each fixed cell among the first fixedCols + 1 columns and fixedRows + 1 rows, so the
    // header cells of the first data column and row are included.
    for (int fixedCols = 0; fixedCols <= 3; ++fixedCols) {
        for (int fixedRows = 0; fixedRows <= 3; ++fixedRows) {
            for (const Step step : steps) {
                for (int c = 0; c < fixedCols + 1; ++c) {
                    for (int r = 0; r < fixedRows + 1; ++r) {
                        // With no fixed columns and no fixed rows, the only candidate (0, 0) is a
                        // data cell, so that layout runs no checks.
                        if (c >= fixedCols && r >= fixedRows) {
                            continue; // a data cell: no header click
                        }
                        // The table is reloaded for each case, so every header click starts from
                        // the same grid.
                        loadTable(5, 5); // 6 x 6 with the headers
                        grid::StringGrid& g = form.StringGrid1;
                        g.SetFixedCols(fixedCols);
                        g.SetFixedRows(fixedRows);
                        form.CheckBox2.Checked = step.right;
                        form.CheckBox3.Checked = !step.right;
                        g.ClickCell(c, r);
                        // The start is read back from the grid instead of being worked out,
                        // because the header click decides where the current cell lands.
                        const CellPos from = g.Current();
                        const int last = 5;
                        // Table F (forwards) or table B (backwards) for this start.
                        const int along = step.right ? from.col : from.row;
                        const int across = step.right ? from.row : from.col;
                        const int firstAlong = step.right ? fixedCols : fixedRows;
                        const int firstAcross = step.right ? fixedRows : fixedCols;
                        int newAlong = 0;
                        int newAcross = across;
                        // Forwards steps along. At the last index it wraps to firstAlong on the
                        // next across line, and at the final cell it goes back to (firstAlong,
                        // firstAcross). The first index is the first non-fixed one, even when the
                        // start lies in a fixed cell.
                        if (!step.backward) {
                            if (along < last) {
                                newAlong = along + 1;
                            } else if (across < last) {
                                newAlong = firstAlong;
                                newAcross = across + 1;
                            } else {
                                newAlong = firstAlong;
                                newAcross = firstAcross;
                            }
                        } else if (along > firstAlong) {
                            // Backwards mirrors this. For example, from (1, 5) with 2 fixed
                            // columns, Shift+Enter right has along 1, which is not above
                            // firstAlong 2, and across 5, which is above 0. The expected cell is
                            // therefore (5, 4).
                            newAlong = along - 1;
                        } else if (across > firstAcross) {
                            newAlong = last;
                            newAcross = across - 1;
                        } else {
                            newAlong = last;
                            newAcross = last;
                        }
                        // The along and across results are mapped back to (col, row) by the
                        // direction.
                        const CellPos to = step.right ? CellPos{newAlong, newAcross}
                                                      : CellPos{newAcross, newAlong};

                        // where names the layout, the clicked cell and the key in each failure
                        // message, since one test body runs many cases.
                        const std::string where = std::to_string(fixedCols) + " fixed columns, " +
                                                  std::to_string(fixedRows) +
                                                  " fixed rows, header (" + std::to_string(c) +
                                                  "," + std::to_string(r) + ") clicked, " +
                                                  (step.backward ? "Shift+" : "") + "Enter " +
                                                  (step.right ? "right" : "down");
                        // Only a forward Enter also needs the grid's Enter handler. Shift+Enter is
                        // acted on and swallowed inside the key handler, as the Shift+Enter test
                        // shows.
                        EXPECT_NO_THROW({
                            press(u'\r', false, step.backward);
                            if (!step.backward) {
                                form.StringGrid1EnterKey();
                            }
                        }) << where;
                        EXPECT_EQ(g.Current(), to) << where << " from " << from;
                        // Each move collapses the selection to the one target cell, whatever the
                        // header click had selected.
                        EXPECT_EQ(g.Selection(), (CellRect{to.col, to.row, to.col, to.row}))
                            << where;
                    }
                }
            }
        }
    }
}

TEST_F(EditTest, ShiftEnterLogsSwallowsAndEndsWithTheEditorClosed) {
    loadTable(3, 4);
    // With the right direction chosen, Shift+Enter from the first data cell (1, 1) wraps back to
    // the last one, (3, 4).
    form.CheckBox2.Checked = true;
    form.StringGrid1.MoveCurrent(1, 1);
    form.StringGrid1.ShowEditor();
    // The key is swallowed (0 comes back), and the editor that was open ends closed.
    EXPECT_EQ(press(u'\r', false, true), 0);
    EXPECT_EQ(form.StringGrid1.Current(), (CellPos{3, 4}));
    EXPECT_FALSE(form.StringGrid1.EditorMode());
    EXPECT_EQ(log(), Lines{u"[Shift]+[Enter]"});
}

TEST_F(EditTest, WithoutAnOptionEnterOnlyTogglesTheEditor) {
    loadTable(3, 4);
    form.StringGrid1.MoveCurrent(2, 2);
    // With neither direction box checked, each Enter only opens or closes the editor, and the
    // current cell stays put.
    EXPECT_EQ(press(u'\r'), u'\r');
    form.StringGrid1EnterKey();
    EXPECT_TRUE(form.StringGrid1.EditorMode());
    EXPECT_EQ(press(u'\r'), u'\r');
    form.StringGrid1EnterKey();
    EXPECT_FALSE(form.StringGrid1.EditorMode());
    // Shift+Enter is still swallowed and logged, but without a direction it moves nothing.
    EXPECT_EQ(press(u'\r', false, true), 0);
    EXPECT_EQ(form.StringGrid1.Current(), (CellPos{2, 2}));
    EXPECT_EQ(log(), Lines{u"[Shift]+[Enter]"});
}

TEST_F(EditTest, CtrlEnterLogsAndUpdatesOnlyWhenUpdateIsEnabled) {
    loadTable(2, 2);
    form.ProgressBar1.Position = 7; // an update without a CAD resets it
    // Ctrl+Enter is swallowed and logged each time. While Button2 is disabled the update does not
    // run, so the position stays 7.
    EXPECT_EQ(press(u'\n', true), 0);
    EXPECT_EQ(form.ProgressBar1.Position, 7);
    form.Button2.Enabled = true;
    // Once Button2 is enabled, the same key runs the update, which resets the progress bar to 0.
    EXPECT_EQ(press(u'\n', true), 0);
    EXPECT_EQ(form.ProgressBar1.Position, 0);
    EXPECT_EQ(log(), (Lines{u"[Ctrl]+[Enter]", u"[Ctrl]+[Enter]"}));
}

TEST_F(EditTest, EscUndoesTheEditorsLastChangeOrLogsTheFailure) {
    loadTable(2, 2);
    // With nothing to undo, Esc still reaches the grid, and the log gets the key and a failure
    // line.
    EXPECT_EQ(press(0x1B), 0x1B);
    EXPECT_EQ(log(), (Lines{u"[ESC]", u"UNDO 失敗"}));

    // Memo1 is cleared, so the last check sees only the second Esc's lines.
    form.Memo1.Clear();
    type(1, 1, u"x");
    // The editor text changes from x to xy. Esc takes back only that last change, in both the
    // editor and the cell, and logs no failure.
    form.StringGrid1.SetEditorText(u"xy");
    EXPECT_EQ(press(0x1B), 0x1B);
    EXPECT_EQ(form.StringGrid1.EditorText(), u"x");
    EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"x");
    EXPECT_EQ(log(), Lines{u"[ESC]"});
}

TEST_F(EditTest, UpperCaseOptionChangesOnlyAsciiLowerCaseLetters) {
    loadTable(2, 2);
    form.CheckBox4.Checked = true;
    struct Case {
        char16_t typed, delivered;
    };
    // Only a to z become capitals. B is already upper case, and the full-width b and the digit are
    // not ASCII lower case. '{' is the code right after 'z', so it checks the upper bound.
    for (const Case c : {Case{u'b', u'B'}, Case{u'a', u'A'}, Case{u'z', u'Z'}, Case{u'B', u'B'},
                         Case{u'ｂ', u'ｂ'}, Case{u'1', u'1'}, Case{u'{', u'{'}}) {
        EXPECT_EQ(press(c.typed), c.delivered) << static_cast<int>(c.typed);
    }
    // Ctrl+Space still opens the candidate list, and the swallowed key stays 0.
    EXPECT_EQ(press(u' ', true), 0);
    // The candidate list is opened through the host, and Ctrl+Space is the only line logged; the
    // upper-cased letters log nothing.
    EXPECT_EQ(host.candidateLists.size(), 1u);
    EXPECT_EQ(log(), Lines{u"[Ctrl]+[Space]"});

    form.CheckBox4.Checked = false;
    // With the option off, lower-case letters pass unchanged again.
    EXPECT_EQ(press(u'b'), u'b');
}

// --- mouse ------------------------------------------------------------------------------------

TEST_F(EditTest, DragSelectsFromTheStartCellAndStopsAtTheFirstDataCells) {
    // The data cells are columns 1 to 4 and rows 1 to 5, and every drag starts at (2, 3).
    loadTable(4, 5);
    struct Case {
        const char* name;
        CellPos pointer;
        CellRect selection; // ordered
        CellPos current;
    };
    // The pointer is clamped to the data cells. Over row 0 the drag stops at row 1, and over
    // column 0 at column 1, so (0, 0) selects from (1, 1) to the start. The current cell follows
    // the clamped pointer.
    const Case cases[] = {
        {"downRight", {4, 5}, {2, 3, 4, 5}, {4, 5}},
        {"upOverTheHeaderRow", {2, 0}, {2, 1, 2, 3}, {2, 1}},
        {"leftOverTheHeaderColumn", {0, 3}, {1, 3, 2, 3}, {1, 3}},
        {"intoTheCorner", {0, 0}, {1, 1, 2, 3}, {1, 1}},
    };
    for (const Case& c : cases) {
        // MoveCurrent stands for the click that a button-down brings, before the form's own
        // button-down handler runs.
        form.StringGrid1.MoveCurrent(2, 3);
        form.StringGrid1MouseDown(MouseButton::Left, {2, 3});
        form.StringGrid1MouseMove(c.pointer);
        EXPECT_EQ(form.StringGrid1.Selection(), c.selection) << c.name;
        EXPECT_EQ(form.StringGrid1.Current(), c.current) << c.name;
        // The anchor stays on the start cell. moveCol keeps the pointer's own column, which is 0
        // over the header, not the clamped one.
        EXPECT_EQ(form.StringGrid1.Anchor(), (CellPos{2, 3})) << c.name;
        EXPECT_EQ(form.moveCol, c.pointer.col) << c.name;
        // Button-up ends the drag by setting startCol back to -1, so each case starts fresh.
        form.StringGrid1MouseUp(MouseButton::Left, c.pointer);
        EXPECT_EQ(form.startCol, -1);
    }
}

TEST_F(EditTest, OnlyALeftButtonDownOnADataCellStartsADrag) {
    loadTable(4, 5);
    const CellRect before = form.StringGrid1.Selection();
    // A left press on a header, a right press and a press off the cells at (-1, -1) each leave
    // startCol at -1, so the later move selects nothing.
    form.StringGrid1MouseDown(MouseButton::Left, {0, 2}); // a header
    form.StringGrid1MouseDown(MouseButton::Right, {2, 2});
    form.StringGrid1MouseDown(MouseButton::Left, {-1, -1});
    form.StringGrid1MouseMove({3, 3});
    EXPECT_EQ(form.startCol, -1);
    EXPECT_EQ(form.StringGrid1.Selection(), before);

    // A real drag still ignores a pointer that is off the cells or on the start cell itself; only
    // another data cell changes the selection.
    form.StringGrid1MouseDown(MouseButton::Left, {2, 2});
    form.StringGrid1MouseMove({-1, -1}); // off the cells
    form.StringGrid1MouseMove({2, 2});   // the start cell
    EXPECT_EQ(form.StringGrid1.Selection(), before);
}

TEST_F(EditTest, ANewDragIgnoresTheCellWhereTheLastOneChangedTheSelection) {
    loadTable(4, 5);
    // The first drag last changes the selection at (3, 4).
    form.StringGrid1MouseDown(MouseButton::Left, {1, 1});
    form.StringGrid1MouseMove({3, 4});
    form.StringGrid1MouseUp(MouseButton::Left, {3, 4});

    form.StringGrid1.MoveCurrent(2, 2); // the click of the new drag's button down
    form.StringGrid1MouseDown(MouseButton::Left, {2, 2});
    // Moving the new drag onto (3, 4) counts as no move, because that cell is still remembered
    // from the last drag. The selection stays at (2, 2) until the pointer reaches a different
    // cell, here (3, 3).
    form.StringGrid1MouseMove({3, 4});
    EXPECT_EQ(form.StringGrid1.Selection(), (CellRect{2, 2, 2, 2}));
    form.StringGrid1MouseMove({3, 3});
    EXPECT_EQ(form.StringGrid1.Selection(), (CellRect{2, 2, 3, 3}));
}

// --- header clicks ----------------------------------------------------------------------------

TEST_F(EditTest, HeaderClicksWithOneAndTwoFixedColumns) {
    loadTable(5, 4); // columns 0..5, rows 0..4
    struct Case {
        int fixedCols;
        CellPos clicked;
        CellRect selection;
        CellPos current;
    };
    // With 1 fixed column, the corner selects all data cells, a row header selects its row and a
    // column header its column. The current cell lands at the far end: bottom-right, the last
    // column, or the last row. With 2 fixed columns the corner starts at column 2, and row 0 of
    // frozen column 1 selects that column itself.
    const Case cases[] = {
        {1, {0, 0}, {1, 1, 5, 4}, {5, 4}}, {1, {0, 2}, {1, 2, 5, 2}, {5, 2}},
        {1, {3, 0}, {3, 1, 3, 4}, {3, 4}}, {2, {0, 0}, {2, 1, 5, 4}, {5, 4}},
        {2, {1, 0}, {1, 1, 1, 4}, {1, 4}}, // a frozen column
        {2, {1, 2}, {3, 3, 3, 3}, {3, 3}}, // fixed, off row 0 and column 0: nothing
    };
    for (const Case& c : cases) {
        // The column spinner sets one more fixed column than its position, so position fixedCols -
        // 1 gives 1 or 2.
        form.UpDown2.Position = c.fixedCols - 1;
        form.UpDown2Click();
        // The current cell is reset to (3, 3) each time; a click on a fixed cell off row 0 and
        // column 0 leaves it there.
        form.StringGrid1.MoveCurrent(3, 3);
        form.StringGrid1.ClickCell(c.clicked.col, c.clicked.row);
        EXPECT_EQ(form.StringGrid1.Selection(), c.selection) << c.clicked;
        EXPECT_EQ(form.StringGrid1.Current(), c.current) << c.clicked;
    }
}

// --- status -----------------------------------------------------------------------------------

TEST_F(EditTest, StatusPanelZeroShowsTheCurrentCellsIdInHex) {
    struct Case {
        std::int64_t id;
        std::u16string text;
    };
    // Ids print as upper-case hex padded to 8 digits, so 0x2A gives 0000002A. Wider ids keep all
    // their digits, and an id of 0 empties the panel.
    const Case cases[] = {
        {0x2A, u" ID = 0000002A"},
        {0xFFFFFFFF, u" ID = FFFFFFFF"},
        {0x123456789AB, u" ID = 123456789AB"},
        {0, u""},
    };
    loadTable(2, 4);
    for (int i = 0; i < 4; ++i) {
        // Each case sets the id in column 2 of its own row, then enters that cell from column 1 of
        // the same row, so the panel is written by a move into the cell.
        form.StringGrid1.SetObjects(2, i + 1, cases[i].id);
        form.StringGrid1.MoveCurrent(1, i + 1);
        form.StringGrid1.MoveCurrent(2, i + 1);
        EXPECT_EQ(form.StatusPanels[0], cases[i].text) << std::hex << cases[i].id;
    }
}

TEST_F(EditTest, StatusPanelOneWarnsInColumnsWithoutDrawingTexts) {
    // Columns 1 and 2 are loaded without drawing texts.
    loadTable(4, 3, {1, 2});
    form.StringGrid1.MoveCurrent(3, 1);
    EXPECT_EQ(form.StatusPanels[1], u"");
    form.StringGrid1.MoveCurrent(1, 1);
    // Entering column 1 shows the warning, and column 2 keeps it; column 4 clears it.
    EXPECT_EQ(form.StatusPanels[1], u"新規作成不可");
    form.StringGrid1.MoveCurrent(2, 2); // another column without texts
    EXPECT_EQ(form.StatusPanels[1], u"新規作成不可");
    form.StringGrid1.MoveCurrent(4, 2);
    EXPECT_EQ(form.StatusPanels[1], u"");
    // Within one column the panel is not looked at again.
    form.StatusPanels[1] = u"left alone";
    form.StringGrid1.MoveCurrent(4, 3);
    EXPECT_EQ(form.StatusPanels[1], u"left alone");
}

TEST_F(EditTest, AColumnWhoseOnlyTextIsInAFrozenRowOneStillHoldsATextWhenPainted) {
    // Column 2 has no drawing texts except the id set at (2, 1).
    loadTable(3, 3, {2});
    form.StringGrid1.SetObjects(2, 1, 0x77);
    form.UpDown1.Position = 1;
    // UpDown1 at position 1 freezes rows 0 and 1, which puts that one id in a fixed row.
    form.UpDown1Click(); // rows 0 and 1 fixed
    form.StringGrid1.DrawCell(2, 2, {40, 40, 80, 60}, form.StringGrid1.CellState(2, 2, true));
    // Painting a data cell of column 2 fills nothing, so the id in the frozen row still counts as
    // the column's text.
    EXPECT_TRUE(host.canvas.fills.empty());
}

TEST_F(EditTest, ColumnsWithoutDrawingTextsArePaintedOnTheButtonFace) {
    // Column 2 is loaded without drawing texts.
    loadTable(3, 3, {2});
    form.StringGrid1.MoveCurrent(2, 2);
    const grid::PixelRect rect{80, 40, 120, 60};
    // Selected and focused: painted all the same.
    form.StringGrid1.DrawCell(2, 2, rect, form.StringGrid1.CellState(2, 2, true));
    ASSERT_EQ(host.canvas.fills.size(), 1u);
    // The fill widens the cell rect by 4 pixels on the left and 1 on the right and bottom, so {80,
    // 40, 120, 60} becomes {76, 40, 121, 61}.
    EXPECT_EQ(host.canvas.fills[0].rect, (grid::PixelRect{76, 40, 121, 61}));
    EXPECT_EQ(host.canvas.fills[0].colour, SystemColour::BtnFace);
    ASSERT_EQ(host.canvas.texts.size(), 1u);
    EXPECT_EQ(host.canvas.texts[0].rect, rect);
    // The cell's own text is then drawn into the unwidened rect.
    EXPECT_EQ(host.canvas.texts[0].text, u"2-2");

    // Fixed cells and columns with texts keep the grid's own painting.
    form.StringGrid1.DrawCell(2, 0, rect, form.StringGrid1.CellState(2, 0, true));
    form.StringGrid1.DrawCell(1, 2, rect, form.StringGrid1.CellState(1, 2, true));
    // Neither the header cell (2, 0) nor column 1, which has texts, adds a fill.
    EXPECT_EQ(host.canvas.fills.size(), 1u);
}

// --- edit tracking and the snapshot -----------------------------------------------------------

TEST_F(EditTest, TypingReachesTheSnapshotAtTheSecondClick) {
    struct Case {
        int movesAfterTyping;
        std::u16string afterBlockUndo;
    };
    // One move after typing leaves the snapshot as loaded, so block undo restores 2-2. A second
    // move folds the edit into the snapshot, so undo brings back typed.
    for (const Case& c : {Case{1, u"2-2"}, Case{2, u"typed"}}) {
        loadTable(4, 4);
        form.edtCol = form.edtRow = form.edtColOld = form.edtRowOld = 0;
        type(2, 2, u"typed");
        // editRect is the selection at the time of the edit, here the single typed cell.
        EXPECT_EQ(form.editRect, (CellRect{2, 2, 2, 2}));
        for (int i = 0; i < c.movesAfterTyping; ++i) {
            form.StringGrid1.MoveCurrent(3, 1 + i);
        }
        // Ctrl+Z is acted on at key release, and the key is still passed on, so 0x5A comes back.
        EXPECT_EQ(release(0x5A, true), 0x5A); // Ctrl+Z, left to the grid
        EXPECT_EQ(form.StringGrid1.Cells(2, 2), c.afterBlockUndo) << c.movesAfterTyping;
    }
}

TEST_F(EditTest, AClickOnADataCellPointsSaveRectAtTheLastEdit) {
    loadTable(4, 4);
    form.StringGrid1.SetSelection({1, 1, 3, 2}); // the editor opens on the current cell (3, 2)
    form.StringGrid1.SetEditorText(u"x");
    // Changing the editor text records the edited cell in edtCol and edtRow, and the whole
    // selection in editRect.
    EXPECT_EQ(form.edtCol, 3);
    EXPECT_EQ(form.edtRow, 2);
    EXPECT_EQ(form.editRect, (CellRect{1, 1, 3, 2}));
    // Moving to another data cell hands the last edit on: editRect goes to saveRect and edtCol to
    // edtColOld.
    form.StringGrid1.MoveCurrent(4, 4);
    EXPECT_EQ(form.saveRect, (CellRect{1, 1, 3, 2}));
    EXPECT_EQ(form.edtColOld, 3);
}

TEST_F(EditTest, AFoldPositionOutsideASmallerTableIsSkipped) {
    loadTable(5, 5);
    type(5, 5, u"typed");
    form.StringGrid1.MoveCurrent(1, 1);
    // A 2 x 2 table is loaded after the edit at (5, 5).
    loadTable(2, 2); // a new, smaller table
    form.StringGrid1.MoveCurrent(2, 2);
    // The fold at the next click finds (5, 5) outside the new table and skips it. The snapshot
    // keeps the new table's 3 rows, which are 2 data rows and the header.
    EXPECT_EQ(form.StringGrid2.RowCount(), 3);
}

// --- per-cell undo ----------------------------------------------------------------------------

TEST_F(EditTest, UndoButtonTakesBackCellsNewestFirst) {
    loadTable(3, 3);
    type(1, 1, u"A typed");
    type(2, 2, u"B typed");
    type(3, 3, u"C typed");
    form.StringGrid1.MoveCurrent(1, 3);
    // Three cells were typed into, so three records are held once the current cell has left the
    // last one.
    EXPECT_EQ(form.UndoCells().Count(), 3);

    struct Step {
        CellPos cell;
        std::u16string text;
    };
    // Each click takes the newest record and writes back the cell's loaded text. It then moves the
    // current cell and a one-cell selection there: (3, 3), then (2, 2), then (1, 1).
    for (const Step& step : {Step{{3, 3}, u"3-3"}, Step{{2, 2}, u"2-2"}, Step{{1, 1}, u"1-1"}}) {
        form.SpeedButton1Click();
        EXPECT_EQ(form.StringGrid1.Cells(step.cell.col, step.cell.row), step.text);
        EXPECT_EQ(form.StringGrid1.Current(), step.cell);
        EXPECT_EQ(form.StringGrid1.Selection(),
                  (CellRect{step.cell.col, step.cell.row, step.cell.col, step.cell.row}));
    }
    EXPECT_EQ(form.StringGrid1.Cells(2, 2), u"2-2");
    // With no records left, a click changes nothing, so the current cell stays at (1, 1).
    form.SpeedButton1Click(); // nothing left
    EXPECT_EQ(form.StringGrid1.Current(), (CellPos{1, 1}));
}

TEST_F(EditTest, UndoOfACellTakenUpButNotChangedRewritesItsOwnText) {
    loadTable(3, 3);
    form.StringGrid1.MoveCurrent(2, 3);
    form.StringGrid1.ShowEditor();
    // The editor was opened on (2, 3) and left without a change, yet a record is still made.
    form.StringGrid1.MoveCurrent(1, 1);
    form.SpeedButton1Click();
    // Undo writes back the text the cell already held, moves to the cell and uses up the record.
    EXPECT_EQ(form.StringGrid1.Cells(2, 3), u"2-3");
    EXPECT_EQ(form.StringGrid1.Current(), (CellPos{2, 3}));
    EXPECT_EQ(form.UndoCells().Count(), 0);
}

TEST_F(EditTest, UndoAfterANewTableUsesTheSamePositionOrDropsARecordOutsideIt) {
    loadTable(5, 5);
    // (1, 2) holds earlier before being typed over, so its record keeps earlier.
    form.StringGrid1.SetCells(1, 2, u"earlier");
    type(1, 2, u"old");
    type(5, 5, u"far");
    form.StringGrid1.MoveCurrent(1, 1);
    // The 3 x 3 table replaces the 5 x 5 one while both records remain.
    loadTable(3, 3);
    form.StringGrid1.MoveCurrent(3, 3);

    form.SpeedButton1Click(); // (5, 5) is outside: dropped, nothing moves
    EXPECT_EQ(form.StringGrid1.Current(), (CellPos{3, 3}));
    form.SpeedButton1Click(); // (1, 2) of the earlier table
    // Records apply by position, so the text kept from the old table is written into cell (1, 2)
    // of the new one.
    EXPECT_EQ(form.StringGrid1.Cells(1, 2), u"earlier");
    EXPECT_EQ(form.StringGrid1.Current(), (CellPos{1, 2}));
    EXPECT_EQ(form.UndoCells().Count(), 0);
}

// --- block undo -------------------------------------------------------------------------------

TEST_F(EditTest, CtrlZAfterACutRestoresAndMovesByTheCutsShape) {
    struct Case {
        CellRect cut;
        CellPos current;
    };
    // A cut over two or more columns sends the undo to its bottom-left cell, (2, 6); a one-column
    // cut sends it to its top cell, (2, 3).
    for (const Case& c : {Case{{2, 3, 4, 6}, {2, 6}}, Case{{2, 3, 2, 6}, {2, 3}}}) {
        loadTable(5, 7);
        form.StringGrid1.SetSelection(c.cut);
        // Ctrl+X is acted on at key release and swallowed, and it empties every cut cell.
        EXPECT_EQ(release(0x58, true), 0); // Ctrl+X
        EXPECT_EQ(form.StringGrid1.Cells(2, 3), u"");
        EXPECT_EQ(form.StringGrid1.Cells(c.cut.right, 6), u"");

        // Ctrl+Z restores the cut cells from the snapshot and is passed on to the grid, and UNDO1
        // ends up enabled.
        EXPECT_EQ(release(0x5A, true), 0x5A); // Ctrl+Z, left to the grid
        EXPECT_EQ(form.StringGrid1.Cells(2, 3), u"2-3");
        // loaded gives the text the table was loaded with.
        EXPECT_EQ(form.StringGrid1.Cells(c.cut.right, 6), loaded(c.cut.right, 6));
        EXPECT_EQ(form.StringGrid1.Current(), c.current) << c.cut;
        EXPECT_EQ(form.StringGrid1.Selection(),
                  (CellRect{c.current.col, c.current.row, c.current.col, c.current.row}));
        EXPECT_TRUE(form.UNDO1.Enabled);

        // A second Ctrl+Z restores the same snapshot again.
        form.StringGrid1.SetCells(2, 4, u"changed");
        release(0x5A, true);
        // A change made after the first restore is overwritten too, since restoring does not use
        // up the snapshot.
        EXPECT_EQ(form.StringGrid1.Cells(2, 4), u"2-4");
        EXPECT_EQ(log().back(), u"[Ctrl]+[Z]");
    }
}

TEST_F(EditTest, RestoreStaysInsideTheDataCells) {
    struct Case {
        CellRect saveRect;
        CellPos current;
    };
    // saveRect is clamped into data columns and rows 1 to 4 before the current cell moves, so {9,
    // 9, 12, 12} lands on (4, 4). A one-column rect goes to its top row, so {0, 2, 0, 3} gives (1,
    // 2).
    const Case cases[] = {
        {{0, 0, 0, 0}, {1, 1}}, // never set
        {{2, 5, 7, 9}, {2, 4}}, // from a larger table
        {{0, 2, 0, 3}, {1, 2}}, // the header column
        {{9, 9, 12, 12}, {4, 4}},
    };
    for (const Case& c : cases) {
        loadTable(4, 4);
        form.StringGrid1.MoveCurrent(3, 3);
        form.saveRect = c.saveRect;
        // The menu's undo moves the current cell and sets the anchor to the same cell.
        form.UNDO1Click();
        EXPECT_EQ(form.StringGrid1.Current(), c.current) << c.saveRect;
        EXPECT_EQ(form.StringGrid1.Anchor(), c.current) << c.saveRect;
    }
    EXPECT_EQ(log(), Lines{}); // the menu's undo logs nothing
}

TEST_F(EditTest, BlockUndoGivesBackTheSnapshotsSizeAndIds) {
    loadTable(3, 3);
    // After loading, the grid grows to 8 rows, and cell (1, 1) loses its id and its text.
    form.StringGrid1.SetRowCount(8);
    form.StringGrid1.SetObjects(1, 1, 0);
    form.StringGrid1.SetCells(1, 1, u"x");
    // Block undo copies the snapshot back whole: its row count of 4 (3 data rows and the header),
    // the text and the id.
    form.UNDO1Click();
    EXPECT_EQ(form.StringGrid1.RowCount(), 4);
    EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"1-1");
    EXPECT_EQ(form.StringGrid1.Objects(1, 1), 0x101);
}

} // namespace
} // namespace app::test
