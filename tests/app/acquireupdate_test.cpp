// SPDX-License-Identifier: Apache-2.0

// "取得" and "更新" through the form against an in-memory CAD, and against a DXF drawing where
// the drawing's kinds of text matter.

#include "app/tncadvnxform.h"
#include "cadlink/dxf/drawingsession.h"
#include "cadlink/nowindows.h"
#include "fakehost.h"
#include "support/fakecad.h"
#include "support/fakewindows.h"

#include <gtest/gtest.h>
#include <limits>

namespace app {
namespace {

using support::FakeCad;
using support::FakeTextData;
using Lines = std::vector<std::u16string>;

// A drawn table of 3 data rows and 2 columns: boundaries x = 0, 30, 60 and y = 0, -10, -20,
// -30. The frame is a closed polyline; the inner rules are lines.
class AcquireUpdateTest : public ::testing::Test {
protected:
    AcquireUpdateTest() {
        cadWindow = windows.AddWindow(u"AutoCAD 2024 - [table.dwg]", u"Afx:400000:8:10003:0:0");
        cad.SetAppWindow(cadWindow);
        cad.SetDrawingName(u"table.dwg");
        form.AttachCad(cad, windows);

        frame = cad.AddPoly({0, 0, 60, 0, 60, -30, 0, -30}, true);
        pick = {frame, cad.AddLine({30, 0, 0}, {30, -30, 0}),
                cad.AddLine({0, -10, 0}, {60, -10, 0}), cad.AddLine({0, -20, 0}, {60, -20, 0})};
        header1 = cad.AddText(u"品番", {2, -8, 0});
        header2 = cad.AddText(FakeTextData{u"数量", 1, {40, -8, 0}, {45, -7, 0}});
        a1 = cad.AddText(u"A-1", {2, -18, 0});
        qty1 = cad.AddText(FakeTextData{u"12", 1, {50, -18, 0}, {55, -17, 0}});
        b2 = cad.AddText(u"B-2", {2, -28, 0});
        xline = cad.AddOther(u"AcDbXline");
        for (auto id : {header1, header2, a1, qty1, b2, xline}) {
            pick.push_back(id);
        }
        cad.SetPickResult(pick);
    }

    void acquire() {
        form.Button1Click();
        cad.ClearCallLog();
        form.Memo1.Clear();
    }

