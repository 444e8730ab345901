// SPDX-License-Identifier: Apache-2.0

#include "drawing/document.h"
#include "drawing/dxferror.h"
#include "drawing/textview.h"
#include "testsupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace drawing {
namespace {

using ::testing::HasSubstr;

// The lines (1-based) where two texts differ; both must have as many lines.
std::vector<std::size_t> differingLines(const std::string& a, const std::string& b) {
    std::istringstream left(a);
    std::istringstream right(b);
    std::vector<std::size_t> lines;
    std::string l;
    std::string r;
    for (std::size_t n = 1; std::getline(left, l); ++n) {
        if (!std::getline(right, r)) {
            ADD_FAILURE() << "the second text ends at line " << n;
            return lines;
        }
        if (l != r) {
            lines.push_back(n);
        }
    }
    EXPECT_FALSE(std::getline(right, r)) << "the second text is longer";
    return lines;
}

// Two layers and a dictionary share handle 74; what refers to it (an extension dictionary and
// an owner) is the dictionary's, which points back at both: the layers get fresh handles.
const std::string kSharedByLayersAndDictionary =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n0\n0\nENDSEC\n" // 1-14
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n5\n2\n"                              // 15-24
    "0\nLAYER\n5\n74\n330\n2\n2\nA\n"                                                // 25-32
    "0\nLAYER\n5\n74\n330\n2\n2\nB\n"                                                // 33-40
    "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"                                // 41-48
    "0\nLINE\n5\n20\n8\nA\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDSEC\n"                  // 49-64
    "0\nSECTION\n2\nOBJECTS\n"                                                       // 65-68
    "0\nMATERIAL\n5\n13\n102\n{ACAD_XDICTIONARY\n360\n74\n102\n}\n"                  // 69-78
    "0\nDICTIONARY\n5\n74\n330\n13\n3\nX\n360\n75\n"                                 // 79-88
    "0\nXRECORD\n5\n75\n330\n74\n"                                                   // 89-94
    "0\nENDSEC\n0\nEOF\n";

TEST(HandleRepair, TheRecordThatPointersMeanKeepsTheHandleTheOthersGetFreshOnes) {
    Document document = Document::fromBytes(kSharedByLayersAndDictionary, "shared.dxf");
    ASSERT_EQ(document.handleRepairs().size(), 2u);
    const Document::HandleRepair& first = document.handleRepairs()[0];
    const Document::HandleRepair& second = document.handleRepairs()[1];
    EXPECT_EQ(first.type, "LAYER");
    EXPECT_EQ(first.line, 25u);
    EXPECT_EQ(first.from, 0x74);
    EXPECT_EQ(first.to, 0x76);
    EXPECT_EQ(second.line, 33u);
    EXPECT_EQ(second.to, 0x77);
    // A repair is no edit; a save writes it, with the seed past the new handles.
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(document.handleSeed(), 0x78);
    const std::string saved = document.toBytes();
    EXPECT_EQ(differingLines(kSharedByLayersAndDictionary, saved),
              (std::vector<std::size_t>{12, 28, 36}));
    EXPECT_THAT(saved, HasSubstr("0\nLAYER\n5\n76\n330\n2\n2\nA\n0\nLAYER\n5\n77\n"));
    EXPECT_THAT(saved, HasSubstr("$HANDSEED\n5\n78\n"));
    const Document reread = Document::fromBytes(saved, "saved.dxf");
    EXPECT_TRUE(reread.handleRepairs().empty());
    EXPECT_EQ(reread.toBytes(), saved);
}

TEST(HandleRepair, AnEntityKeepsItsRepairThroughEditsAndIsFoundByItsNewHandle) {
    const std::string head = "0\nSECTION\n2\nENTITIES\n";
    Document document =
        Document::fromBytes(head + "0\nTEXT\n5\n1A\n10\n0\n20\n0\n1\nfirst\n" +
                                "0\nTEXT\n5\n1A\n10\n5\n20\n0\n1\nsecond\n" + "0\nENDSEC\n0\nEOF\n",
                            "texts.dxf");
    ASSERT_EQ(document.handleRepairs().size(), 1u);
    EXPECT_EQ(document.handleRepairs()[0].to, 0x1B);
    EXPECT_EQ(document.findByHandle(0x1A), EntityId{0});
    EXPECT_EQ(document.findByHandle(0x1B), EntityId{1});
    document.setTextValue(1, u"edited");
    const EntityId copy = document.duplicate(1);
    EXPECT_EQ(document.entity(1).handle(), 0x1B);
    EXPECT_EQ(TextView(document.entity(1)).value(), u"edited");
    EXPECT_EQ(document.entity(copy).handle(), 0x1C);
    EXPECT_THAT(document.toBytes(), HasSubstr("0\nTEXT\n5\n1B\n10\n5\n20\n0\n1\nedited\n"
                                              "0\nTEXT\n5\n1C\n"));
}

// Where a pointer to the shared handle does not tell which record it means, nothing is
// renumbered: the drawing is refused, naming the pointer's line.
TEST(HandleRepair, APointerThatCannotBeToldRefusesTheDrawing) {
    const std::string lines = "0\nLINE\n5\n1A\n330\n30\n0\nLINE\n5\n1A\n330\n31\n";
    const struct {
        const char* name;
        std::string bytes;
        std::size_t line;
    } cases[] = {
        {"a header variable",
         "0\nSECTION\n2\nHEADER\n9\n$DRAGVS\n349\n1A\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
             lines + "0\nENDSEC\n0\nEOF\n",
         8},
        {"a record neither points back at",
         "0\nSECTION\n2\nENTITIES\n" + lines +
             "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\n40\n350\n1A\n0\nENDSEC\n"
             "0\nEOF\n",
         28},
        {"a record both point back at",
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n1A\n330\n30\n0\nLINE\n5\n1A\n330\n30\n"
         "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\n30\n350\n1A\n0\nENDSEC\n"
         "0\nEOF\n",
         28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Document::fromBytes(c.bytes, "refused.dxf");
            ADD_FAILURE() << "no error";
        } catch (const DxfError& error) {
            EXPECT_EQ(error.line(), c.line) << error.what();
            EXPECT_THAT(error.reason(), HasSubstr("duplicate handle LINE 1A"));
            EXPECT_THAT(error.reason(), HasSubstr("cannot be told"));
        }
    }
}

// A Japanese application's drawing gives two layers and a dictionary one handle: it opens,
// the two layers are renumbered, and only their handle lines and the seed change.
TEST(HandleRepair, RepairsTheRealDrawingThatSharesALayersHandle) {
    const auto path = testing::realWorldTablesDir() / "jp_shinki_rosen_r2000.dxf";
    const Document document = Document::open(path);
    ASSERT_EQ(document.handleRepairs().size(), 2u);
    for (const Document::HandleRepair& repair : document.handleRepairs()) {
        EXPECT_EQ(repair.type, "LAYER");
        EXPECT_EQ(repair.from, 0x74);
    }
    const std::vector<std::size_t> changed =
        differingLines(testing::readFile(path), document.toBytes());
    // Each record's handle stands three lines below its "0 TYPE" pair's first line.
    std::vector<std::size_t> expected{document.handleRepairs()[0].line + 3,
                                      document.handleRepairs()[1].line + 3};
    if (changed.size() == 3) {
        expected.insert(expected.begin(), changed.front()); // the seed, in the header
    }
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(expected.size(), 3u) << "the seed moves past the new handles";
}

} // namespace
} // namespace drawing
