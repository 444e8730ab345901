// SPDX-License-Identifier: Apache-2.0

// Clipboard and block edits, the candidate list and find and replace, through the form's
// handlers.

#include "app/virtualkeys.h"
#include "editfixture.h"
#include "support/fakecad.h"
#include "support/fakewindows.h"

#include <gtest/gtest.h>

namespace app::test {
namespace {

using grid::CellPos;
using grid::CellRect;

using vk::kA;
using vk::kC;
using vk::kDelete;
using vk::kV;
using vk::kX;
using vk::kZ;

// --- copy ------------------------------------------------------------------------------------

TEST_F(EditTest, CtrlCPutsTheCellsOnTheClipboardAndShowsThemAtTheTopOfTheLog) {
    loadTable(3, 3);
    form.Memo1.SetVisibleLines(2);
    for (int i = 0; i < 6; ++i) {
        form.Log(u"earlier");
    }
    // With cell (3, 2) empty, the second copied row ends in a bare tab.
    form.StringGrid1.SetCells(3, 2, u"");
    form.StringGrid1.SetSelection({2, 1, 3, 2});

    // A release that returns 0 was swallowed by the grid's handler.
    EXPECT_EQ(release(kC, true), 0);
    // Cells of a row are joined by tabs, and every row, the last included, ends in CR LF.
    EXPECT_EQ(host.clipboard, u"2-1\t3-1\r\n2-2\t\r\n");
    // The six earlier lines are gone, so the copy replaces the log's text rather than appending to
    // it.
    EXPECT_EQ(log(), (Lines{u"2-1\t3-1", u"2-2\t", u"[Ctrl]+[C]"}));
    // Although only two lines are visible, the log scrolls back to the top and the caret goes to
    // the start, as after SetText, so the copied text is what shows.
    EXPECT_EQ(form.Memo1.TopLine(), 0);
    EXPECT_EQ(form.Memo1.CaretPos(), 0u);
    EXPECT_EQ(form.saveRect, (CellRect{})); // copy takes no snapshot
}

TEST_F(EditTest, PopupCopyOfEmptyCellsLeavesOnlyTheCopiedTextInTheLog) {
    loadTable(3, 3);
    form.Log(u"earlier");
    form.StringGrid1.SetSelection({1, 1, 2, 2});
    // The four cells are emptied first, so each copied row is a lone tab followed by CR LF.
    form.ClearSelection(form.StringGrid1, form.StringGrid2);
    form.N2Click();
    EXPECT_EQ(host.clipboard, u"\t\r\n\t\r\n");
    // The copy from the popup logs no key name, and the earlier line is replaced as well.
    EXPECT_EQ(form.Memo1.Text(), u"\t\r\n\t\r\n");
}

TEST_F(EditTest, ALockedClipboardIsTriedTenTimesAndTheCutStillEmpties) {
    struct Case {
        bool byKey;
        Lines log;
    };
    for (const Case& c : {Case{true, {u"earlier", u"[Ctrl]+[X]"}}, Case{false, {u"earlier"}}}) {
        loadTable(3, 3);
        form.Memo1.Clear();
        form.Log(u"earlier");
        // Assigning a fresh FakeHost resets the counters in the same object the form was built
        // with, so each case counts from zero.
        host = FakeHost{};
        host.clipboard = u"before";
        host.clipboardLocked = true;
        form.StringGrid1.SetSelection({1, 1, 2, 2});
        if (c.byKey) {
            EXPECT_EQ(release(kX, true), 0);
        } else {
            form.N1Click();
        }
        // Each of the ten attempts is followed by a 250 ms sleep, and the fake's Sleep advances
        // ticks, giving 10 x 250 = 2500.
        EXPECT_EQ(host.clipboardAttempts, 10);
        EXPECT_EQ(host.sleeps, std::vector<std::uint32_t>(10, 250));
        EXPECT_EQ(host.ticks, 2500u);
        EXPECT_EQ(host.messages, Lines{u"クリップボードへのコピーに失敗しました．"});
        // The failed copy leaves the old clipboard text alone.
        EXPECT_EQ(host.clipboard, u"before");
        // The key path logs only the key name and keeps "earlier", while the popup path logs
        // nothing.
        EXPECT_EQ(log(), c.log);
        // The cut empties the cells even though the copy failed.
        EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"");
        EXPECT_EQ(form.StringGrid1.Cells(2, 2), u"");

        // The snapshot was taken before the cut, so undo brings back the loaded texts.
        form.UNDO1Click();
        EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"1-1");
        EXPECT_EQ(form.StringGrid1.Cells(2, 2), u"2-2");
    }
}