    test::FakeHost host;
    FakeCad cad;
    support::FakeWindows windows;
    TncadVNXForm form{host};
    cadlink::WindowHandle cadWindow = 0;
    std::int64_t frame = 0, header1 = 0, header2 = 0, a1 = 0, qty1 = 0, b2 = 0, xline = 0;
    std::vector<std::int64_t> pick;
};

TEST_F(AcquireUpdateTest, AcquireReadsThePickIntoTheGrid) {
    cad.AddPickSet(u"ssTemp", {a1}); // left over from an interrupted run
    form.UpDown1.Position = 2;
    form.Memo1.Add(u"old line");
    host.onProcessMessages = [&] { host.ticks += 250; };

    form.Button1Click();

    EXPECT_EQ(form.Memo1.Lines(), (Lines{u"Select = 10", u"len=5", u"2.500 sec",
                                         u"Line = 7, Text = 5", u"Yoko = 4, Tate = 3"}));
    EXPECT_EQ(form.Caption, u"table.dwg");
    EXPECT_EQ(form.UpDown1.Position, 0);
    ASSERT_EQ(form.StringGrid1.RowCount(), 4);
    ASSERT_EQ(form.StringGrid1.ColCount(), 3);
    EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"品番");
    EXPECT_EQ(form.StringGrid1.Objects(1, 1), header1);
    // Alignment code 1 places a text by its alignment point (45, -7): column 2.
    EXPECT_EQ(form.StringGrid1.Cells(2, 1), u"数量");
    EXPECT_EQ(form.Model.TextAry[1].base, (cadlink::Point3{45, -7, 0}));
    EXPECT_EQ(form.StringGrid1.Cells(2, 3), u"");
    EXPECT_EQ(form.StringGrid2.Cells(1, 3), u"B-2");
    EXPECT_TRUE(form.Button2.Enabled);
    EXPECT_TRUE(form.UpDown1.Enabled);
    EXPECT_EQ(form.StatusPanels[0], u"");
    EXPECT_EQ(form.ProgressBar1.Position, 0);
    EXPECT_EQ(form.ProgressBar1.Max, 10);
    EXPECT_EQ(host.processMessagesCalls, 10);
    // The pick ran in the reused set, which is gone afterwards.
    EXPECT_TRUE(cad.Calls("AddPickSet").empty());
    EXPECT_TRUE(cad.PickSetNames().empty());
    ASSERT_TRUE(cad.LastPickFilter());
    EXPECT_EQ(cad.LastPickFilter()->values, (std::vector<std::u16string>{u"TEXT,*LINE"}));
    EXPECT_EQ(cad.LastPickFilter()->codes, (std::vector<std::int16_t>{0}));
    EXPECT_EQ(host.windowEvents, (std::vector<std::string>{"minimize", "restore"}));
    EXPECT_TRUE(host.sleeps.empty());
    // The cancel character went to the CAD's window first.
    ASSERT_FALSE(windows.Messages().empty());
    EXPECT_EQ(windows.Messages()[0].cbData, 4u);
    EXPECT_EQ(windows.Messages()[0].data, std::u16string(u"\x0003") + u'\0');
}

TEST_F(AcquireUpdateTest, AcquireWithoutARunningCadOnlyResetsTheStatus) {
    cad.SetRunning(false);
    form.UpDown2.Position = 1;
    form.StatusPanels[1] = u"新規作成不可";
    form.ProgressBar1.Position = 4;
    form.Button1Click();
    EXPECT_EQ(form.UpDown2.Position, 0);
    EXPECT_EQ(form.StatusPanels[1], u"");
    EXPECT_EQ(form.ProgressBar1.Position, 0);
    EXPECT_EQ(form.Memo1.Text(), u"");
    EXPECT_EQ(form.Caption, u"Verinox  2023.2.10");
    EXPECT_TRUE(windows.Messages().empty());
    EXPECT_EQ(cad.CallLog(), (std::vector<std::string>{"IsCadRunning"}));
}

TEST_F(AcquireUpdateTest, AMinimisedCadWindowIsRestoredBeforeThePick) {
    windows.Window(cadWindow).minimized = true;
    form.Button1Click();
    const std::string hex = FakeCad::Hex(cadWindow);
    EXPECT_EQ(windows.WindowOps(), (std::vector<std::string>{"foreground " + hex, "restore " + hex,
                                                             "foreground " + hex}));
    EXPECT_EQ(host.sleeps, (std::vector<std::uint32_t>{500}));
}

TEST_F(AcquireUpdateTest, AnEmptyPickRebuildsFromThePreviousHarvest) {
    acquire();
    form.StringGrid1.SetCells(1, 2, u"typed");
    cad.SetPickResult({});
    form.Button1Click();
    EXPECT_EQ(form.Memo1.Lines(),
              (Lines{u"Select = 0", u"Line = 7, Text = 5", u"Yoko = 4, Tate = 3"}));
    EXPECT_EQ(form.StringGrid1.Cells(1, 2), u"A-1");
    EXPECT_TRUE(cad.PickSetNames().empty());
}

// Edits that "更新" has not written are thrown away by a new pick only when the user says so;
// a grid that holds nothing unwritten is picked again without a question.
TEST_F(AcquireUpdateTest, AcquireAsksBeforeThrowingAwayUnwrittenEdits) {
    acquire();
    form.Button1Click();
    EXPECT_TRUE(host.questions.empty());
    cad.ClearCallLog();

    struct Case {
        int col, row;
        const char16_t* value;
    };
    for (const Case edit : {Case{1, 2, u"typed"}, Case{2, 3, u"new"}, Case{1, 3, u""}}) {
        acquire();
        form.StringGrid1.SetCells(edit.col, edit.row, edit.value);
        host.questions.clear();
        host.confirmAnswer = false;
        form.Button1Click();
        EXPECT_EQ(host.questions, (Lines{u"更新していない変更があります。破棄して取得しますか？"}));
        EXPECT_EQ(form.StringGrid1.Cells(edit.col, edit.row), edit.value);
        EXPECT_EQ(cad.CallLog(), (std::vector<std::string>{"IsCadRunning"}));
        EXPECT_EQ(form.Memo1.Text(), u"");

        host.confirmAnswer = true;
        form.Button1Click();
        EXPECT_NE(form.StringGrid1.Cells(edit.col, edit.row), edit.value);
    }
}

TEST_F(AcquireUpdateTest, PolylinesAddOneLinePerSegment) {
    struct Case {
        std::vector<double> vertices;
        bool closed;
        const char16_t* log;
        std::size_t lines;
    };
    const Case cases[] = {{{0, 0, 10, 0, 10, -10, 0, -10}, true, u"len=5", 4},
                          {{0, 0, 10, 0, 10, -10}, false, u"len=3", 2},
                          {{5, 5}, false, u"len=1", 0},
                          {{}, true, u"len=0", 0}};
    for (const auto& c : cases) {
        const auto id = cad.AddPoly(c.vertices, c.closed);
        cad.SetPickResult({id});
        form.Button1Click();
        EXPECT_EQ(form.Memo1.Lines()[1], c.log);
        EXPECT_EQ(form.Model.LineAry.size(), c.lines) << c.vertices.size() << " values";
    }
    const auto closedId = cad.AddPoly({0, 0, 10, 0, 10, -10, 0, -10}, true);
    cad.SetPickResult({closedId});
    form.Button1Click();
    EXPECT_EQ(form.Model.LineAry.back(), (table::TVnxLine{{0, -10, 0}, {0, 0, 0}}));
}

// Only x and y of a point are ever used: a z that is not finite keeps the entity, an x or y
// that is not finite leaves it out.
TEST_F(AcquireUpdateTest, HarvestLooksAtXAndYOnlyForFiniteness) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        cadlink::Point3 point;
        bool kept;
    };
    const Case cases[] = {
        {"finite", {5, -5, 0}, true},     {"z NaN", {5, -5, nan}, true},
        {"z +inf", {5, -5, inf}, true},   {"z -inf", {5, -5, -inf}, true},
        {"x NaN", {nan, -5, 0}, false},   {"y +inf", {5, inf, 0}, false},
        {"x -inf", {-inf, -5, 0}, false},
    };
    for (const Case& c : cases) {
        const auto lineFrom = cad.AddLine(c.point, {5, -25, 0});
        const auto lineTo = cad.AddLine({25, -5, 0}, c.point);
        const auto inserted = cad.AddText(u"insert", c.point);
        const auto aligned = cad.AddText(FakeTextData{u"align", 1, {1, -1, 0}, c.point});
        cad.SetPickResult({lineFrom, lineTo, inserted, aligned});
        form.Button1Click();
        const std::size_t expected = c.kept ? 2 : 0;
        ASSERT_EQ(form.Model.LineAry.size(), expected) << c.what;
        ASSERT_EQ(form.Model.TextAry.size(), expected) << c.what;
        if (c.kept) {
            EXPECT_EQ(form.Model.LineAry[0].st.y, -5) << c.what;
            EXPECT_EQ(form.Model.LineAry[1].ed.x, 5) << c.what;
            EXPECT_EQ(form.Model.TextAry[0].objID, inserted) << c.what;
            EXPECT_EQ(form.Model.TextAry[1].base.x, 5) << c.what;
        }
    }
}

