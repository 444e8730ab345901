// SPDX-License-Identifier: Apache-2.0

#include "drawing/document.h"
#include "drawing/documentindexer.h"
#include "drawing/dxferror.h"
#include "drawing/lineview.h"
#include "drawing/polylineview.h"
#include "drawing/textview.h"
#include "fuzz/documentfuzzcheck.h"
#include "testsupport.h"

#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace drawing {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Collects only the regular .dxf or .DXF files directly inside the directory, so the "broken"
// subdirectory is left out, and sorts them because directory_iterator gives no fixed order, which
// keeps runs and failure traces in the same order.
std::vector<fs::path> sampleFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".dxf" || ext == ".DXF")) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string withoutHandles(const std::string& dump) {
    std::string out;
    std::size_t start = 0;
    while (start < dump.size()) {
        const std::size_t end = dump.find('\n', start);
        const std::size_t blank = dump.find(' ', start);
        out += dump.substr(blank + 1, end - blank);
        start = end + 1;
    }
    return out;
}

// Opening must leave a sample unmodified, and both toBytes and save must give back the file's
// exact bytes.
TEST(DocumentSamples, EverySampleComesBackByteIdenticalAndSavesIdentically) {
    const fs::path dir = testing::samplesDir();
    testing::ScratchDir scratch;
    const std::vector<fs::path> files = sampleFiles(dir);
    // Guards against an empty or misplaced samples directory, which would otherwise let the loop
    // pass without checking anything.
    ASSERT_GE(files.size(), 15u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string original = testing::readFile(file);
        const Document document = Document::open(file);
        EXPECT_FALSE(document.isModified());
        EXPECT_TRUE(document.toBytes() == original);
        const fs::path copy = scratch / file.filename().string();
        document.save(copy);
        EXPECT_TRUE(testing::readFile(copy) == original);
    }
}

TEST(DocumentSamples, ModelSpaceReadsAsEzdxfReadsIt) {
    REQUIRE_EZDXF();
    // ezdxf 0.18 refuses these three; they are covered by the round trip above.
    const std::set<std::string> refusedByEzdxf = {"AC1003_LINE_Example.dxf", "ASCII_R12.dxf",
                                                  "cc_dxflib.dxf"};
    for (const fs::path& file : sampleFiles(testing::samplesDir())) {
        if (refusedByEzdxf.count(file.filename().string())) {
            continue;
        }
        SCOPED_TRACE(file.filename().string());
        std::string expected;
        // The script's output lands in expected; a nonzero exit prints that output, so the failure
        // shows what the script said.
        ASSERT_EQ(testing::runPythonScript("ezdxf_dump.py", {file.string()}, expected), 0)
            << expected;
        std::string ours = testing::dumpModelSpace(Document::open(file));
        if (file.filename() == "Leica_Disto_S910.dxf") {
            // ezdxf gives this R12 file's entities new handles; compare the rest.
            ours = withoutHandles(ours);
            expected = withoutHandles(expected);
        }
        EXPECT_EQ(ours, expected);
    }
}

TEST(DocumentSamples, BrokenFilesBehaveAsDocumented) {
    const fs::path dir = testing::samplesDir() / "broken";

    // Bytes after EOF survive the round trip, yet only the single entity before EOF is indexed.
    const fs::path trash = dir / "R12_with_trash_beyond_EOF.dxf";
    const Document withTrash = Document::open(trash);
    EXPECT_TRUE(withTrash.toBytes() == testing::readFile(trash));
    EXPECT_EQ(withTrash.modelSpaceEntities().size(), 1u);

    EXPECT_THAT([&] { Document::open(dir / "bin_dxf_r2000.dxf"); },
                ::testing::ThrowsMessage<DxfError>(HasSubstr("binary DXF is not supported")));
    EXPECT_THAT([&] { Document::open(dir / "duplicate_handles.dxf"); },
                ::testing::ThrowsMessage<DxfError>(HasSubstr("duplicate handle")));

    // Entities without handles can never be found by a handle, so nothing binds to them.
    const Document empty = Document::open(dir / "empty_handles.dxf");
    EXPECT_TRUE(empty.toBytes() == testing::readFile(dir / "empty_handles.dxf"));
    EXPECT_EQ(empty.modelSpaceEntities().size(), 8u);
    // Entities without a 5 group report handle 0, and findByHandle(0) finds nothing even though
    // eight such entities exist.
    for (EntityId id : empty.modelSpaceEntities()) {
        EXPECT_EQ(empty.entity(id).handle(), 0);
    }
    EXPECT_FALSE(empty.findByHandle(0));
}