TEST_F(EditTest, PutClipboardTextSleepsAfterEveryFailedAttempt) {
    host.clipboardFailures = 2;
    // Two failures and then a success give 3 attempts, with sleeps only after the two failures.
    EXPECT_TRUE(form.PutClipboardText(u"x", 10));
    EXPECT_EQ(host.clipboardAttempts, 3);
    EXPECT_EQ(host.sleeps, (std::vector<std::uint32_t>{250, 250}));

    host = FakeHost{};
    // With zero tries the clipboard is never touched and the call fails.
    EXPECT_FALSE(form.PutClipboardText(u"x", 0));
    EXPECT_EQ(host.clipboardAttempts, 0);
}

// --- key releases -----------------------------------------------------------------------------

TEST_F(EditTest, KeyReleasesSwallowLogAndActAsTheTableSays) {
    struct Case {
        const char* name;
        std::uint16_t key;
        bool ctrl;
        bool swallowed;
        std::u16string lastLog; // empty: nothing logged
        bool cleared;           // the selection emptied
    };
    // Undo and select all are logged but not swallowed, and a letter without Ctrl or one outside
    // the table is neither swallowed nor logged.
    const Case cases[] = {
        {"delete", kDelete, false, true, u"[DELETE]", true},
        {"ctrlDelete", kDelete, true, true, u"[DELETE]", true}, // no Ctrl command follows
        {"cut", kX, true, true, u"[Ctrl]+[X]", true},
        {"copy", kC, true, true, u"[Ctrl]+[C]", false},
        {"paste", kV, true, true, u"[Ctrl]+[V]", false},
        {"undo", kZ, true, false, u"[Ctrl]+[Z]", false},
        {"selectAll", kA, true, false, u"[Ctrl]+[A]", false},
        {"xWithoutCtrl", kX, false, false, u"", false},
        {"otherLetter", 0x42, true, false, u"", false},
    };
    for (const Case& c : cases) {
        loadTable(3, 3);
        form.Memo1.Clear();
        host.clipboard.clear();
        form.StringGrid1.SetSelection({1, 1, 2, 2});
        // Swallowed means the handler set the key code to 0.
        EXPECT_EQ(release(c.key, c.ctrl) == 0, c.swallowed) << c.name;
        const Lines lines = log();
        EXPECT_EQ(lines.empty() ? u"" : lines.back(), c.lastLog) << c.name;
        // The key name must appear exactly once, so no path logs it twice.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.lastLog), c.lastLog.empty() ? 0 : 1)
            << c.name;
        // Cell (1, 1) was loaded as "1-1", so an empty cell shows the selection was cleared.
        EXPECT_EQ(form.StringGrid1.Cells(1, 1).empty(), c.cleared) << c.name;
    }
}

TEST_F(EditTest, CtrlASelectsAllDataCells) {
    loadTable(4, 3);
    form.UpDown1.Position = 1;
    // With UpDown1 at 1, Ctrl+A's selection below starts at row 2 rather than row 1.
    form.UpDown1Click();
    release(kA, true);
    EXPECT_EQ(form.StringGrid1.Selection(), (CellRect{1, 2, 4, 3}));
    // Select all leaves the current cell on the bottom-right data cell.
    EXPECT_EQ(form.StringGrid1.Current(), (CellPos{4, 3}));
}

TEST_F(EditTest, DeleteReleasedInTheEditorEmptiesEverySelectedCell) {
    loadTable(3, 3);
    form.StringGrid1.SetSelection({1, 1, 2, 2});
    form.StringGrid1.SetEditorText(u"2-"); // Delete removed one character of (2, 2)
    // The editor's text "2-" is committed to (2, 2) before the snapshot, as the snapshot check
    // below shows, and only then is every selected cell emptied.
    release(kDelete);
    for (const CellPos p : {CellPos{1, 1}, CellPos{2, 1}, CellPos{1, 2}, CellPos{2, 2}}) {
        EXPECT_EQ(form.StringGrid1.Cells(p.col, p.row), u"") << p;
    }
    EXPECT_EQ(form.StringGrid1.EditorText(), u"");
    // Clearing empties texts but keeps ids: 0x100 * 2 + 2 = 0x202.
    EXPECT_EQ(form.StringGrid1.Objects(2, 2), 0x202);
    // saveRect records the cleared block for a later block undo.
    EXPECT_EQ(form.saveRect, (CellRect{1, 1, 2, 2}));
    EXPECT_EQ(form.StringGrid2.Cells(2, 2), u"2-");
}

