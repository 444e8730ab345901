// SPDX-License-Identifier: Apache-2.0

#include "drawing/document.h"
#include "drawing/dxferror.h"
#include "drawing/mtextview.h"
#include "drawing/textview.h"
#include "testsupport.h"

#include <cstdio>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace drawing {
namespace {

// Replaces the one occurrence of from in text by to (the test fails when there is none
// or more than one).
std::string replaceOnce(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Searching again one past the first match catches a second occurrence, including one that
    // overlaps the first.
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
    // When there is no match, the text comes back unchanged, so the failure reported above does
    // not also abort the caller's comparison.
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A drawing the way AutoCAD writes them: CR LF, codes right-aligned in three columns.
// $HANDSEED is 30 while the file already holds handle 41, as some writers leave it.
const std::string kHeader =
    "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n"
    "  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_932\r\n"
    "  9\r\n$HANDSEED\r\n  5\r\n30\r\n  0\r\nENDSEC\r\n";
// This text carries reactor (330) and extension-dictionary (360) groups between 102 brackets, an
// owner 330 1F, two AcDbText markers, an alignment point 11/21/31, alignment codes 72 1 and 73 2,
// and 1001/1000 extended data. These are the parts that the move and duplicate tests check.
const std::string kText1 =
    "  0\r\nTEXT\r\n  5\r\n1A\r\n102\r\n{ACAD_REACTORS\r\n330\r\n50\r\n102\r\n}\r\n"
    "102\r\n{ACAD_XDICTIONARY\r\n360\r\n51\r\n102\r\n}\r\n"
    "330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbText\r\n"
    " 10\r\n1.0\r\n 20\r\n2.0\r\n 30\r\n0.0\r\n 40\r\n2.5\r\n"
    "  1\r\nold \x95\x5C\r\n 72\r\n     1\r\n 11\r\n11.0\r\n 21\r\n12.0\r\n"
    " 31\r\n0.0\r\n100\r\nAcDbText\r\n 73\r\n     2\r\n"
    "1001\r\nVERINOX\r\n1000\r\nnote\r\n";
// This is a text with only an insertion point: no z, no group 11 and no subclass markers.
const std::string kText2 = "  0\r\nTEXT\r\n  5\r\n1B\r\n330\r\n1F\r\n 10\r\n5.0\r\n 20\r\n6.0\r\n"
                           "  1\r\n\xEE\xE0\r\n";
// The polyline's handle 41 is the largest in the file. Its VERTEX and SEQEND point back to it
// through 330 41.
const std::string kPolyline =
    "  0\r\nPOLYLINE\r\n  5\r\n41\r\n330\r\n1F\r\n 66\r\n1\r\n"
    "  0\r\nVERTEX\r\n  5\r\n3C\r\n330\r\n41\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n"
    "  0\r\nSEQEND\r\n  5\r\n3D\r\n330\r\n41\r\n";
// A LINE with no owner: the entity the tests erase or wrongly treat as a text.
const std::string kLine =
    "  0\r\nLINE\r\n  5\r\n1C\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 11\r\n1.0\r\n 21\r\n1.0\r\n";
// Entity ids in kDrawing: kText1 is 0, kText2 is 1, the polyline is 2 and the line is 3.
const std::string kDrawing = kHeader + "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + kText1 + kText2 +
                             kPolyline + kLine + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

Document load(const std::string& bytes = kDrawing) {
    return Document::fromBytes(bytes, "edit.dxf");
}

// A holder hears of each edit once before it changes anything (its readers on other threads
// stop then) and once after it is done; an edit refused at once is not heard of.
TEST(DocumentEdit, TellsBeforeAndAfterEachEdit) {
    Document doc = load();
    std::string heard;
    // Both callbacks read revision() at the moment they run, so "<" records the revision before
    // the change and ">" the one after it.
    doc.setOnEditing([&] { heard += "<" + std::to_string(doc.revision()); });
    doc.setOnEdited([&] { heard += ">" + std::to_string(doc.revision()); });
    // There is one edit of each kind: a value, the insertion point, the alignment point, a
    // duplicate and an erase.
    const std::function<void()> edits[] = {
        [&] { doc.setTextValue(0, u"new"); },
        [&] {
            doc.setInsertionPoint(0, {3, 4, 0});
        },
        [&] {
            doc.setAlignmentPoint(1, {5, 6, 0});
        },
        [&] { (void)doc.duplicate(2); },
        [&] { doc.erase(3); },
    };
    for (const auto& edit : edits) {
        heard.clear();
        const std::uint64_t before = doc.revision();
        edit();
        // Each edit must give exactly one "<" carrying the revision from before the call, then
        // exactly one ">" carrying the revision it ends at.
        EXPECT_EQ(heard, "<" + std::to_string(before) + ">" + std::to_string(doc.revision()));
    }
    heard.clear();
    EXPECT_THROW(doc.setTextValue(2, u"x"), std::logic_error); // a POLYLINE
    EXPECT_THROW(doc.erase(3), std::logic_error);              // erased already
    EXPECT_EQ(heard, "");
}

TEST(DocumentEdit, SettingAValueRewritesOnlyItsLine) {
    Document document = load();
    // Characters the drawing's code page can hold are stored as its bytes. The ü comes out as the
    // escape \U+00FC instead.
    document.setTextValue(0, u"新しい ü");
    EXPECT_TRUE(document.isModified());
    // Only the group 1 line differs from the input. The group codes, the CR LF endings and every
    // other entity stay as read.
    EXPECT_EQ(document.toBytes(), replaceOnce(kDrawing, "  1\r\nold \x95\x5C\r\n",
                                              "  1\r\n\x90V\x82\xB5\x82\xA2 \\U+00FC\r\n"));
    EXPECT_EQ(TextView(document.entity(0)).value(), u"新しい ü");

    // A second edit of the same text replaces the first; the other text's bytes, a code
    // CP932 has twice, are never re-encoded.
    document.setTextValue(0, u"two\nlines");
    // The line break is stored as ^J. Comparing against the untouched kDrawing shows that no trace
    // of the first edit remains.
    EXPECT_EQ(document.toBytes(), replaceOnce(kDrawing, "old \x95\x5C", "two^Jlines"));
    EXPECT_EQ(TextView(document.entity(1)).value(), u"髙");
}

TEST(DocumentEdit, MovingATextShiftsBothOfItsPoints) {
    struct Case {
        EntityId text;
        bool byAlignment;
        Point3 target;
        // Each pair is a (from, to) replacement applied to kDrawing with replaceOnce, so every
        // from must occur exactly once in the drawing.
        std::vector<std::pair<std::string, std::string>> changes;
    };
    // Worked example, case 1: the alignment point moves from (11, 12) to (21, 10), a shift of (10,
    // -2), so the insertion point (1, 2) becomes (11, 0). Case 2: the insertion point moves by
    // (-0.5, 0), so the alignment x goes from 11.0 to 10.5 and both y lines stay as written. Case
    // 4: kText2 has no group 11, so moving its alignment point to z 3 moves the insertion point
    // itself and adds a 30 line after 20.
    const std::vector<Case> cases = {
        {0,
         true,
         {21.0, 10.0, 0.0},
         {{" 10\r\n1.0\r\n 20\r\n2.0\r\n 30\r\n0.0\r\n 40\r\n2.5\r\n  1\r\nold \x95\x5C\r\n 72\r\n "
           "    1\r\n"
           " 11\r\n11.0\r\n 21\r\n12.0\r\n",
           " 10\r\n11.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n 40\r\n2.5\r\n  1\r\nold \x95\x5C\r\n "
           "72\r\n     1\r\n"
           " 11\r\n21.0\r\n 21\r\n10.0\r\n"}}},
        {0,
         false,
         {0.5, 2.0, 0.0},
         {{" 10\r\n1.0\r\n", " 10\r\n0.5\r\n"}, {" 11\r\n11.0\r\n", " 11\r\n10.5\r\n"}}},
        // Without group 11 only the insertion point exists; a z is added only when needed.
        {1,
         false,
         {-5.0, 6.25, 0.0},
         {{" 10\r\n5.0\r\n 20\r\n6.0\r\n", " 10\r\n-5.0\r\n 20\r\n6.25\r\n"}}},
        {1,
         true,
         {5.0, 6.0, 3.0},
         {{" 20\r\n6.0\r\n  1\r\n\xEE", " 20\r\n6.0\r\n 30\r\n3.0\r\n  1\r\n\xEE"}}},
    };
    // Each case starts from a freshly loaded drawing, so moves never accumulate across cases.
    for (const Case& c : cases) {
        Document document = load();
        if (c.byAlignment) {
            document.setAlignmentPoint(c.text, c.target);
            EXPECT_EQ(TextView(document.entity(c.text)).alignmentPoint(), c.target);
        } else {
            document.setInsertionPoint(c.text, c.target);
            EXPECT_EQ(TextView(document.entity(c.text)).insertionPoint(), c.target);
        }
        std::string expected = kDrawing;
        for (const auto& [from, to] : c.changes) {
            expected = replaceOnce(expected, from, to);
        }
        EXPECT_EQ(document.toBytes(), expected) << c.text;
    }
}

// An MTEXT whose content runs over two groups 3 and a group 1, with a direction (11/21/31).
const std::string kMText = "  0\r\nMTEXT\r\n  5\r\n2A\r\n100\r\nAcDbMText\r\n"
                           " 10\r\n1.0\r\n 20\r\n2.0\r\n 40\r\n2.5\r\n 71\r\n     5\r\n"
                           "  3\r\n{\\fArial;first \r\n  3\r\npart \r\n  1\r\nlast}\r\n"
                           " 11\r\n1.0\r\n 21\r\n0.0\r\n 31\r\n0.0\r\n";

TEST(DocumentEdit, SettingMTextContentReplacesItsGroupsInChunksOf250) {
    const std::string drawing = kHeader + "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + kMText + kLine +
                                "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    const std::string content = "  3\r\n{\\fArial;first \r\n  3\r\npart \r\n  1\r\nlast}\r\n";
    Document document = load(drawing);
    // The raw value joins the groups 3 and then group 1 in their file order, keeping format codes
    // such as \fArial; as they are.
    EXPECT_EQ(MTextView(document.entity(0)).rawValue(), u"{\\fArial;first part last}");

    // Content this short fits in a single group 1, which replaces all three old groups.
    document.setMTextValue(0, u"short");
    EXPECT_EQ(document.toBytes(), replaceOnce(drawing, content, "  1\r\nshort\r\n"));

    // 250 characters per group 3, the rest in group 1; a surrogate pair is never cut and
    // characters code page 932 lacks are escaped within their own chunk.
    const std::u16string lng = std::u16string(249, u'x') + u"\U0001F600" + std::u16string(10, u'y');
    document.setMTextValue(0, lng);
    EXPECT_EQ(document.toBytes(),
              replaceOnce(drawing, content,
                          "  3\r\n" + std::string(249, 'x') + "\r\n  1\r\n\\U+D83D\\U+DE00" +
                              std::string(10, 'y') + "\r\n"));
    // Reading back turns the escapes into the original pair, so the stored content round-trips to
    // lng.
    EXPECT_EQ(MTextView(document.entity(0)).rawValue(), lng);
    // Entity 1 here is kLine, not an MTEXT.
    EXPECT_THROW(document.setMTextValue(1, u"x"), std::logic_error);
}

// The new content stands where the old began (its first group 3 or 1, whichever comes first),
// or right after the type pair when the MTEXT had none.
TEST(DocumentEdit, NewMTextContentStandsWhereTheOldBegan) {
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"no content", "  0\r\nMTEXT\r\n 10\r\n1.0\r\n 20\r\n2.0\r\n",
         "  0\r\nMTEXT\r\n  1\r\nnew\r\n 10\r\n1.0\r\n 20\r\n2.0\r\n"},
        {"group 1 first",
         "  0\r\nMTEXT\r\n 10\r\n1.0\r\n  1\r\nold\r\n  3\r\npart\r\n 20\r\n2.0\r\n",
         "  0\r\nMTEXT\r\n 10\r\n1.0\r\n  1\r\nnew\r\n 20\r\n2.0\r\n"},
    };
    // "no content": the new group 1 lands right after "0 MTEXT". "group 1 first": the new content
    // takes group 1's place after 10, and the trailing group 3 is dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto drawing = [&](const std::string& mtext) {
            return kHeader + "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + mtext + kLine +
                   "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
        };
        Document document = load(drawing(c.before));
        document.setMTextValue(0, u"new");
        EXPECT_EQ(document.toBytes(), drawing(c.after));
    }
}