TEST_F(AcquireUpdateTest, AFailureWhileHarvestingKeepsThePreviousHarvestAndRemovesTheSet) {
    acquire();
    const auto before = form.Model.TextAry;
    cad.FailOn("TextValue", b2);
    EXPECT_THROW(form.Button1Click(), cadlink::CadError);
    EXPECT_EQ(form.Model.TextAry, before);
    EXPECT_TRUE(cad.PickSetNames().empty());
    EXPECT_FALSE(form.Busy());
    // The grid was not rebuilt.
    EXPECT_EQ(form.StringGrid1.Cells(1, 3), u"B-2");
}

TEST_F(AcquireUpdateTest, UpdateWritesEditsOnceAndThenNothing) {
    acquire();
    form.StringGrid1.SetCells(1, 2, u"A-1 改");
    form.Button2Click();
    EXPECT_EQ(form.Memo1.Lines(), (Lines{u"[更新] 編集 = 1, 追加 = 0, 削除 = 0"}));
    EXPECT_EQ(cad.Text(a1).value, u"A-1 改");
    EXPECT_EQ(form.StringGrid2.Cells(1, 2), u"A-1 改");
    EXPECT_TRUE(cad.Calls("Regenerate").empty());
    EXPECT_EQ(form.ProgressBar1.Max, 6);
    EXPECT_EQ(form.ProgressBar1.Position, 0);

    form.Memo1.Clear();
    cad.ClearCallLog();
    form.Button2Click();
    EXPECT_EQ(form.Memo1.Lines(), (Lines{u"[更新] 編集 = 0, 追加 = 0, 削除 = 0"}));
    EXPECT_TRUE(cad.Calls("ObjectById").empty());
}

