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
    const std::string original = [&] {
        std::ifstream in(drawing, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Row 1 untouched (empty line), row 2 one change, row 3 emptied, row 4 two changes.
    writeFile(dir / "edits.tsv",
              "\xEF\xBB\xBF\r\nA-101\tボルト M8×25\r\n\t\t\t\r\nB-201\t平座金\tSUS316\t20\r\n");
    CommandRun r = run(runApply, {drawing.string(), (dir / "edits.tsv").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[更新] 編集 = 3, 追加 = 0, 削除 = 4\n");
    // The previous file is kept beside the drawing.
    ASSERT_TRUE(fs::exists(dir / "plan.bak"));
    std::ifstream bak(dir / "plan.bak", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bak), {}), original);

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

} // namespace
} // namespace cli