TEST(DocumentEdit, MovingAnMTextLeavesItsDirectionAlone) {
    const std::string drawing = kHeader + "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + kMText +
                                "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    Document document = load(drawing);
    document.setInsertionPoint(0, {4.5, -1.0, 0.0});
    // Only 10/20 change. The direction 11/21/31 keeps its 1.0/0.0/0.0, and no 30 is added because
    // the target z is 0 and the entity had none.
    EXPECT_EQ(document.toBytes(), replaceOnce(drawing, " 10\r\n1.0\r\n 20\r\n2.0\r\n",
                                              " 10\r\n4.5\r\n 20\r\n-1.0\r\n"));
}

TEST(DocumentEdit, EraseRemovesTheEntityWithItsRecords) {
    Document document = load();
    // The polyline's VERTEX and SEQEND records leave with it, as the whole kPolyline string
    // disappears from the output.
    document.erase(2);
    EXPECT_EQ(document.toBytes(), replaceOnce(kDrawing, kPolyline, ""));
    EXPECT_FALSE(document.findByHandle(0x41));
    EXPECT_TRUE(document.isErased(2));
    // Ids are not renumbered after an erase: the line stays 3, and erased id 2 is simply skipped.
    EXPECT_EQ(document.modelSpaceEntities(), (std::vector<EntityId>{0, 1, 3}));
    EXPECT_THROW(document.entity(2), std::logic_error);
    EXPECT_THROW(document.erase(2), std::logic_error);
    EXPECT_THROW(document.setTextValue(2, u"x"), std::logic_error);
    // An id never issued throws out_of_range, while an erased id throws logic_error.
    EXPECT_THROW(document.erase(99), std::out_of_range);
    EXPECT_THROW(document.setTextValue(3, u"not a text"), std::logic_error);
}