TEST_F(AcquireUpdateTest, EmptyingACellErasesItsTextAndRegeneratesOnce) {
    acquire();
    form.StringGrid1.SetCells(1, 2, u"");
    form.StringGrid1.SetCells(1, 3, u"");
    form.StringGrid1.SetCells(1, 1, u" "); // blanks are not empty
    form.Button2Click();
    EXPECT_EQ(form.Memo1.Lines(), (Lines{u"[更新] 編集 = 1, 追加 = 0, 削除 = 2"}));
    EXPECT_FALSE(cad.Exists(a1));
    EXPECT_FALSE(cad.Exists(b2));
    EXPECT_EQ(cad.Text(header1).value, u" ");
    EXPECT_EQ(form.StringGrid1.Objects(1, 2), 0);
    EXPECT_EQ(form.Model.TextAry[2].objID, 0);
    EXPECT_EQ(form.Model.TextAry[2].sText, u"");
    EXPECT_EQ(cad.Calls("Regenerate"), (std::vector<std::string>{"Regenerate(0)"}));
}

TEST_F(AcquireUpdateTest, NewTextsCopyTheColumnsReferenceAtItsOffset) {
    acquire();
    // Column 2's reference is the text of row 2, placed by its alignment point (55, -17):
    // 25 right of x = 30 and 7 below y = -10.
    form.StringGrid1.SetCells(2, 3, u"7");
    form.Button2Click();
    EXPECT_EQ(form.Memo1.Lines(), (Lines{u"[更新] 編集 = 0, 追加 = 1, 削除 = 0"}));
    const std::int64_t id = form.StringGrid1.Objects(2, 3);
    ASSERT_NE(id, 0);
    EXPECT_EQ(cad.Text(id).value, u"7");
    EXPECT_EQ(cad.Text(id).alignCode, 1);
    EXPECT_EQ(cad.Text(id).alignPoint, (cadlink::Point3{55, -27, 0}));
    const auto& record = form.Model.TextAry.back();
    EXPECT_EQ(record.objID, id);
    EXPECT_EQ(record.sText, u"7");
    EXPECT_EQ(record.base, (cadlink::Point3{55, -27, 0}));
    EXPECT_FALSE(cad.HasUncommittedChanges(id));

    // A second update with no edits changes nothing.
    form.Memo1.Clear();
    form.Button2Click();
    EXPECT_EQ(form.Memo1.Lines(), (Lines{u"[更新] 編集 = 0, 追加 = 0, 削除 = 0"}));
}