// --- paste ------------------------------------------------------------------------------------

// Column 1 of a 2 x 6 table after pasting `clipboard` into the selection (1, 1)-(1, 5).
Lines pastedColumn(EditTest& t, TncadVNXForm& form, FakeHost& host, const std::u16string& clip) {
    (void)t;
    host.clipboard = clip;
    form.StringGrid1.SetSelection({1, 1, 1, 5});
    // N3Click is the popup's paste.
    form.N3Click();
    Lines column;
    for (int r = 1; r <= 6; ++r) {
        // Both columns are joined with "|" so that writes past the one-column selection show up.
        column.push_back(form.StringGrid1.Cells(1, r) + u"|" + form.StringGrid1.Cells(2, r));
    }
    return column;
}

TEST_F(EditTest, TwoLinesPastedIntoFiveRowsRepeatWhateverTheLineBreaks) {
    // Rows 1, 3 and 5 get the first line and rows 2 and 4 the second; row 6 lies outside the
    // selection and keeps "1-6|2-6", and column 2 is written although the selection covers only
    // column 1.
    const Lines expected{u"a|b", u"c|d", u"a|b", u"c|d", u"a|b", u"1-6|2-6"};
    // A trailing CR LF, no final break and bare line feeds all give the same two lines.
    for (const std::u16string clip : {u"a\tb\r\nc\td\r\n", u"a\tb\r\nc\td", u"a\tb\nc\td\n"}) {
        loadTable(2, 6);
        EXPECT_EQ(pastedColumn(*this, form, host, clip), expected);
    }
    // The snapshot and saveRect were taken before the paste.
    EXPECT_EQ(form.saveRect, (CellRect{1, 1, 1, 5}));
    // The snapshot holds row 2's text from before the paste.
    EXPECT_EQ(form.StringGrid2.Cells(1, 2), u"1-2");
    EXPECT_EQ(form.StringGrid1.Current(), (CellPos{1, 5})); // the selection is unchanged
}

TEST_F(EditTest, QuotedFieldsKeepTabsAndLineFeedsInOneCell) {
    loadTable(3, 4);
    // The clipboard is larger than the one-cell selection, so it is laid out once from (1, 1) and
    // not repeated.
    host.clipboard = u"\"l1\r\nl2\"\tz\r\nw\t\"p\tq\"r\t\"say \"\"hi\"\"\"\r\n";
    form.StringGrid1.SetSelection({1, 1, 1, 1});
    EXPECT_EQ(release(kV, true), 0);
    // The quoted line keeps its line feed; the text after its closing quote is a line of its
    // own.
    EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"l1\nl2");
    EXPECT_EQ(form.StringGrid1.Cells(2, 1), u"2-1");
    // Row 2 begins with an empty cell because the tab directly follows the closing quote's line.
    EXPECT_EQ(form.StringGrid1.Cells(1, 2), u"");
    EXPECT_EQ(form.StringGrid1.Cells(2, 2), u"z");
    EXPECT_EQ(form.StringGrid1.Cells(1, 3), u"w");
    EXPECT_EQ(form.StringGrid1.Cells(2, 3), u"p\tq");
    // The "r" after the quoted "p\tq" lands in column 3, and the fourth field has no data column
    // left, so nothing of it appears.
    EXPECT_EQ(form.StringGrid1.Cells(3, 3), u"r");
    EXPECT_EQ(form.StringGrid1.Cells(1, 4), u"1-4");
    EXPECT_EQ(log(), Lines{u"[Ctrl]+[V]"});
}

TEST_F(EditTest, AClipboardWithoutTextStillTakesTheSnapshot) {
    loadTable(2, 2);
    form.StringGrid1.SetCells(1, 1, u"typed");
    form.StringGrid1.SetSelection({1, 1, 2, 2});
    host.clipboard.clear();
    form.N3Click();
    // With no text on the clipboard, no cell changes.
    EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"typed");
    // The snapshot was still taken: StringGrid2 holds "typed", not the loaded "1-1".
    EXPECT_EQ(form.StringGrid2.Cells(1, 1), u"typed");
    EXPECT_EQ(form.saveRect, (CellRect{1, 1, 2, 2}));
}