TEST(DocumentEdit, DuplicateTakesAHandleAboveAllAndLeavesOwnedGroupsOut) {
    Document document = load();
    const EntityId copy = document.duplicate(0);
    // Above the largest handle in the file (41), not just at the stale seed (30).
    EXPECT_EQ(document.entity(copy).handle(), 0x42);
    EXPECT_EQ(document.handleSeed(), 0x43);
    EXPECT_EQ(document.findByHandle(0x42), copy);

    // The copy has the new handle and loses both 102 groups together with their 330 50 and 360 51
    // pointers. It keeps the owner 330 1F, the subclass markers and the extended data.
    const std::string copyBytes =
        replaceOnce(replaceOnce(replaceOnce(kText1, "  5\r\n1A\r\n", "  5\r\n42\r\n"),
                                "102\r\n{ACAD_REACTORS\r\n330\r\n50\r\n102\r\n}\r\n", ""),
                    "102\r\n{ACAD_XDICTIONARY\r\n360\r\n51\r\n102\r\n}\r\n", "");
    // The copy's bytes follow its source directly, and the header's $HANDSEED line now reads 43.
    const std::string expected = replaceOnce(replaceOnce(kDrawing, kText1, kText1 + copyBytes),
                                             "  5\r\n30\r\n", "  5\r\n43\r\n");
    EXPECT_EQ(document.toBytes(), expected);

    // The copy is a text like any other: edit it, copy it, erase it.
    document.setTextValue(copy, u"copy");
    const EntityId second = document.duplicate(copy);
    const EntityId third = document.duplicate(0);
    // A duplicate goes right after its source. So third, a copy of 0, sits before copy, and
    // second, a copy of copy, sits after it.
    EXPECT_EQ(document.modelSpaceEntities(),
              (std::vector<EntityId>{0, third, copy, second, 1, 2, 3}));
    EXPECT_EQ(TextView(document.entity(second)).value(), u"copy");
    EXPECT_EQ(document.entity(third).handle(), 0x44);
    document.erase(copy);
    EXPECT_EQ(document.modelSpaceEntities(), (std::vector<EntityId>{0, third, second, 1, 2, 3}));
    // 45 is now the header's seed; handle 42 left the output together with the erased copy.
    EXPECT_NE(document.toBytes().find("  5\r\n45\r\n"), std::string::npos);
    EXPECT_EQ(document.toBytes().find("  5\r\n42\r\n"), std::string::npos);
}