TEST_F(AcquireUpdateTest, PerCellFailuresAreLoggedAndTheWalkGoesOn) {
    acquire();
    // Row 2, column 1: its text was erased in the CAD meanwhile.
    form.StringGrid1.SetCells(1, 2, u"changed");
    cad.FailOn("ObjectById", a1);
    // Row 3, column 2: a new text whose commit fails; the copy is erased again.
    form.StringGrid1.SetCells(2, 3, u"9");
    // Row 3, column 1: edited fine, with the first commit; the copy's is the second.
    cad.FailOn("Commit", 0, 2);
    form.StringGrid1.SetCells(1, 3, u"B-3");
    const auto textsBefore = cad.TextIds();
    const auto recordsBefore = form.Model.TextAry.size();

    form.Button2Click();

    EXPECT_EQ(form.Memo1.Lines(), (Lines{u"Row= 2, Col= 1 : 無効な ObjectID です.",
                                         u"Row= 3, Col= 2 : 参照可能な ObjectID が見つかりません.",
                                         u"[更新] 編集 = 1, 追加 = 0, 削除 = 0"}));
    EXPECT_EQ(cad.TextIds(), textsBefore);
    EXPECT_EQ(form.Model.TextAry.size(), recordsBefore);
    EXPECT_EQ(form.StringGrid1.Objects(2, 3), 0);
    EXPECT_EQ(cad.Text(b2).value, u"B-3");
}

TEST_F(AcquireUpdateTest, AFailedCommitIsTriedAgainByTheNextUpdate) {
    acquire();
    form.StringGrid1.SetCells(1, 2, u"new");
    cad.FailOn("Commit", a1, 1);
    form.Button2Click();
    EXPECT_EQ(form.Memo1.Lines()[0], u"Row= 2, Col= 1 : 無効な ObjectID です.");
    EXPECT_EQ(form.Model.TextAry[2].sText, u"A-1");
    form.Memo1.Clear();
    form.Button2Click();
    EXPECT_EQ(form.Memo1.Lines(), (Lines{u"[更新] 編集 = 1, 追加 = 0, 削除 = 0"}));
    EXPECT_EQ(cad.Text(a1).value, u"new");
}

TEST_F(AcquireUpdateTest, AColumnWhoseOnlyTextIsInRowOneHasNoReference) {
    // Column 2 keeps only its header text.
    cad.SetPickResult({frame, pick[1], pick[2], pick[3], header1, header2, a1, b2});
    acquire();
    form.StringGrid1.SetCells(2, 2, u"x");
    form.Button2Click();
    EXPECT_EQ(form.Memo1.Lines(), (Lines{u"Row= 2, Col= 2 : 参照可能な ObjectID が見つかりません.",
                                         u"[更新] 編集 = 0, 追加 = 0, 削除 = 0"}));
}

TEST_F(AcquireUpdateTest, UpdateWithoutARunningCadSendsNothing) {
    acquire();
    windows.ClearMessages();
    cad.SetRunning(false);
    form.StringGrid1.SetCells(1, 2, u"x");
    form.ProgressBar1.Position = 3;
    form.Button2Click();
    EXPECT_EQ(form.ProgressBar1.Position, 0);
    EXPECT_EQ(form.Memo1.Text(), u"");
    EXPECT_TRUE(windows.Messages().empty());
}

TEST_F(AcquireUpdateTest, UpdateOfAGridWithoutDataCellsStillTakesTheSnapshot) {
    form.StringGrid1.SetColCount(1);
    form.StringGrid2.SetCells(0, 0, u"stale");
    form.Button2Click();
    EXPECT_EQ(form.ProgressBar1.Max, 0);
    EXPECT_EQ(form.Memo1.Lines(), (Lines{u"[更新] 編集 = 0, 追加 = 0, 削除 = 0"}));
    EXPECT_EQ(form.StringGrid2.ColCount(), 1);
    EXPECT_EQ(form.StringGrid2.Cells(0, 0), u"");
}

TEST_F(AcquireUpdateTest, ACommandStartedWhileAnotherRunsIsRefused) {
    acquire();
    form.StringGrid1.SetCells(1, 2, u"x");
    int nested = 0;
    host.onProcessMessages = [&] {
        if (nested++ == 0) {
            form.Button1Click();
            form.Button2Click();
        }
    };
    form.Button2Click();
    EXPECT_EQ(form.Memo1.Lines(), (Lines{u"[更新] 編集 = 1, 追加 = 0, 削除 = 0"}));
    EXPECT_TRUE(cad.Calls("PickOnScreen").empty());
}

