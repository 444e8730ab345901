// SPDX-License-Identifier: Apache-2.0

#include "drawing/blocktable.h"
#include "drawing/curveview.h"
#include "drawing/document.h"
#include "drawing/insertview.h"
#include "drawing/layertable.h"
#include "drawing/mtextview.h"
#include "drawing/polylineview.h"
#include "drawing/textview.h"

#include <gtest/gtest.h>

namespace drawing {
namespace {

// A drawing with a layer table, a block holding a line and an old-style polyline, and one
// entity of each kind the drawing window draws.
const std::string kDrawing =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1027\n0\nENDSEC\n"
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n"
    "0\nLAYER\n2\n0\n70\n0\n62\n7\n"
    "0\nLAYER\n2\nFrame\n70\n1\n62\n-3\n420\n16711935\n"
    "0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nBLOCKS\n"
    "0\nBLOCK\n2\nMark\n70\n0\n10\n1\n20\n2\n30\n0\n"
    "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
    "0\nPOLYLINE\n66\n1\n70\n1\n"
    "0\nVERTEX\n10\n0\n20\n0\n42\n1\n0\nVERTEX\n70\n16\n10\n9\n20\n9\n"
    "0\nVERTEX\n10\n2\n20\n0\n0\nSEQEND\n"
    "0\nENDBLK\n"
    "0\nBLOCK\n2\nEmpty\n0\nENDBLK\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nCIRCLE\n8\nFrame\n62\n1\n10\n5\n20\n6\n40\n2.5\n"
    "0\nARC\n10\n0\n20\n0\n40\n1\n50\n90\n51\n180\n230\n-1\n"
    "0\nINSERT\n2\nMARK\n10\n10\n20\n20\n41\n2\n50\n30\n70\n3\n44\n5\n"
    "0\nMTEXT\n10\n1\n20\n1\n40\n2.5\n71\n5\n3\n{\\fArial|b1;Part\\P}\n1\n\\S1^2;\\~A\\\\B\n"
    "0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n42\n-0.5\n10\n1\n20\n0\n"
    "0\nTEXT\n10\n0\n20\n0\n40\n3.5\n41\n0.8\n50\n90\n71\n2\n1\nx\n"
    "0\nENDSEC\n0\nEOF\n";

// Each view wraps one entity of kDrawing by its index in the ENTITIES section, so entity 0 is the
// circle and entity 5 the text; the block's line and polyline are not counted.
TEST(ShapeViews, ReadTheGeometryTheDrawingWindowDraws) {
    const Document document = Document::fromBytes(kDrawing, "shapes.dxf");

    const CircleView circle(document.entity(0));
    EXPECT_EQ(circle.center(), (Point3{5, 6, 0}));
    EXPECT_EQ(circle.radius(), 2.5);
    EXPECT_EQ(circle.layer(), "Frame");
    EXPECT_EQ(circle.colorNumber(), 1);

    const ArcView arc(document.entity(1));
    EXPECT_EQ(arc.startAngle(), 90);
    EXPECT_EQ(arc.endAngle(), 180);
    // Only the z component (group 230) is written, so x and y read back as zero.
    EXPECT_EQ(arc.extrusion(), (Point3{0, 0, -1}));
    EXPECT_EQ(arc.colorNumber(), 256); // by layer when absent
    EXPECT_EQ(arc.layer(), "0");

    const InsertView insert(document.entity(2));
    EXPECT_EQ(insert.blockName(), "MARK");
    EXPECT_EQ(insert.insertionPoint(), (Point3{10, 20, 0}));
    // Only the x scale (group 41) is written, so the y and z scales keep their default of 1.
    EXPECT_EQ(insert.scale(), (Point3{2, 1, 1}));
    EXPECT_EQ(insert.rotation(), 30);
    EXPECT_EQ(insert.columnCount(), 3);
    // No row count is written, so the rows default to one while the three columns come from group
    // 70 and their spacing from group 44.
    EXPECT_EQ(insert.rowCount(), 1);
    EXPECT_EQ(insert.columnSpacing(), 5);

    const MTextView mtext(document.entity(3));
    EXPECT_EQ(mtext.attachment(), 5);
    // The raw text is group 3 followed by group 1; the font code and its group vanish, \P ends the
    // first line, \S1^2; becomes "1/2", \~ a space and the doubled backslash a single one.
    EXPECT_EQ(mtext.plainLines(), (std::vector<std::u16string>{u"Part", u"1/2 A\\B"}));

    const PolylineView lw(document.entity(4));
    // Each vertex carries its own bulge: the first has -0.5 and the second has none written, so it
    // reads as 0.
    EXPECT_EQ(lw.bulges(), (std::vector<double>{-0.5, 0}));

    const TextView text(document.entity(5));
    EXPECT_EQ(text.height(), 3.5);
    EXPECT_EQ(text.widthFactor(), 0.8);
    EXPECT_EQ(text.rotation(), 90);
    EXPECT_EQ(text.generationFlags(), 2);
}

TEST(ShapeViews, TablesFindBlocksAndLayersIgnoringCase) {
    const Document document = Document::fromBytes(kDrawing, "shapes.dxf");

    const BlockTable blocks(document);
    // Both blocks are listed, the one with no entities included.
    ASSERT_EQ(blocks.blocks().size(), 2u);
    // The lookup ignores case, so "mark" finds the block named Mark, as the insert's "MARK" would.
    const BlockTable::Block* mark = blocks.find("mark");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->base, (Point3{1, 2, 0}));
    ASSERT_EQ(mark->entities.size(), 2u); // the VERTEX and SEQEND records belong to the polyline
    EXPECT_EQ(mark->entities[0].typeName(), "LINE");
    const Polyline2dView polyline(mark->entities[1]);
    EXPECT_TRUE(polyline.isClosed());
    const auto vertices = polyline.vertices(); // the spline frame point is left out
    ASSERT_EQ(vertices.size(), 2u);
    // The first vertex keeps its group 42 bulge; vertices[1] is the third VERTEX record, since the
    // one flagged 16 is skipped.
    EXPECT_EQ(vertices[0].bulge, 1.0);
    EXPECT_EQ(vertices[1].point, (Point3{2, 0, 0}));
    EXPECT_TRUE(blocks.find("Empty")->entities.empty());
    EXPECT_EQ(blocks.find("Missing"), nullptr);