TEST(DocumentEdit, DuplicatedPolylineOwnsItsOwnVertices) {
    Document document = load();
    const EntityId copy = document.duplicate(2);
    // The VERTEX and SEQEND take the next handles, 43 and 44. Their 330 owners are rewritten from
    // 41 to 42, the copy's own handle.
    const std::string expected =
        "  0\r\nPOLYLINE\r\n  5\r\n42\r\n330\r\n1F\r\n 66\r\n1\r\n"
        "  0\r\nVERTEX\r\n  5\r\n43\r\n330\r\n42\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n"
        "  0\r\nSEQEND\r\n  5\r\n44\r\n330\r\n42\r\n";
    EXPECT_EQ(document.entity(copy).bytes(), expected);
    EXPECT_EQ(document.handleSeed(), 0x45);
    // Handles of records inside an entity, such as this VERTEX, are not found by findByHandle.
    EXPECT_FALSE(document.findByHandle(0x43));
    // The new handles are taken: the next copy goes above them.
    EXPECT_EQ(document.entity(document.duplicate(3)).handle(), 0x45);
}

TEST(DocumentEdit, HandlesKeepTheFilesLetterCase) {
    // Lowercase hex is read as hex: handle 4f makes the largest handle 0x4F, so the copy gets 0x50
    // and the seed becomes 0x51.
    const std::string lower = replaceOnce(replaceOnce(kDrawing, "  5\r\n30\r\n", "  5\r\n3a\r\n"),
                                          "  5\r\n41\r\n", "  5\r\n4f\r\n");
    Document document = load(lower);
    const EntityId copy = document.duplicate(3);
    EXPECT_EQ(document.entity(copy).handle(), 0x50);
    EXPECT_NE(document.toBytes().find("  5\r\n51\r\n"), std::string::npos);
    Document upper = load(replaceOnce(kDrawing, "  5\r\n41\r\n", "  5\r\n4F\r\n"));
    upper.duplicate(3);
    upper.duplicate(3);
    // After two copies (0x50 and 0x51), the seed reads 52.
    EXPECT_NE(upper.toBytes().find("  5\r\n52\r\n"), std::string::npos);
    EXPECT_NE(upper.toBytes().find("  5\r\n50\r\n"), std::string::npos);
}

} // namespace
} // namespace drawing