TEST(DocumentSamples, JapaneseR13DrawingUsesMicrosoftCp932) {
    const Document document = Document::open(testing::samplesDir() / "small_r13.dxf");
    EXPECT_EQ(document.acadVersion(), "AC1012");
    EXPECT_EQ(document.codec().converterName(), "windows-932");
}

// One malformed input: name labels the case, bytes is the input, line is the line the error must
// name (0 where the file as a whole is at fault) and reason is a substring the error's reason must
// contain.
struct BadInput {
    const char* name;
    std::string bytes;
    std::size_t line;
    const char* reason;
    // Prints just the name, so gtest shows that name for a failing case instead of dumping the raw
    // bytes.
    friend std::ostream& operator<<(std::ostream& out, const BadInput& input) {
        return out << input.name;
    }
};

const std::string kHead = "0\nSECTION\n2\nENTITIES\n";
const std::string kLine = "0\nLINE\n5\n1A\n10\n0\n20\n0\n11\n1\n21\n1\n";
const std::string kTail = "0\nENDSEC\n0\nEOF\n";

class DocumentBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(DocumentBadInput, GivesAClearErrorNamingFileAndLine) {
    const BadInput& input = GetParam();
    try {
        // Any input that parses without throwing fails the case; only a DxfError is caught and
        // checked.
        Document::fromBytes(input.bytes, "bad.dxf");
        FAIL() << "no error for " << input.name;
    } catch (const DxfError& error) {
        EXPECT_EQ(error.file(), "bad.dxf");
        EXPECT_EQ(error.line(), input.line) << error.what();
        EXPECT_THAT(error.reason(), HasSubstr(input.reason));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentBadInput,
    ::testing::Values(
        BadInput{"empty", "", 0, "empty"},
        BadInput{"text", "hello world\nthis is not a drawing\n", 1, "not a DXF file"},
        BadInput{"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "rest", 0,
                 "binary DXF"},
        BadInput{"letter in a code", kHead + "0\nLINE\n1O\n0\n" + kTail, 7, "group code"},
        BadInput{"code line cut off", kHead + "0\nLINE\n10", 7, "truncated"},
        BadInput{"nan", kHead + "0\nLINE\n10\nnan\n" + kTail, 8, "finite number"},
        BadInput{"inf", kHead + "0\nLINE\n20\n-inf\n" + kTail, 8, "finite number"},
        BadInput{"overflow", kHead + "0\nLINE\n40\n1e999\n" + kTail, 8, "finite number"},
        BadInput{"word for a number", kHead + "0\nLINE\n70\nabc\n" + kTail, 8, "finite number"},
        BadInput{"section not closed", kHead + kLine + "0\nSECTION\n2\nOBJECTS\n" + kTail, 17,
                 "not closed"},
        BadInput{"ends inside a section", kHead + kLine, 16, "not closed"},
        BadInput{"no EOF", kHead + kLine + "0\nENDSEC\n", 18, "0 EOF"},
        BadInput{"bad handle", kHead + "0\nLINE\n5\nXYZ\n" + kTail, 8, "hexadecimal"},
        BadInput{"vertex count",
                 kHead + "0\nLWPOLYLINE\n90\n3\n10\n0\n20\n0\n10\n1\n20\n1\n" + kTail, 7,
                 "group 90 gives 3 vertices but 2 follow"},
        BadInput{"unknown code page",
                 "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_9999\n"
                 "0\nENDSEC\n0\nEOF\n",
                 12, "unknown code page"},
        BadInput{"handle seed in a number group",
                 "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n70\n1\n0\nENDSEC\n0\nEOF\n", 7,
                 "$HANDSEED is given in group 70"},
        BadInput{"stray pair", "5\n1A\n" + kHead + kTail, 1, "not a DXF file"}),
    [](const ::testing::TestParamInfo<BadInput>& info) {
        // Test names may only hold letters, digits and underscores, so "letter in a code" becomes
        // "letter_in_a_code"; the cast to unsigned char keeps isalnum defined for bytes above 127.
        std::string name;
        for (const char* p = info.param.name; *p; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

TEST(Document, ByteOrderMarkIsKeptButNotRead) {
    // The three marker bytes come before the first group code; the LINE must still parse with
    // handle 1A, and the bytes must come back with the marker intact.
    const std::string bytes = "\xEF\xBB\xBF" + kHead + kLine + kTail;
    const Document document = Document::fromBytes(bytes, "bom.dxf");
    EXPECT_EQ(document.findByHandle(0x1A), EntityId{0});
    EXPECT_TRUE(document.toBytes() == bytes);
}

// The same document, or the same error, whether a file is read or mapped: the sample
// drawings, a drawing with more entity types than a document notes, and an empty file.
TEST(Document, MappedFileReadsAsTheReadFile) {
    const testing::ScratchDir scratch;
    // 150 records over 100 distinct TYPE names, each followed by a LINE without a handle, so the
    // document meets more entity types than it notes.
    std::string manyTypes = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 150; ++i) {
        manyTypes += "0\nTYPE" + std::to_string(i % 100) + "\n5\n" + std::to_string(100 + i) +
                     "\n0\nLINE\n10\n" + std::to_string(i) + "\n";
    }
    manyTypes += "0\nENDSEC\n0\nEOF\n";
    testing::writeFile(scratch / "types.dxf", manyTypes);
    testing::writeFile(scratch / "empty.dxf", "");
    std::vector<fs::path> files = sampleFiles(testing::samplesDir());
    files.push_back(scratch / "types.dxf");
    files.push_back(scratch / "empty.dxf");

    // Folds either the document (bytes, then type, handle and space of every entity) or the error
    // text into one string, so a single comparison covers both outcomes for map and read.
    auto describe = [](const fs::path& path, FileAccess access) {
        std::string out;
        try {
            const Document document = Document::open(path, access);
            out = document.toBytes();
            for (EntityId id = 0; id < document.entityCount(); ++id) {
                const EntityView entity = document.entity(id);
                out += '\n' + std::string(entity.typeName()) + ' ' +
                       std::to_string(entity.handle()) +
                       (document.isModelSpace(id) ? " model" : " paper");
            }
        } catch (const DxfError& error) {
            out = std::string("error: ") + error.what();
        }
        return out;
    };
    for (const fs::path& file : files) {
        EXPECT_EQ(describe(file, FileAccess::Map), describe(file, FileAccess::Read)) << file;
    }
    // Mapping an empty file must still fail with the "empty" error, not some other error from the
    // mapping.
    EXPECT_THAT(describe(scratch / "empty.dxf", FileAccess::Map), HasSubstr("empty"));
    EXPECT_THAT(describe(scratch / "types.dxf", FileAccess::Map), HasSubstr("\nTYPE99 "));
}

// A mapped document whose pages were let go reads, edits and saves as one read into memory,
// also across the several runs of pages a save of some megabytes lets go as it writes.
TEST(Document, MappedFileWithItsPagesLetGoSavesAsTheReadFile) {
    const testing::ScratchDir scratch;
    // 130000 TEXT records make the file larger than the 9 MiB asserted below, so a save writes
    // several megabytes of untouched pages.
    std::string big = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 130000; ++i) {
        big += "0\nTEXT\n5\n" + std::to_string(1000 + i) + "\n8\nLAYER\n10\n" + std::to_string(i) +
               ".5\n20\n-" + std::to_string(i) + ".25\n30\n0.0\n40\n2.5\n1\n" + "text number " +
               std::to_string(i) + "\n";
    }
    big += "0\nENDSEC\n0\nEOF\n";
    ASSERT_GT(big.size(), std::size_t{9} << 20);
    testing::writeFile(scratch / "big.dxf", big);

    // Pages are let go before the edits and again afterwards, on the const document, so the save
    // must rebuild the untouched ranges between edited entities from the file.
    auto editAndSave = [&](FileAccess access, const fs::path& to) {
        const Document document = [&] {
            Document d = Document::open(scratch / "big.dxf", access);
            d.releaseFilePages();
            // Edits near the start, in the middle and at the end, with untouched megabytes
            // between them.
            for (EntityId id : {EntityId{0}, EntityId{1}, EntityId{65000}, EntityId{129999}}) {
                // Each text becomes "edited " plus the last digit of its id: 0 and 65000 give
                // "edited 0", 1 gives "edited 1" and 129999 gives "edited 9".
                d.setTextValue(id, u"edited " + std::u16string(1, u'0' + (id % 10)));
            }
            d.erase(2);
            d.duplicate(100000);
            return d;
        }();
        document.releaseFilePages();
        // 65000 % 10 is 0, so this checks a middle edit still reads correctly after the pages were
        // let go.
        EXPECT_EQ(TextView(document.entity(65000)).value(), u"edited 0");
        document.save(to);
        return document.toBytes();
    };
    const std::string read = editAndSave(FileAccess::Read, scratch / "read.dxf");
    const std::string mapped = editAndSave(FileAccess::Map, scratch / "mapped.dxf");
    // Read and mapped documents must give identical bytes, and each saved file must equal those
    // bytes.
    EXPECT_TRUE(read == mapped);
    EXPECT_TRUE(testing::readFile(scratch / "read.dxf") == read);
    EXPECT_TRUE(testing::readFile(scratch / "mapped.dxf") == read);
}

TEST(Document, MissingFileNamesTheFile) {
    EXPECT_THAT(
        [] { Document::open("/nonexistent/plan.dxf"); },
        ::testing::ThrowsMessage<DxfError>(HasSubstr("/nonexistent/plan.dxf: cannot open")));
}

TEST(Document, IndexesEntitiesHandlesAndSpaces) {
    // Mixes CR LF line ends, codes padded to width three, a 999 comment before the first section,
    // a lower-case handle, a UTF-8 text value, a missing final newline and a POLYLINE whose VERTEX
    // and SEQEND follow it.
    const std::string bytes =
        "999\ncomment\r\n  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1032\r\n"
        "  9\r\n$HANDSEED\r\n  5\r\n30\r\n  0\r\nENDSEC\r\n"
        "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
        "  0\r\nTEXT\r\n  5\r\n1a\r\n  1\r\nK\xC3\xA4se\r\n"
        "  0\r\nLINE\r\n  5\r\n1B\r\n 67\r\n     1\r\n"
        "  0\r\nPOLYLINE\r\n  5\r\n1C\r\n  0\r\nVERTEX\r\n  5\r\n1D\r\n  0\r\nSEQEND\r\n  "
        "5\r\n1E\r\n"
        "  0\r\nCIRCLE\r\n  5\r\n1F\r\n"
        "  0\r\nENDSEC\r\n  0\r\nEOF";
    const Document document = Document::fromBytes(bytes, "crlf.dxf");
    EXPECT_TRUE(document.toBytes() == bytes);
    EXPECT_EQ(document.acadVersion(), "AC1032");
    EXPECT_EQ(document.handleSeed(), 0x30);
    // TEXT, LINE, POLYLINE and CIRCLE make four entities, since VERTEX and SEQEND are counted in
    // the POLYLINE's entity.
    EXPECT_EQ(document.entityCount(), 4u);
    // The paper-space LINE is left out; VERTEX and SEQEND belong to their POLYLINE.
    EXPECT_EQ(document.modelSpaceEntities(), (std::vector<EntityId>{0, 2, 3}));
    EXPECT_EQ(document.findByHandle(0x1A), EntityId{0});
    EXPECT_EQ(document.findByHandle(0x1B), EntityId{1});
    // 1D is a VERTEX handle; followers are not entities of their own, so their handles are not
    // found.
    EXPECT_FALSE(document.findByHandle(0x1D));
    EXPECT_FALSE(document.findByHandle(0x99));
    EXPECT_EQ(TextView(document.entity(0)).value(), u"Käse");
    // Entity bytes are the original text, padding and CR LF included: "  0\r\n" is five bytes and
    // "POLYLIN" the next seven.
    EXPECT_EQ(document.entity(2).bytes().substr(0, 12), "  0\r\nPOLYLIN");
    EXPECT_NE(document.entity(2).bytes().find("SEQEND"), std::string_view::npos);
}

// A random drawing: a few sections around an ENTITIES section of lines, texts, polylines
// with and without followers, inserts with attributes and unknown types (now and then more
// types than a document notes), now and then in paper space, with a duplicate or bad handle, a bad
// number, a wrong vertex count, CR LF line ends or a cut-off end.
std::string randomDrawing(std::mt19937& rng) {
    // chance(n) is true with odds of about 1 in n; for example, chance(4) pads a code to width
    // three, so 5 becomes "  5".
    auto chance = [&rng](unsigned in) { return rng() % in == 0; };
    std::string out;
    auto pair = [&](int code, const std::string& value) {
        const std::string codeText = std::to_string(code);
        out += chance(4)
                   ? std::string(3 - std::min<std::size_t>(3, codeText.size()), ' ') + codeText
                   : codeText;
        out += '\n';
        out += value;
        out += '\n';
    };
    unsigned nextHandle = 0x100;
    std::vector<std::string> used;
    // Mostly a fresh upper-case hex handle counting up from 0x100; 1 in 150 repeats one already
    // used (a duplicate handle) and 1 in 300 gives "XYZ", which is not hexadecimal.
    auto handle = [&]() {
        if (chance(150) && !used.empty()) {
            return used[rng() % used.size()];
        }
        if (chance(300)) {
            return std::string("XYZ");
        }
        char text[16];
        std::snprintf(text, sizeof text, "%X", nextHandle++);
        used.emplace_back(text);
        return used.back();
    };
    // Gives "-1000.5" to "999.5" from an integer in [-1000, 999] plus ".5", and 1 in 400 gives
    // "abc" to trigger the number error.
    auto number = [&]() {
        return chance(400) ? std::string("abc")
                           : std::to_string(static_cast<int>(rng() % 2000) - 1000) + ".5";
    };
    // Starts an entity: 1 in 30 has no handle, and 1 in 10 is put in paper space with group 67.
    auto record = [&](const std::string& type) {
        pair(0, type);
        if (!chance(30)) {
            pair(5, handle());
        }
        pair(8, "0");
        if (chance(10)) {
            pair(67, "1");
        }
    };
    pair(0, "SECTION");
    pair(2, "HEADER");
    pair(9, "$HANDSEED");
    // The seed goes in group 5 here, unlike the bad input that gives it in group 70.
    pair(5, "FFFF");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "TABLES");
    pair(0, "TABLE");
    pair(2, "LAYER");
    pair(5, "2");
    pair(0, "LAYER");
    pair(5, "10");
    pair(2, "0");
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    const std::size_t entities = 5 + rng() % 60;
    // Now and then more types than a document notes, in a run among the rest.
    const std::size_t manyTypesAt = chance(3) ? rng() % entities : entities;
    for (std::size_t i = 0; i < entities; ++i) {
        // Inserts 70 types CUSTOM100 to CUSTOM169 before entity manyTypesAt, on top of whatever
        // the switch adds.
        for (int t = 0; i == manyTypesAt && t < 70; ++t) {
            record("CUSTOM" + std::to_string(100 + t));
            pair(70, "1");
        }
        switch (rng() % 6) {
        case 0:
            record("LINE");
            for (int code : {10, 20, 30, 11, 21, 31}) {
                pair(code, number());
            }
            break;
        case 1:
            record("TEXT");
            pair(10, number());
            pair(20, number());
            pair(1, "cell " + std::to_string(i));
            break;
        case 2: {
            record("LWPOLYLINE");
            const std::size_t vertices = rng() % 4;
            // 1 in 40 states one more vertex than follows, which triggers the vertex count error.
            pair(90, std::to_string(chance(40) ? vertices + 1 : vertices));
            for (std::size_t v = 0; v < vertices; ++v) {
                pair(10, number());
                pair(20, number());
            }
            break;
        }
        case 3:
            record("POLYLINE");
            pair(66, "1");
            // Zero to two VERTEX followers, so a POLYLINE may end in SEQEND right away.
            for (std::size_t v = rng() % 3; v > 0; --v) {
                record("VERTEX");
                pair(10, number());
            }
            record("SEQEND");
            break;
        case 4:
            record("INSERT");
            pair(2, "B");
            if (chance(2)) {
                record("ATTRIB");
                pair(1, "value");
                record("SEQEND");
            }
            break;
        default:
            // Types beyond the first 64 are not noted.
            record("CUSTOM" + std::to_string(rng() % 80));
            pair(70, "1");
            break;
        }
    }
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "OBJECTS");
    pair(0, "DICTIONARY");
    pair(5, "C");
    pair(0, "ENDSEC");
    pair(0, "EOF");
    // Converts the text to CR LF after it is built, so the pair lambda only ever writes '\n'.
    if (chance(4)) {
        std::string crlf;
        for (const char c : out) {
            crlf += c == '\n' ? "\r\n" : std::string(1, c);
        }
        out = crlf;
    }
    if (chance(20)) {
        // 1 in 20 cuts the text at a random length below its size; out is never empty here, so the
        // modulo is defined.
        out.resize(rng() % out.size());
    }
    return out;
}