// A table of 3 data rows drawn in a DXF drawing (x = 0, 30, 60; y = 0 to -30): single-line
// texts in its first column, multi-line texts in its second; the third row is empty. The
// single-line text of row 2 holds the line-break mark as a character.
const std::string kMixedTextTable =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1027\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n5\n10\n10\n0\n20\n0\n11\n60\n21\n0\n"
    "0\nLINE\n5\n11\n10\n0\n20\n-10\n11\n60\n21\n-10\n"
    "0\nLINE\n5\n12\n10\n0\n20\n-20\n11\n60\n21\n-20\n"
    "0\nLINE\n5\n13\n10\n0\n20\n-30\n11\n60\n21\n-30\n"
    "0\nLINE\n5\n14\n10\n0\n20\n0\n11\n0\n21\n-30\n"
    "0\nLINE\n5\n15\n10\n30\n20\n0\n11\n30\n21\n-30\n"
    "0\nLINE\n5\n16\n10\n60\n20\n0\n11\n60\n21\n-30\n"
    "0\nTEXT\n5\n20\n10\n2\n20\n-8\n40\n2.5\n1\nNo\n"
    "0\nMTEXT\n5\n21\n10\n32\n20\n-2\n40\n2.5\n71\n1\n1\nQty\n"
    "0\nTEXT\n5\n22\n10\n2\n20\n-18\n40\n2.5\n1\nA\xe2\x86\xb5"
    "1\n"
    "0\nMTEXT\n5\n23\n10\n32\n20\n-12\n40\n2.5\n71\n1\n1\n1\\P2\n"
    "0\nENDSEC\n0\nEOF\n";

// A line break can be written only into a multi-line text, and only while picks take them:
// the cells of multi-line texts, and empty cells of a column whose new texts are copied from
// one. Elsewhere the grid's line-break mark is a character of the cell.
TEST(LineBreakCells, OnlyCellsOfMultiLineTextsTakeLineBreaks) {
    cadlink::dxf::DrawingSession session;
    session.SetDocument(drawing::Document::fromBytes(kMixedTextTable, "mixed.dxf"), "mixed.dxf");
    cadlink::dxf::RectanglePick everything;
    session.SetPickProvider(&everything);
    session.SetMTextCells(true);
    cadlink::NoWindows desktop;
    test::FakeHost host;
    TncadVNXForm form{host};
    form.AttachCad(session, desktop);
    form.Button1Click();
    ASSERT_EQ(form.StringGrid1.RowCount(), 4);
    ASSERT_EQ(form.StringGrid1.ColCount(), 3);
    EXPECT_EQ(form.StringGrid1.Cells(1, 2), u"A\u21B51");
    EXPECT_EQ(form.StringGrid1.Cells(2, 2), u"1\n2");

    const struct {
        int col, row;
        bool takes;
    } cells[] = {
        {1, 1, false}, {2, 1, true},  {1, 2, false},
        {2, 2, true},  {1, 3, false}, {2, 3, true}, // empty: new texts copy row 2's
        {0, 2, false}, {2, 0, false}, {3, 1, false},
    };
    for (const auto& c : cells) {
        EXPECT_EQ(form.CellTakesLineBreaks(c.col, c.row), c.takes) << c.col << ", " << c.row;
    }
    session.SetMTextCells(false);
    for (const auto& c : cells) {
        EXPECT_FALSE(form.CellTakesLineBreaks(c.col, c.row)) << c.col << ", " << c.row;
    }

    // A new text copied from a multi-line text is one: its line break is written as such, and
    // its cell goes on taking them.
    session.SetMTextCells(true);
    form.StringGrid1.SetCells(2, 3, u"3\n4");
    form.Button2Click();
    EXPECT_EQ(form.LastUpdate.added, 1);
    EXPECT_NE(session.Document().toBytes().find("3\\P4"), std::string::npos);
    EXPECT_TRUE(form.CellTakesLineBreaks(2, 3));
}

} // namespace
} // namespace app