// --- candidate list ---------------------------------------------------------------------------

TEST_F(EditTest, CandidatesAreTheColumnsDistinctNonBlankTextsSorted) {
    loadTable(3, 8);
    // The blanks "" and "  " are dropped, the duplicate "A" shows once, and " A" stays apart from
    // "A"; the ideographic space U+3000 is kept as a candidate.
    const Lines column{u"A", u" A", u"abc", u"ABC", u"\u3000", u"  ", u"", u"A"};
    for (int r = 1; r <= 8; ++r) {
        form.StringGrid1.SetCells(2, r, column[r - 1]);
    }
    // The current cell (2, 7) is the empty one, so a cancel leaves it empty.
    form.StringGrid1.MoveCurrent(2, 7);
    host.candidateChoice = std::nullopt;
    // The result is true once a popup was shown, even if the user cancels it.
    EXPECT_TRUE(form.makeInputList());
    ASSERT_EQ(host.candidateLists.size(), 1u);
    Lines shown = host.candidateLists[0];
    ASSERT_EQ(shown.size(), 5u);
    // "abc" and "ABC" next to each other, in either order.
    const auto abc = std::find(shown.begin(), shown.end(), u"abc");
    const auto ABC = std::find(shown.begin(), shown.end(), u"ABC");
    ASSERT_TRUE(abc != shown.end() && ABC != shown.end());
    // The two spellings are adjacent, but their relative order is left open.
    EXPECT_EQ(std::abs(abc - ABC), 1);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (Lines{u" A", u"A", u"ABC", u"abc", u"\u3000"}));
    EXPECT_EQ(form.StringGrid1.Cells(2, 7), u""); // cancelled: nothing written

    // Picking " A" writes it with its leading space.
    const Lines& items = host.candidateLists[0];
    // The choice is the index of " A" in the list as shown.
    host.candidateChoice =
        static_cast<int>(std::find(items.begin(), items.end(), u" A") - items.begin());
    form.makeInputList();
    EXPECT_EQ(form.StringGrid1.Cells(2, 7), u" A");
}

TEST_F(EditTest, ABlankColumnShowsNoPopupAndTheSingleValueIsOffered) {
    loadTable(2, 3);
    for (int r = 1; r <= 3; ++r) {
        form.StringGrid1.SetCells(1, r, r == 2 ? u" \t" : u"");
        form.StringGrid1.SetCells(2, r, r == 3 ? u"only" : u"");
    }
    form.StringGrid1.MoveCurrent(1, 1);
    // Column 1 holds only "", " \t" and "", so no popup appears and the call returns false.
    EXPECT_FALSE(form.makeInputList());
    EXPECT_TRUE(host.candidateLists.empty());

    form.StringGrid1.MoveCurrent(2, 1);
    host.candidateChoice = 0; // Enter on the preselected first item
    // Ctrl+Space opens the list.
    press(u' ', true);
    EXPECT_EQ(host.candidateLists.back(), Lines{u"only"});
    EXPECT_EQ(form.StringGrid1.Cells(2, 1), u"only");

    // A double-click opens the list as well.
    form.StringGrid1DblClick();
    EXPECT_EQ(host.candidateLists.size(), 2u);
    EXPECT_EQ(log(), (Lines{u"[Ctrl]+[Space]", u"[DblClick]"}));
}