namespace drawing {
namespace {

// On a drawing another program wrote: one edit, and only its lines differ.
TEST(DocumentEdit, EditsOfARealDrawingTouchOnlyTheirLines) {
    // This sample writes LF endings with right-aligned codes, as the searches for "\n  1\n" below
    // assume.
    const std::filesystem::path file = testing::samplesDir() / "text_alignments.dxf";
    const std::string original = testing::readFile(file);
    Document document = Document::open(file);
    // Takes the first TEXT in model space. If there is none, the test edits id 0.
    EntityId text = 0;
    for (EntityId id : document.modelSpaceEntities()) {
        if (document.entity(id).typeName() == "TEXT") {
            text = id;
            break;
        }
    }
    const std::string oldValue(document.entity(text).find(1)->value);
    document.setTextValue(text, u"edited");
    std::string edited = document.toBytes();
    // Undo the one change by hand: the rest must be the original, byte for byte.
    const std::size_t at = edited.find("\n  1\nedited\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(edited.replace(at, 12, "\n  1\n" + oldValue + "\n"), original);

    Document copying = Document::open(file);
    // Keeps $HANDSEED as the file spells it, so it can be put back verbatim after the copy.
    const std::string seed(*copying.headerValue("$HANDSEED"));
    const EntityId copy = copying.duplicate(text);
    const std::string source(copying.entity(text).bytes());
    const std::string copyBytes(copying.entity(copy).bytes());
    std::string withCopy = copying.toBytes();
    // The copy is expected right after the source's bytes. Removing it and restoring the old seed
    // must give the original file.
    const std::size_t copyAt = withCopy.find(source) + source.size();
    ASSERT_EQ(withCopy.compare(copyAt, copyBytes.size(), copyBytes), 0);
    withCopy.erase(copyAt, copyBytes.size());
    char seedText[20];
    // The new seed is written as uppercase hex with %llX, so the search below finds it only if the
    // document writes that same form.
    std::snprintf(seedText, sizeof seedText, "%llX",
                  static_cast<unsigned long long>(copying.handleSeed()));
    const std::string newSeed = "$HANDSEED\n  5\n" + std::string(seedText) + "\n";
    ASSERT_NE(withCopy.find(newSeed), std::string::npos);
    withCopy.replace(withCopy.find(newSeed), newSeed.size(), "$HANDSEED\n  5\n" + seed + "\n");
    EXPECT_EQ(withCopy, original);
}

} // namespace
} // namespace drawing