// Large drawings are indexed by two threads; on random drawings, sound and damaged and split
// wherever their middle falls, they read as one thread reads them.
TEST(Document, IndexSplitBetweenTwoThreadsReadsAsOneThread) {
    std::mt19937 rng(8);
    // indexHalvesTaken is a running count, so only its increase during this test is checked.
    const std::size_t takenBefore = indexHalvesTaken();
    for (int round = 0; round < 400; ++round) {
        const std::string bytes = randomDrawing(rng);
        // On a difference the whole drawing is printed, so the failing input can be read back from
        // the log.
        ASSERT_EQ(testing::splitIndexDifference(bytes), "") << bytes;
    }
    // Many of them were split indeed (damaged ones mostly fall back to one thread).
    EXPECT_GT(indexHalvesTaken() - takenBefore, 100u);
}

TEST(Document, VertexCountThatIsNotAnIntegerNamesItsLine) {
    const std::string bytes = kHead + "0\nLWPOLYLINE\n90\n1.5\n10\n0\n20\n0\n" + kTail;
    EXPECT_THAT([&] { Document::fromBytes(bytes, "count.dxf"); },
                ::testing::ThrowsMessage<DxfError>(HasSubstr("count.dxf:8: LWPOLYLINE")));
}

} // namespace
} // namespace drawing

namespace drawing {
namespace {

TEST(DocumentRevision, EveryEditChangesItAndReadingDoesNot) {
    Document document = Document::fromBytes(
        "0\nSECTION\n2\nENTITIES\n0\nTEXT\n5\nA\n1\nx\n0\nENDSEC\n0\nEOF\n", "revision.dxf");
    // Serializing reads the document only, so the revision must stay as it was.
    const std::uint64_t read = document.revision();
    (void)document.toBytes();
    EXPECT_EQ(document.revision(), read);
    document.setTextValue(0, u"y");
    const std::uint64_t edited = document.revision();
    EXPECT_NE(edited, read);
    // Duplicating and then erasing the copy each move the revision, even though the erase undoes
    // the duplicate's content.
    const EntityId copy = document.duplicate(0);
    EXPECT_NE(document.revision(), edited);
    const std::uint64_t duplicated = document.revision();
    document.erase(copy);
    EXPECT_NE(document.revision(), duplicated);
}

} // namespace
} // namespace drawing