TEST_F(EditTest, ThePopupStandsAboveRightOfTheCellOnItsScreen) {
    struct Case {
        const char* name;
        Point gridOrigin;
        int leftCol, topRow;
        CellPos current;
        Point topLeft;
    };
    // Columns 40 wide, rows 20 high; the grid stands at (8, 41) in the window; the popup is
    // 300 x 210. (x, y) = origin + (8, 41) + the widths and heights from LeftCol and TopRow
    // up to the current cell; the popup at (x + 40, y - 230).
    const Case cases[] = {
        {"plain", {100, 500}, 1, 1, {3, 4}, {100 + 8 + 80 + 40, 500 + 41 + 60 - 230}},
        {"scrolled", {100, 500}, 2, 3, {3, 4}, {100 + 8 + 40 + 40, 500 + 41 + 20 - 230}},
        {"rightEdge", {1700, 500}, 1, 1, {3, 4}, {1920 - 300, 500 + 41 + 60 - 230}},
        {"topEdge", {100, 10}, 1, 1, {3, 2}, {100 + 8 + 80 + 40, 0}},
        {"secondScreenRight", {3500, 500}, 1, 1, {3, 4}, {3840 - 300, 500 + 41 + 60 - 230}},
        {"screenAboveTheFirst", {100, -900}, 1, 1, {1, 1}, {100 + 8 + 40, -1080}},
    };
    // Three screens: the primary one, one to its right and one above it.
    host.screens = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {0, -1080, 1920, 0}};
    for (const Case& c : cases) {
        loadTable(5, 6);
        host.gridOrigin = c.gridOrigin;
        form.StringGrid1.SetLeftCol(c.leftCol);
        form.StringGrid1.SetTopRow(c.topRow);
        form.StringGrid1.MoveCurrent(c.current.col, c.current.row);
        form.makeInputList();
        ASSERT_FALSE(host.candidateListPositions.empty());
        EXPECT_EQ(host.candidateListPositions.back(), c.topLeft) << c.name;
    }
}

// --- find and replace -------------------------------------------------------------------------

TEST_F(EditTest, ReplaceRunsOverEveryCellOfTheSelectionAfterTheSnapshot) {
    loadTable(3, 3);
    form.StringGrid1.SetCells(1, 1, u"aabb");
    form.StringGrid1.SetCells(2, 1, u"xaby");
    form.StringGrid1.SetCells(1, 2, u"aA");
    form.StringGrid1.SetSelection({1, 1, 2, 2});
    host.onReplaceDialog = [](TnTextTikanFormState& dialog) {
        dialog.Edit1 = u"ab";
        dialog.Edit2 = u"";
        return true;
    };
    form.N21Click();
    // The dialog opens with the top-left cell's text to find, an empty replacement and CheckBox1
    // ticked.
    EXPECT_EQ(host.replaceDialogs[0].Edit1, u"aabb"); // the top-left cell's text
    EXPECT_EQ(host.replaceDialogs[0].Edit2, u"");
    EXPECT_TRUE(host.replaceDialogs[0].CheckBox1);
    // "aabb" becomes "ab": the "ab" formed by the replacement is not replaced again.
    EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"ab");
    EXPECT_EQ(form.StringGrid1.Cells(2, 1), u"xy");
    // "aA" holds no lowercase "ab", so it stays.
    EXPECT_EQ(form.StringGrid1.Cells(1, 2), u"aA");
    EXPECT_EQ(form.StringGrid2.Cells(1, 1), u"aabb");
    EXPECT_EQ(form.saveRect, (CellRect{1, 1, 2, 2}));
    // Replace writes nothing to the log.
    EXPECT_EQ(log(), Lines{});

    // The block undo takes the whole replacement back and ends on the bottom-left cell.
    form.UNDO1Click();
    EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"aabb");
    EXPECT_EQ(form.StringGrid1.Cells(2, 1), u"xaby");
    // The undo ends on the block's bottom-left cell, (1, 2).
    EXPECT_EQ(form.StringGrid1.Current(), (CellPos{1, 2}));
}

TEST_F(EditTest, ReplaceIsCaseSensitiveAndTheDialogKeepsItsState) {
    loadTable(2, 2);
    form.StringGrid1.SetCells(1, 1, u"aA");
    form.StringGrid1.MoveCurrent(1, 1);
    // "大文字/小文字を無視" ticked or not, only the capital is replaced.
    for (const bool ignoreCase : {true, false}) {
        form.StringGrid1.SetCells(1, 1, u"aA");
        host.onReplaceDialog = [ignoreCase](TnTextTikanFormState& dialog) {
            dialog.Edit1 = u"A";
            dialog.Edit2 = u"x";
            dialog.CheckBox1 = ignoreCase;
            return true;
        };
        form.N21Click();
        // Whether CheckBox1 is ticked or not, only the capital "A" is replaced.
        EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"ax") << ignoreCase;
    }

    form.StringGrid1.SetCells(1, 1, u"aA");
    host.onReplaceDialog = [](TnTextTikanFormState&) { return true; };
    form.N21Click();
    // Edit1 is the cell's text again; the replacement and the box are as left.
    EXPECT_EQ(host.replaceDialogs[2].Edit1, u"aA");
    EXPECT_EQ(host.replaceDialogs[2].Edit2, u"x");
    EXPECT_FALSE(host.replaceDialogs[2].CheckBox1);
    // "aA" replaced by "x" gives "x".
    EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"x");
}

