// SPDX-License-Identifier: Apache-2.0

#include "drawing/document.h"
#include "drawing/textview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace drawing {
namespace {

using ::testing::HasSubstr;
using Kind = Document::Space::Kind;

// A title block TB inserted in model space with one attribute, a line on the layout last
// active (in ENTITIES, "67 1") and one on another layout (the block *Paper_Space0).
const std::string kDrawing =
    "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n"
    "0\nBLOCK_RECORD\n5\n1F\n2\n*Model_Space\n0\nBLOCK_RECORD\n5\n1E\n2\n*Paper_Space\n"
    "0\nBLOCK_RECORD\n5\n20\n2\n*Paper_Space0\n0\nBLOCK_RECORD\n5\n30\n2\nTB\n"
    "0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nBLOCKS\n"
    "0\nBLOCK\n5\n21\n330\n1F\n2\n*Model_Space\n0\nENDBLK\n5\n22\n"
    "0\nBLOCK\n5\n23\n330\n20\n2\n*Paper_Space0\n"
    "0\nLINE\n5\n24\n10\n0\n20\n0\n11\n5\n21\n0\n0\nENDBLK\n5\n25\n"
    "0\nBLOCK\n5\n31\n330\n30\n2\nTB\n70\n2\n10\n1\n20\n2\n30\n0\n"
    "0\nTEXT\n5\n32\n10\n1\n20\n2\n40\n2\n1\nlabel\n"
    "0\nATTDEF\n5\n33\n10\n1\n20\n5\n40\n2\n1\n\n2\nNO\n3\nNumber\n70\n0\n"
    "0\nENDBLK\n5\n34\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nINSERT\n5\n40\n66\n1\n2\nTB\n10\n100\n20\n0\n"
    "0\nATTRIB\n5\n41\n10\n101\n20\n5\n40\n2\n1\nA-1\n2\nNO\n70\n0\n"
    "0\nSEQEND\n5\n42\n"
    "0\nLINE\n5\n43\n67\n1\n10\n0\n20\n0\n11\n9\n21\n9\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nOBJECTS\n"
    "0\nLAYOUT\n5\n50\n100\nAcDbPlotSettings\n1\npage\n100\nAcDbLayout\n1\nModel\n71\n0\n330\n1F\n"
    "0\nLAYOUT\n5\n51\n100\nAcDbPlotSettings\n1\n\n100\nAcDbLayout\n1\nSheet B\n71\n2\n330\n20\n"
    "0\nLAYOUT\n5\n52\n100\nAcDbPlotSettings\n1\n\n100\nAcDbLayout\n1\nSheet A\n71\n1\n330\n1E\n"
    "0\nENDSEC\n0\nEOF\n";

// Collects the ids that forEachEntityIn reports for one space, in the order it visits them, so
// that a space's whole membership can be checked with one vector comparison.
std::vector<EntityId> entitiesIn(const Document& document, Document::Space space) {
    std::vector<EntityId> ids;
    document.forEachEntityIn(space, [&](EntityId id) { ids.push_back(id); });
    return ids;
}

// Ids go to ENTITIES first: the INSERT is 0 and the paper-space line is 1. The blocks' entities
// follow in file order: the *Paper_Space0 line is 2, and TB's TEXT and ATTDEF are 3 and 4. The
// block indexes are *Model_Space 0, *Paper_Space0 1 and TB 2.
TEST(DocumentBlocks, BlockEntitiesFollowThoseOfEntitiesAndEachSpaceHasItsOwn) {
    const Document document = Document::fromBytes(kDrawing, "blocks.dxf");
    ASSERT_EQ(document.blocks().size(), 3u);
    // The lookup is by "tb" while the block is named "TB", so the name match ignores letter case.
    const Document::Block* tb = document.findBlock("tb");
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(tb->name, "TB");
    // The base comes from the BLOCK's groups 10/20/30 (1, 2, 0). The record handle comes from its
    // 330 pointer to BLOCK_RECORD 30, and the flags from group 70 (2).
    EXPECT_EQ(tb->base, (Point3{1, 2, 0}));
    EXPECT_EQ(tb->recordHandle, 0x30);
    EXPECT_EQ(tb->flags, 2);
    // The INSERT (its attribute and SEQEND with it) and the paper-space line come first.
    EXPECT_EQ(document.entity(0).typeName(), "INSERT");
    // A default Space is model space. It holds only the INSERT; its ATTRIB and SEQEND get no ids
    // of their own, since the next id, 1, is the line.
    EXPECT_EQ(entitiesIn(document, {}), (std::vector<EntityId>{0}));
    // The line with group 67 1 sits in ENTITIES, yet it belongs to paper space 0 and not to model
    // space.
    EXPECT_EQ(entitiesIn(document, {Kind::Paper, 0}), (std::vector<EntityId>{1}));
    // The other layout's entities are reached as a block space: 1 is the index of *Paper_Space0 in
    // blocks().
    EXPECT_EQ(entitiesIn(document, {Kind::Block, 1}), (std::vector<EntityId>{2}));
    EXPECT_EQ(entitiesIn(document, {Kind::Block, 2}), (std::vector<EntityId>{3, 4}));
    // blockOf names the owning block's index for a block entity and is empty for an entity of
    // ENTITIES.
    EXPECT_EQ(document.blockOf(3), std::optional<std::size_t>{2});
    EXPECT_FALSE(document.blockOf(0));
    EXPECT_FALSE(document.isModelSpace(3));
    EXPECT_EQ(TextView(document.entity(3)).value(), u"label");
    // Handles find the entities of ENTITIES only.
    EXPECT_EQ(document.findByHandle(0x40), EntityId{0});
    EXPECT_FALSE(document.findByHandle(0x32));
    // Loading alone changes nothing, so writing returns the input byte for byte.
    EXPECT_EQ(document.toBytes(), kDrawing);

    // The Model layout (71 0) is left out. Sheet A is written after Sheet B in OBJECTS but comes
    // first. Each layout maps to a space through its 330 owner: 1E (*Paper_Space) gives Paper 0,
    // and 20 (*Paper_Space0) gives block 1.
    const std::vector<Document::Layout> layouts = document.layouts();
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(layouts[0].name, u"Sheet A");
    EXPECT_EQ(layouts[0].space, (Document::Space{Kind::Paper, 0}));
    EXPECT_EQ(layouts[1].name, u"Sheet B");
    EXPECT_EQ(layouts[1].space, (Document::Space{Kind::Block, 1}));
}

// A text of a block definition and an attribute of a reference are edited where they stand;
// a new entity placed after another takes its space and a fresh handle.
TEST(DocumentBlocks, EditsReachBlockDefinitionsAttributesAndNewEntities) {
    Document document = Document::fromBytes(kDrawing, "blocks.dxf");
    // Entity 3 is TB's TEXT, so this edit lands inside the BLOCKS section.
    document.setTextValue(3, u"Label 2");
    document.setAttributeValue(0, 0, u"B-2");
    // The INSERT carries one ATTRIB, so attribute index 1 is out of range and throws.
    EXPECT_THROW(document.setAttributeValue(0, 1, u"x"), std::out_of_range);
    // The group 5 value 0 is replaced. $HANDSEED is 100 (hex) and every handle in the file is
    // below it, so the first new entity gets 0x100.
    const EntityId added = document.insertAfter(1, "0\nTEXT\n5\n0\n10\n3\n20\n3\n1\nnote\n");
    // This record has no group 5 at all, yet it still receives a handle (0x101). The saved bytes
    // show the handle written right after the type pair.
    const EntityId inBlock = document.insertAfter(2, "0\nTEXT\n10\n4\n20\n4\n1\nthere\n");
    EXPECT_EQ(entitiesIn(document, {Kind::Paper, 0}), (std::vector<EntityId>{1, added}));
    EXPECT_EQ(entitiesIn(document, {Kind::Block, 1}), (std::vector<EntityId>{2, inBlock}));
    EXPECT_EQ(document.entity(added).handle(), 0x100);
    EXPECT_EQ(document.entity(inBlock).handle(), 0x101);
    EXPECT_EQ(document.handleSeed(), 0x102);

    const std::string saved = document.toBytes();
    EXPECT_THAT(saved, HasSubstr("0\nTEXT\n5\n32\n10\n1\n20\n2\n40\n2\n1\nLabel 2\n"));
    EXPECT_THAT(saved, HasSubstr("0\nATTRIB\n5\n41\n10\n101\n20\n5\n40\n2\n1\nB-2\n2\nNO\n"));
    // Each new entity is written directly after the bytes of the entity it follows: after the
    // paper-space line at the end of ENTITIES, and after the block line just before ENDBLK.
    EXPECT_THAT(saved,
                HasSubstr("11\n9\n21\n9\n0\nTEXT\n5\n100\n10\n3\n20\n3\n1\nnote\n0\nENDSEC"));
    EXPECT_THAT(saved,
                HasSubstr("11\n5\n21\n0\n0\nTEXT\n5\n101\n10\n4\n20\n4\n1\nthere\n0\nENDBLK"));
    const Document reread = Document::fromBytes(saved, "saved.dxf");
    EXPECT_EQ(TextView(reread.entity(reread.findBlock("TB")->first)).value(), u"Label 2");
    // A block's entities form the id range [first, end), so *Paper_Space0 now spans 2.
    EXPECT_EQ(reread.blocks()[1].end - reread.blocks()[1].first, 2u);
}

} // namespace
} // namespace drawing