    const LayerTable layers(document);
    const LayerTable::Layer* frame = layers.find("FRAME");
    ASSERT_NE(frame, nullptr);
    // The layer's negative color -3 reads back as 3 with off set, and its flag 70 of 1 as frozen.
    EXPECT_EQ(frame->color, 3);
    EXPECT_TRUE(frame->off);
    EXPECT_TRUE(frame->frozen);
    EXPECT_EQ(frame->trueColor, 0xFF00FFu);
    // Layer 0's positive color 7 leaves it on.
    EXPECT_FALSE(layers.find("0")->off);
}

TEST(ShapeViews, MTextFormattingCodesAreDropped) {
    const struct {
        std::u16string raw;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"", {u""}},
        {u"a\\Pb\\Nc", {u"a", u"b", u"c"}},
        {u"{\\H2.5x;\\C1;red}\\Lu\\l", {u"redu"}},
        {u"\\{x\\}", {u"{x}"}},
        {u"\\S3#4;", {u"3/4"}},
        {u"\\Qunfinished", {u""}},
        {u"\\Zkeep", {u"\\Zkeep"}},
        {u"end\\", {u"end\\"}},
    };
    // Lines split at \P and \N; codes with a ';' argument and the braces of groups vanish, \L and
    // \l toggle without one, escaped braces stay, an unfinished \Q swallows the rest, and an
    // unknown code or a trailing backslash stays as written; an empty text is one empty line.
    for (const auto& c : cases) {
        EXPECT_EQ(mtextPlainLines(c.raw), c.lines);
    }
}

// Plain text joins the lines with '\n' and decodes %% codes: c, d (either case), p, a third %, and
// three digits giving the character with that decimal code; underline toggles and codes such as \S
// and \C count as formatting, while line breaks, escaped backslashes and bare braces do not.
TEST(ShapeViews, MTextPlainTextDecodesPercentCodesAndReportsFormatting) {
    const struct {
        std::u16string raw;
        std::u16string plain;
        bool formatted;
    } cases[] = {
        {u"M8\\\\P2", u"M8\\P2", false},
        {u"a\\Pb", u"a\nb", false},
        {u"{plain}", u"plain", false},
        {u"%%c10 %%D %%p0.1 %%% %%065", u"\u00D810 \u00B0 \u00B10.1 % A", false},
        {u"%%uunder%%u", u"under", true},
        {u"\\S1^2;", u"1/2", true},
        {u"{\\C1;red}", u"red", true},
        // Malformed: an unclosed brace, a lone backslash at the end, a bad escape, a %% alone.
        {u"{\\fArial;open", u"open", true},
        {u"tail\\", u"tail\\", false},
        {u"\\U+12G4", u"\\U+12G4", false},
        {u"50%%", u"50%%", false},
    };
    // Malformed input is kept as written where it cannot be read as a code: a \U followed by a
    // non-hex digit, or %% with nothing after it.
    for (const auto& c : cases) {
        EXPECT_EQ(mtextPlainText(c.raw), c.plain);
        EXPECT_EQ(mtextHasFormatting(c.raw), c.formatted);
    }
}

