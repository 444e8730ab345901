// SPDX-License-Identifier: Apache-2.0

// extract and apply on real DXF files, checked by an outside reader (python3 with ezdxf).

#include "cli/tablecommands.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace cli {
namespace {

namespace fs = std::filesystem;

fs::path sourceDir() {
    const char* dir = std::getenv("VERINOX_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::current_path();
}

struct CommandRun {
    int status = 0;
    std::string out;
    std::string err;
};

CommandRun run(int (*command)(const std::vector<std::string>&, std::istream&, std::ostream&,
                              std::ostream&),
               const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int status = command(args, in, out, err);
    return {status, out.str(), err.str()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs python3 with ezdxf on `script` and returns what it printed; fails the test when
// python3 with ezdxf is missing or the script fails.
std::string ezdxf(const std::string& script, const fs::path& drawing) {
    const char* python = std::getenv("VERINOX_PYTHON");
    const std::string interpreter = python ? python : "/usr/bin/python3";
    const fs::path scriptFile = drawing.parent_path() / "check.py";
    writeFile(scriptFile, script);
    const std::string command =
        interpreter + " " + scriptFile.string() + " " + drawing.string() + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n = 0;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
            output.append(buffer.data(), n);
        }
        const int status = pclose(pipe);
        EXPECT_EQ(status, 0) << "python3 with ezdxf failed (apt-get install python3-ezdxf):\n"
                             << output;
    } else {
        ADD_FAILURE() << "cannot run " << interpreter;
    }
    return output;
}

// Every model-space TEXT as "value @ x,y" with the alignment point for non-left texts,
// after an audit that must find nothing.
const char* kListTexts = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
if auditor.has_errors:
    print("audit errors:", [str(e) for e in auditor.errors]); sys.exit(1)
for t in doc.modelspace().query("TEXT"):
    p = t.dxf.align_point if t.dxf.halign else t.dxf.insert
    print("%s @ %g,%g" % (t.dxf.text, p[0], p[1]))
)";

class TableCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("verinox-cli-test-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        drawing = dir / "plan.dxf";
        fs::copy_file(sourceDir() / "examples" / "table.dxf", drawing);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    fs::path drawing;
};

TEST_F(TableCommandsTest, ExtractPrintsTheDataCellsAsClipboardText) {
    const CommandRun r = run(runExtract, {drawing.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "品番\t品名\t材質\t数量\r\n"
                     "A-101\tボルト M8×20\tSS400\t12\r\n"
                     "A-102\tナット M8\tSS400\t12\r\n"
                     "B-201\t平座金\tSUS304\t24\r\n"
                     "C-301\tブラケット\tSPCC\t2\r\n"
                     "C-302\tカバー\tABS\t1\r\n");
}

TEST_F(TableCommandsTest, ExtractAsJsonCarriesLogBoundariesAndIds) {
    const CommandRun r = run(runExtract, {drawing.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("{\"drawing\": \"plan.dxf\", \"log\": [\"Select = 34\", \"len=5\""),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"Line = 12, Text = 25\", \"Yoko = 7, Tate = 5\"]"), std::string::npos);
    EXPECT_NE(
        r.out.find("\"tate\": [10, 35, 80, 105, 120], \"yoko\": [100, 92, 84, 76, 68, 60, 52]"),
        std::string::npos);
    EXPECT_NE(r.out.find("\"rows\": 7, \"cols\": 5, \"cells\": [[{\"text\": \"品番\", \"id\": \""),
              std::string::npos);
}

TEST_F(TableCommandsTest, AWindowPicksOnlyWhatLiesInside) {
    // Around the table, leaving out the title above it.
    const CommandRun r = run(runExtract, {drawing.string(), "--window", "121,51,9,101", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"Select = 33\""), std::string::npos) << r.out;
}

TEST_F(TableCommandsTest, BadUsageAndBadDrawingsExitWithTwo) {
    writeFile(dir / "notes.dxf", "this is no drawing\n");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {drawing.string(), "--window", "1,2,3"},
        {drawing.string(), "--window", "1,2,3,x"},
        {drawing.string(), "--window", "0,0,1,1", "--crossing", "0,0,1,1"},
        {drawing.string(), "--frobnicate"},
        {(dir / "missing.dxf").string()},
        {(dir / "notes.dxf").string()},
    };
    for (const auto& args : cases) {
        const CommandRun r = run(runExtract, args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args.back());
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_NE(run(runExtract, {(dir / "notes.dxf").string()}).err.find("notes.dxf"),
              std::string::npos);
}

TEST_F(TableCommandsTest, ApplyWritesEditsErasuresAndNewTextsThatEzdxfReadsBack) {
    const std::string original = readFile(drawing);
    // Row 1 untouched (empty line), row 2 one change, row 3 emptied, row 4 two changes.
    writeFile(dir / "edits.tsv",
              "\xEF\xBB\xBF\r\nA-101\tボルト M8×25\r\n\t\t\t\r\nB-201\t平座金\tSUS316\t20\r\n");
    CommandRun r = run(runApply, {drawing.string(), (dir / "edits.tsv").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[更新] 編集 = 3, 追加 = 0, 削除 = 4\n");
    // The previous file is kept beside the drawing.
    ASSERT_TRUE(fs::exists(dir / "plan.bak"));
    EXPECT_EQ(readFile(dir / "plan.bak"), original);

    std::string texts = ezdxf(kListTexts, drawing);
    EXPECT_NE(texts.find("ボルト M8×25 @ 37,86"), std::string::npos) << texts;
    EXPECT_NE(texts.find("SUS316 @ 82,70"), std::string::npos) << texts;
    EXPECT_NE(texts.find("20 @ 118,70"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("A-102"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("ナット M8"), std::string::npos) << texts;

    // Typing into the emptied row makes copies of each column's reference, placed at the
    // reference's offset; the right-aligned quantity by its alignment point.
    writeFile(dir / "new.tsv", "\n\nA-103\tワッシャー\t\t7");
    r = run(runApply,
            {drawing.string(), (dir / "new.tsv").string(), "-o", (dir / "out.dxf").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[更新] 編集 = 0, 追加 = 3, 削除 = 0\n");
    texts = ezdxf(kListTexts, dir / "out.dxf");
    EXPECT_NE(texts.find("A-103 @ 12,78"), std::string::npos) << texts;
    EXPECT_NE(texts.find("ワッシャー @ 37,78"), std::string::npos) << texts;
    EXPECT_NE(texts.find("7 @ 118,78"), std::string::npos) << texts;
}

// A Japanese drawing of release 2000 in code page ANSI_932, made by ezdxf: a closed polyline
// frame, inner rules as lines, texts of several alignments, one empty cell.
const char* kMakeCp932Table = R"(import sys, ezdxf
doc = ezdxf.new("R2000")
doc.encoding = "cp932"  # sets $DWGCODEPAGE to ANSI_932
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (90, 0), (90, 30), (0, 30)], close=True)
for y in (10, 20):
    msp.add_line((0, y), (90, y))
for x in (30, 60):
    msp.add_line((x, 0), (x, 30))
def text(value, x, y, align):
    t = msp.add_text(value, dxfattribs={"height": 2.5})
    t.set_pos((x, y), align=align)
text("品番", 2, 23, "LEFT")
text("名称", 45, 25, "MIDDLE_CENTER")
text("数量", 88, 22, "RIGHT")
text("髙-1", 15, 15, "MIDDLE")
text("ボルト", 45, 12, "CENTER")
text("12", 88, 12, "BOTTOM_RIGHT")
text("髙-2", 2, 2, "LEFT")
text("3", 88, 8, "TOP_RIGHT")
doc.saveas(sys.argv[1])
)";

const char* kCheckCp932 = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
raw = open(sys.argv[1], "rb").read()
# 髙 has two codes in code page 932 (FBFC and EEE0): either one, but no \U+ escape.
print("encoding", doc.encoding, "raw", "新①髙" in raw.decode("cp932"), b"\\U+" in raw)
)";

TEST_F(TableCommandsTest, JapaneseDrawingInCodePage932GoesThroughExtractAndApply) {
    const fs::path japanese = dir / "cp932.dxf";
    ezdxf(kMakeCp932Table, japanese);
    CommandRun r = run(runExtract, {japanese.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "品番\t名称\t数量\r\n髙-1\tボルト\t12\r\n髙-2\t\t3\r\n");

    // One edit with characters only code page 932 holds, one new text in the empty cell.
    writeFile(dir / "edits.tsv", "新①髙\r\n\r\n髙-2\tワッシャー\r\n");
    r = run(runApply, {japanese.string(), (dir / "edits.tsv").string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "[更新] 編集 = 1, 追加 = 1, 削除 = 0\n");
    const std::string texts = ezdxf(kListTexts, japanese);
    EXPECT_NE(texts.find("新①髙 @ 2,23"), std::string::npos) << texts;
    // Copied from the column's centred text below the header, at its offset in its cell.
    EXPECT_NE(texts.find("ワッシャー @ 45,2"), std::string::npos) << texts;
    EXPECT_NE(texts.find("3 @ 88,8"), std::string::npos) << texts;
    EXPECT_EQ(ezdxf(kCheckCp932, japanese), "encoding cp932 raw True False\n");

    r = run(runExtract, {japanese.string()});
    EXPECT_EQ(r.out, "新①髙\t名称\t数量\r\n髙-1\tボルト\t12\r\n髙-2\tワッシャー\t3\r\n");
}

TEST_F(TableCommandsTest, ApplyExitsWithThreeWhenACellCannotBeWritten) {
    // Crossing the header row: its texts, the frame, the column rules and the rule below it.
    // The table then has one data row below the header, with no text to copy from.
    writeFile(dir / "edits.tsv", "\nX\n");
    const CommandRun r = run(
        runApply, {drawing.string(), (dir / "edits.tsv").string(), "--crossing", "9,101,121,91"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, "Row= 2, Col= 1 : 参照可能な ObjectID が見つかりません.\n"
                     "[更新] 編集 = 0, 追加 = 0, 削除 = 0\n");
}

TEST_F(TableCommandsTest, ApplyWithAnUnreadableEditsFileWritesNothing) {
    writeFile(dir / "bad.tsv", "A\xFF\n");
    const auto before = fs::last_write_time(drawing);
    CommandRun r = run(runApply, {drawing.string(), (dir / "bad.tsv").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("bad.tsv: not valid UTF-8 at byte offset 1"), std::string::npos) << r.err;
    r = run(runApply, {drawing.string(), (dir / "missing.tsv").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(fs::last_write_time(drawing), before);
    EXPECT_FALSE(fs::exists(dir / "plan.bak"));
}

// Tables of 3 x 3 cells (rules at x = 0, 30, 60, 90 and y = 0, 10, 20, 30) whose cells are
// MTEXT, made by ezdxf beside the path it is given: each attachment point, inline formatting,
// multi-line cells, a mixed table in code page 932 and malformed content.
const char* kMakeMTextTables = R"PY(import os, sys, ezdxf
out = os.path.dirname(sys.argv[1])

def table(version="R2018", codepage=None):
    doc = ezdxf.new(version)
    if codepage:
        doc.encoding = codepage
    msp = doc.modelspace()
    for y in (0, 10, 20, 30):
        msp.add_line((0, y), (90, y))
    for x in (0, 30, 60, 90):
        msp.add_line((x, 0), (x, 30))
    return doc, msp

def mtext(msp, text, x, y, attachment=1):
    return msp.add_mtext(text, dxfattribs={"insert": (x, y), "char_height": 2.5,
                                           "attachment_point": attachment})

# Attachment points 1..9, one per cell, each inserted inside its cell.
doc, msp = table()
for i in range(9):
    mtext(msp, "A%d" % (i + 1), 5 + 30 * (i % 3), 25 - 10 * (i // 3), i + 1)
doc.saveas(os.path.join(out, "attachments.dxf"))

# Inline formatting.
doc, msp = table()
cells = ["{\\fArial|b1|i0;\\H3.5;Bolt}", "\\H2.5x;M8", "a{\\C1;red}b",
         "\\S1^2; in", "%%c10 %%p0.1", "{\\Lunder}line",
         "{\\fArial;x}", "plain", "{\\fArial;y}"]
for i, t in enumerate(cells):
    mtext(msp, t, 2 + 30 * (i % 3), 28 - 10 * (i // 3))
doc.saveas(os.path.join(out, "formatting.dxf"))

# Multi-line cells.
doc, msp = table()
cells = ["one\\Ptwo", "single", "a\\P\\Pb", "x\\\\y {z}", "", "tab\\Pend", "r1", "r2", "r3"]
for i, t in enumerate(cells):
    if t:
        mtext(msp, t, 2 + 30 * (i % 3), 28 - 10 * (i // 3))
doc.saveas(os.path.join(out, "multiline.dxf"))

# Mixed, in code page 932: TEXT and MTEXT cells, and one cell with both (the MTEXT later).
doc, msp = table("R2000", "cp932")
msp.add_text("品番", dxfattribs={"insert": (2, 25), "height": 2.5})
mtext(msp, "名称\\P(英)", 32, 28)
msp.add_text("数量", dxfattribs={"insert": (62, 25), "height": 2.5})
msp.add_text("A-1", dxfattribs={"insert": (2, 15), "height": 2.5})
mtext(msp, "{\\fMS Gothic;ボルト}", 32, 18)
msp.add_text("12", dxfattribs={"insert": (62, 15), "height": 2.5})
msp.add_text("hidden", dxfattribs={"insert": (2, 5), "height": 2.5})
mtext(msp, "shown", 2, 8)
mtext(msp, "ナット", 32, 8)
doc.saveas(os.path.join(out, "mixed.dxf"))

# Malformed content.
doc, msp = table()
cells = ["{\\fArial;unclosed", "end\\", "\\U+12G4 bad", "r1", "r2", "r3", "s1", "s2", "s3"]
for i, t in enumerate(cells):
    mtext(msp, t, 2 + 30 * (i % 3), 28 - 10 * (i // 3))
doc.saveas(os.path.join(out, "malformed.dxf"))
)PY";

// Every model-space TEXT and MTEXT in file order as "raw | plain @ x,y", after an audit that
// must find nothing.
const char* kListMTexts = R"PY(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
if auditor.has_errors:
    print("audit errors:", [str(e) for e in auditor.errors]); sys.exit(1)
for t in doc.modelspace().query("TEXT MTEXT"):
    raw = t.text if t.dxftype() == "MTEXT" else t.dxf.text
    plain = t.plain_text() if t.dxftype() == "MTEXT" else raw
    print("%s %r | %r @ %g,%g" % (t.dxftype(), raw, plain, t.dxf.insert[0], t.dxf.insert[1]))
)PY";

class MTextTablesTest : public TableCommandsTest {
protected:
    void SetUp() override {
        TableCommandsTest::SetUp();
        ezdxf(kMakeMTextTables, dir / "attachments.dxf");
    }
    std::string extract(const std::string& name, bool mtext = true) {
        std::vector<std::string> args{(dir / name).string()};
        if (mtext) {
            args.push_back("--mtext");
        }
        const CommandRun r = run(runExtract, args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
};

TEST_F(MTextTablesTest, ExtractReadsMTextCellsAsPlainTextWithTheOption) {
    const struct {
        const char* drawing;
        const char* tsv;
    } cases[] = {
        // Placed by the insertion point whatever the attachment point.
        {"attachments.dxf", "A1\tA2\tA3\r\nA4\tA5\tA6\r\nA7\tA8\tA9\r\n"},
        {"formatting.dxf", "Bolt\tM8\taredb\r\n1/2 in\t\xC3\x98"
                           "10 \xC2\xB1"
                           "0.1\tunderline\r\nx\tplain\ty\r\n"},
        // A cell with line breaks (or a TAB or a quote) goes out quoted, quotes doubled.
        {"multiline.dxf", "\"one\ntwo\"\tsingle\t\"a\n\nb\"\r\nx\\y z\t\t\"tab\nend\"\r\n"
                          "r1\tr2\tr3\r\n"},
        // The later of two texts in one cell, here the MTEXT, is shown.
        {"mixed.dxf", "品番\t\"名称\n(英)\"\t数量\r\nA-1\tボルト\t12\r\nshown\tナット\t\r\n"},
        // Read as far as it goes: an unclosed brace, a backslash at the end, a bad \U+.
        {"malformed.dxf", "unclosed\tend\\\t\\U+12G4 bad\r\nr1\tr2\tr3\r\ns1\ts2\ts3\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extract(c.drawing), c.tsv) << c.drawing;
    }
    // Without the option the texts alone make the table, as ever.
    EXPECT_EQ(extract("mixed.dxf", false), "品番\t\t数量\r\nA-1\t\t12\r\nhidden\t\t\r\n");
}

TEST_F(MTextTablesTest, ApplyKeepsWrappingFormattingDropsTheRestAndLogsIt) {
    const fs::path drawingFile = dir / "formatting.dxf";
    const std::string before = ezdxf(kListMTexts, drawingFile);
    // Row 1: a new value inside kept font and height codes, one with a height code alone
    // unchanged, one whose inner colour goes; row 2 untouched; row 3: a line break, an
    // emptied cell, a new value.
    writeFile(dir / "edits.tsv", "Nut\tM8\ta-b\r\n\r\n\"new\nline\"\t\t{q}\\\r\n");
    const CommandRun r = run(runApply, {drawingFile.string(), (dir / "edits.tsv").string(),
                                        "--mtext", "-o", (dir / "out.dxf").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Row= 1, Col= 3 : MTEXT の文字書式を外しました.\n"
                     "[更新] 編集 = 4, 追加 = 0, 削除 = 1\n");
    const std::string after = ezdxf(kListMTexts, dir / "out.dxf");
    std::string expected = before;
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"'{\\\\fArial|b1|i0;\\\\H3.5;Bolt}' | 'Bolt'",
              "'{\\\\fArial|b1|i0;\\\\H3.5;Nut}' | 'Nut'"},
             {"'a{\\\\C1;red}b' | 'aredb'", "'a-b' | 'a-b'"},
             {"'{\\\\fArial;x}' | 'x'", "'{\\\\fArial;new\\\\Pline}' | 'new\\nline'"},
             {"MTEXT 'plain' | 'plain' @ 32,8\n", ""},
             {"'{\\\\fArial;y}' | 'y'", "'{\\\\fArial;\\\\{q\\\\}\\\\\\\\}' | '{q}\\\\'"},
         }) {
        const std::size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in\n" << expected;
        expected.replace(at, from.size(), to);
    }
    EXPECT_EQ(after, expected);
    // Read again, the edited cells give back what was typed.
    EXPECT_EQ(extract("out.dxf"), "Nut\tM8\ta-b\r\n1/2 in\t\xC3\x98"
                                  "10 \xC2\xB1"
                                  "0.1\tunderline\r\n\"new\nline\"\t\t{q}\\\r\n");
}

TEST_F(MTextTablesTest, ANewCellCopiesItsColumnsMTextAtTheSameOffset) {
    writeFile(dir / "edits.tsv", "\nx\\y z\t\"two\nlines\"\n");
    const CommandRun r =
        run(runApply, {(dir / "multiline.dxf").string(), (dir / "edits.tsv").string(), "--mtext"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[更新] 編集 = 0, 追加 = 1, 削除 = 0\n");
    const std::string texts = ezdxf(kListMTexts, dir / "multiline.dxf");
    // Copied from "r2" at (32, 8), 2 right of its column and 2 below its row's top.
    EXPECT_NE(texts.find("MTEXT 'two\\\\Plines' | 'two\\nlines' @ 32,18\n"), std::string::npos)
        << texts;
    EXPECT_NE(texts.find("MTEXT 'r2' | 'r2' @ 32,8\n"), std::string::npos) << texts;
}

TEST_F(MTextTablesTest, MixedTableInCodePage932TakesQuotedMultiLineEdits) {
    const fs::path drawingFile = dir / "mixed.dxf";
    writeFile(dir / "edits.tsv", "品番\t\"名称\r\n(和)\"\t\"数\"\"量\"\r\n\r\nshown②\r\n");
    const CommandRun r =
        run(runApply, {drawingFile.string(), (dir / "edits.tsv").string(), "--mtext"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[更新] 編集 = 3, 追加 = 0, 削除 = 0\n");
    const std::string texts = ezdxf(kListMTexts, drawingFile);
    EXPECT_NE(texts.find("MTEXT '名称\\\\P(和)' | '名称\\n(和)' @ 32,28\n"), std::string::npos)
        << texts;
    EXPECT_NE(texts.find("TEXT '数\"量' | '数\"量' @ 62,25\n"), std::string::npos) << texts;
    // The text hidden under the MTEXT stays as it was.
    EXPECT_NE(texts.find("TEXT 'hidden' | 'hidden' @ 2,5\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("MTEXT 'shown②' | 'shown②' @ 2,8\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("MTEXT '{\\\\fMS Gothic;ボルト}'"), std::string::npos) << texts;
    EXPECT_EQ(extract("mixed.dxf"),
              "品番\t\"名称\n(和)\"\t\"数\"\"量\"\r\nA-1\tボルト\t12\r\nshown②\tナット\t\r\n");
}

TEST_F(MTextTablesTest, MalformedMTextKeepsItsBytesUnlessEdited) {
    const fs::path drawingFile = dir / "malformed.dxf";
    writeFile(dir / "edits.tsv", "\nR1\n");
    CommandRun r = run(runApply, {drawingFile.string(), (dir / "edits.tsv").string(), "--mtext"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = readFile(drawingFile);
    for (const char* kept : {"\n{\\fArial;unclosed\n", "\nend\\\n", "\n\\U+12G4 bad\n"}) {
        EXPECT_NE(bytes.find(kept), std::string::npos) << kept;
    }
    EXPECT_NE(bytes.find("\nR1\n"), std::string::npos);

    writeFile(dir / "edits.tsv", "fixed\tend\\\t\\U+12G4 bad\n");
    r = run(runApply, {drawingFile.string(), (dir / "edits.tsv").string(), "--mtext"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Row= 1, Col= 1 : MTEXT の文字書式を外しました.\n"
                     "[更新] 編集 = 1, 追加 = 0, 削除 = 0\n");
    EXPECT_EQ(extract("malformed.dxf"),
              "fixed\tend\\\t\\U+12G4 bad\r\nR1\tr2\tr3\r\ns1\ts2\ts3\r\n");
}

// The CAD's table object, with the block option: read from its cells (the title merged over
// the first row), a cell's new text written where the CAD keeps it (the entity, the
// table-content object, the picture block) and read back by ezdxf; an empty cell cannot be
// filled, and says so.
TEST_F(TableCommandsTest, ATableObjectIsReadFromItsCellsAndWrittenWhereTheCadKeepsIt) {
    const fs::path table = dir / "table.dxf";
    fs::copy_file(sourceDir() / "tests" / "data" / "dxf-samples" / "acad_table_simple.dxf", table);
    EXPECT_EQ(run(runExtract, {table.string()}).out.find("Title"), std::string::npos);
    CommandRun r = run(runExtract, {table.string(), "--blocks"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Title\t\t\r\n1\t2\t3\r\n4\t5\t6\r\n");
    writeFile(dir / "edits.tsv", "Tabelle\tnew\r\n\r\n\t55\t\r\n");
    r = run(runApply, {table.string(), (dir / "edits.tsv").string(), "--blocks"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, "Row= 1, Col= 2 : 表オブジェクトの空いたセルには書き込めません.\n"
                     "[更新] 編集 = 2, 追加 = 0, 削除 = 2\n");
    EXPECT_EQ(run(runExtract, {table.string(), "--blocks"}).out,
              "Tabelle\t\t\r\n1\t2\t3\r\n\t55\t\r\n");
    const std::string read = ezdxf(R"PY(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print(sorted(e.text for e in doc.blocks.get("*T1") if e.dxftype() == "MTEXT"))
)PY",
                                   table);
    EXPECT_NE(read.find("['', '', '1', '2', '3', '55', 'Tabelle']"), std::string::npos) << read;
    std::string tables;
    const std::string script = (sourceDir() / "tests" / "drawing" / "ezdxf_acadtable.py").string();
    const std::string command = "/usr/bin/python3 " + script + " " + (dir / "plan.dxf").string() +
                                " " + table.string() + " 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n = 0;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
            tables.append(buffer.data(), n);
        }
        EXPECT_EQ(pclose(pipe), 0) << tables;
    }
    EXPECT_NE(tables.find("entity|Tabelle|||1|2|3||55|"), std::string::npos) << tables;
    EXPECT_NE(tables.find("content|Tabelle|1|2|3||55|"), std::string::npos) << tables;
}

} // namespace
} // namespace cli