TEST_F(EditTest, CancelledOrEmptyReplaceChangesNoCell) {
    loadTable(2, 2);
    form.StringGrid1.SetCells(1, 1, u"typed");
    form.StringGrid1.SetSelection({1, 1, 2, 2});
    form.saveRect = {2, 2, 2, 2};
    // A cancelled dialog takes no snapshot and leaves saveRect as set.
    form.N21Click(); // the fake cancels
    EXPECT_EQ(form.StringGrid2.Cells(1, 1), u"1-1");
    EXPECT_EQ(form.saveRect, (CellRect{2, 2, 2, 2}));

    host.onReplaceDialog = [](TnTextTikanFormState& dialog) {
        dialog.Edit1.clear();
        return true;
    };
    // An empty search text changes no cell but still takes the snapshot and sets saveRect.
    form.N21Click();
    EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"typed");
    EXPECT_EQ(form.StringGrid2.Cells(1, 1), u"typed");
    EXPECT_EQ(form.saveRect, (CellRect{1, 1, 2, 2}));
}

// --- while a long command runs ----------------------------------------------------------------

// "更新" lets events run after every cell; the block commands would rewrite the grid it walks.
TEST(EditWhileBusyTest, BlockCommandsAreRefusedWhileUpdateWalksTheGrid) {
    FakeHost host;
    support::FakeCad cad;
    support::FakeWindows windows;
    TncadVNXForm form{host};
    const auto cadWindow = windows.AddWindow(u"AutoCAD 2024 - [t.dwg]", u"Afx:400000:8:10003:0:0");
    cad.SetAppWindow(cadWindow);
    form.AttachCad(cad, windows);
    // A 60 x 20 outline, split at x = 30 and y = -10, with one text in each quarter gives a 2 x 2
    // table: a b over c d.
    cad.SetPickResult({cad.AddPoly({0, 0, 60, 0, 60, -20, 0, -20}, true),
                       cad.AddLine({30, 0, 0}, {30, -20, 0}),
                       cad.AddLine({0, -10, 0}, {60, -10, 0}), cad.AddText(u"a", {2, -8, 0}),
                       cad.AddText(u"b", {32, -8, 0}), cad.AddText(u"c", {2, -18, 0}),
                       cad.AddText(u"d", {32, -18, 0})});
    form.Button1Click();
    ASSERT_EQ(form.StringGrid1.Cells(2, 2), u"d");
    form.Memo1.Clear();
    form.StringGrid1.SetSelection({1, 1, 2, 2});
    host.clipboard = u"pasted";

    bool tried = false;
    // The commands are tried only at the first event pump during Button2Click, while the form
    // reports Busy.
    host.onProcessMessages = [&] {
        if (tried) {
            return;
        }
        tried = true;
        ASSERT_TRUE(form.Busy());
        for (const std::uint16_t key : {kDelete, kX, kV, kZ}) {
            std::uint16_t k = key;
            form.StringGrid1KeyUp(k, true);
        }
        form.N1Click();
        form.N3Click();
        form.UNDO1Click();
        host.onReplaceDialog = [](TnTextTikanFormState&) { return true; };
        form.N21Click();
        // Every block command was refused: no cell, row count, clipboard or log changed, and no
        // replace dialog was shown.
        EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"a");
        EXPECT_EQ(form.StringGrid1.RowCount(), 3);
        EXPECT_TRUE(host.replaceDialogs.empty());
        EXPECT_EQ(host.clipboard, u"pasted");
        EXPECT_EQ(form.Memo1.Text(), u"");
        // Copying only reads the grid: it still works.
        std::uint16_t c = kC;
        form.StringGrid1KeyUp(c, true);
        EXPECT_EQ(host.clipboard, u"a\tb\r\nc\td\r\n");
    };
    form.Button2Click();
    EXPECT_TRUE(tried);
    // After Button2Click, undo stays disabled.
    EXPECT_FALSE(form.UNDO1.Enabled);
}

} // namespace
} // namespace app::test