TEST(ShapeViews, MTextEscapeReadsBackAsThePlainText) {
    for (const std::u16string plain :
         {u"", u"a\\b{c}", u"two\nlines", u"50%", u"%%d stays", u"%%%", u"\\P literal"}) {
        // Escaping must read back exactly, so backslashes, braces and every % sequence that would
        // decode are escaped, and '\n' becomes \P.
        EXPECT_EQ(mtextPlainText(mtextEscape(plain)), plain);
    }
    // A CR LF pair and a lone CR each become one \P, so the first assertion's '\n' round-trip
    // covers only the LF form.
    EXPECT_EQ(mtextEscape(u"a\r\nb\rc"), u"a\\Pb\\Pc");
    // Braces are escaped with a backslash rather than dropped, so they print instead of opening a
    // group.
    EXPECT_EQ(mtextEscape(u"{x}"), u"\\{x\\}");
}

// The new plain text is escaped ('\n' becomes \P) and placed inside the old leading codes and
// groups only when they wrap the whole old text; anything inside, or a group that closes early,
// drops the formatting.
TEST(ShapeViews, MTextRewriteKeepsOnlyTheFormattingThatWrapsTheWholeText) {
    const struct {
        std::u16string oldRaw;
        std::u16string raw;
        bool dropped;
    } cases[] = {
        {u"old", u"new\\Pline", false},
        {u"{\\fArial|b1;\\H2.5;old}", u"{\\fArial|b1;\\H2.5;new\\Pline}", false},
        {u"\\H3x;old", u"\\H3x;new\\Pline", false},
        {u"{{\\fMS Gothic;old}}", u"{{\\fMS Gothic;new\\Pline}}", false},
        {u"{\\fArial;a{\\C1;b}}", u"{\\fArial;new\\Pline}", true},
        {u"\\H2;a\\Lb", u"\\H2;new\\Pline", true},
        // Not wrapping the whole text: the group closes before the end.
        {u"{\\fArial;a}b", u"new\\Pline", true},
        {u"{\\C1;red}", u"new\\Pline", true},
        {u"{grouped}", u"new\\Pline", false},
        // Malformed: never closed, a code without its ';'.
        {u"{\\fArial;open", u"new\\Pline", true},
        {u"\\fArial", u"new\\Pline", true},
    };
    for (const auto& c : cases) {
        // The same new text is used for every case, so only the kept prefix and suffix differ.
        const MTextRewrite rewrite = mtextRewrite(c.oldRaw, u"new\nline");
        EXPECT_EQ(rewrite.raw, c.raw);
        // A bare group such as {grouped} is dropped without counting as lost formatting, since it
        // changes nothing drawn.
        EXPECT_EQ(rewrite.droppedFormatting, c.dropped);
    }
}

TEST(ShapeViews, SectionsAreFoundAsRead) {
    const Document document = Document::fromBytes(kDrawing, "shapes.dxf");
    // The section is found by its name, the value after group 2.
    const auto blocks = document.section("BLOCKS");
    ASSERT_TRUE(blocks);
    // The bytes run from the "0\nSECTION" line through the "0\nENDSEC\n" line, both included.
    EXPECT_EQ(blocks->bytes.substr(0, 11), "0\nSECTION\n2");
    EXPECT_EQ(blocks->bytes.substr(blocks->bytes.size() - 9), "0\nENDSEC\n");
    // The header section takes 10 lines and the tables 32 more, so the BLOCKS section's first line
    // is 43, counting from 1.
    EXPECT_EQ(blocks->firstLine, 43u);
    // An absent section gives an empty result rather than an empty section.
    EXPECT_FALSE(document.section("OBJECTS"));
}

} // namespace
} // namespace drawing
