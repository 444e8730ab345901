// SPDX-License-Identifier: Apache-2.0

#include "drawing/document.h"
#include "drawing/dxferror.h"
#include "drawing/entityview.h"
#include "drawing/lineview.h"
#include "drawing/polylineview.h"
#include "drawing/textcodec.h"
#include "drawing/textview.h"

#include <array>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace drawing {
namespace {

// A minimal file: no HEADER or TABLES, only an ENTITIES section with LF endings and unpadded
// codes.
const std::string kHead = "0\nSECTION\n2\nENTITIES\n";
const std::string kTail = "0\nENDSEC\n0\nEOF\n";

TEST(EntityView, ClassNamesAndAlignCodes) {
    const std::string bytes =
        kHead +
        "0\nLINE\n0\nLWPOLYLINE\n90\n0\n0\nTEXT\n72\n1\n73\n3\n0\nPOLYLINE\n70\n8\n"
        "0\nXLINE\n0\nWIPEOUT\n" +
        kTail;
    // The class name follows from the type and, for POLYLINE, its flags: 70 8 gives
    // AcDb3dPolyline.
    const Document document = Document::fromBytes(bytes, "classes.dxf");
    const std::vector<std::string> expected = {"AcDbLine",       "AcDbPolyline", "AcDbText",
                                               "AcDb3dPolyline", "AcDbXline",    "AcDbWipeout"};
    // Entities get consecutive ids in file order, so an id doubles as an index into expected.
    for (EntityId id = 0; id < expected.size(); ++id) {
        EXPECT_EQ(document.entity(id).className(), expected[id]);
    }
    // The TEXT has 72 1 and 73 3. The table gives alignCodeFor(1, 3) = table[3][1] = 7.
    EXPECT_EQ(TextView(document.entity(2)).alignCode(), 7);

    // Rows are the vertical code and columns the horizontal one. Horizontal 3, 4 and 5 give 3, 4
    // and 5 whatever the vertical code.
    const int table[4][6] = {
        {0, 1, 2, 3, 4, 5}, {12, 13, 14, 3, 4, 5}, {9, 10, 11, 3, 4, 5}, {6, 7, 8, 3, 4, 5}};
    for (int vertical = 0; vertical < 4; ++vertical) {
        for (int horizontal = 0; horizontal < 6; ++horizontal) {
            EXPECT_EQ(alignCodeFor(horizontal, vertical), table[vertical][horizontal])
                << horizontal << "/" << vertical;
        }
    }
    // A horizontal code outside the table falls back to 0.
    EXPECT_EQ(alignCodeFor(9, 0), 0);
}

TEST(EntityView, DecodesGeometryWithDefaultsForMissingGroups) {
    const std::string bytes =
        kHead +
        "0\nLINE\n5\n2f\n10\n1.5\n20\n-2\n11\n3\n21\n4\n31\n5\n"
        "0\nLWPOLYLINE\n90\n3\n70\n1\n38\n7.5\n10\n0\n20\n0\n42\n0.5\n10\n1\n20\n0\n40\n1\n41\n1\n"
        "10\n1\n20\n1\n1001\nAPP\n1010\n99\n1020\n99\n"
        "0\nTEXT\n10\n1\n20\n2\n1\nleft\n" +
        kTail;
    const Document document = Document::fromBytes(bytes, "views.dxf");
    const LineView line(document.entity(0));
    // The handle 2f is written in lowercase and still reads as 0x2F.
    EXPECT_EQ(line.handle(), 0x2F);
    // The start point has no group 30, so its z defaults to 0.
    EXPECT_EQ(line.startPoint(), (Point3{1.5, -2, 0}));
    EXPECT_EQ(line.endPoint(), (Point3{3, 4, 5}));

    // Bulges and widths between vertices are skipped; extended data is not geometry.
    const PolylineView polyline(document.entity(1));
    // Every LWPOLYLINE vertex takes the elevation from group 38 (7.5) as its z.
    EXPECT_EQ(polyline.vertices(), (std::vector<Point3>{{0, 0, 7.5}, {1, 0, 7.5}, {1, 1, 7.5}}));
    // Group 70 1 marks the polyline closed.
    EXPECT_TRUE(polyline.isClosed());

    const TextView text(document.entity(2));
    // With no group 5 the handle reads 0. With no 11/21 the alignment point falls back to the
    // insertion point 10/20, and with no 72/73 the align code is 0.
    EXPECT_EQ(text.handle(), 0);
    EXPECT_FALSE(text.hasAlignmentPoint());
    EXPECT_EQ(text.alignmentPoint(), (Point3{1, 2, 0}));
    EXPECT_EQ(text.positionPoint(), (Point3{1, 2, 0}));
    EXPECT_EQ(text.alignCode(), 0);
}

TEST(EntityView, ValueThatIsNoIntegerNamesFileAndLine) {
    // 72 holds a number (so reading accepts it) but not the integer a view needs.
    const Document document =
        Document::fromBytes(kHead + "0\nTEXT\n1\nx\n72\n1.5\n" + kTail, "views.dxf");
    EXPECT_THAT([&] { (void)TextView(document.entity(0)).alignCode(); },
                ::testing::ThrowsMessage<DxfError>(
                    ::testing::HasSubstr("views.dxf:9: TEXT: group 72 needs an integer")));
}

// A harvest reads a line's two points and a text's placement, handle and value in one pass
// each; random entities (groups in any order, repeated, missing, some values no number) read
// both ways give the same values, and the one-pass read of a line fails where a single one
// does.
TEST(EntityView, OnePassReadsAgreeWithSingleReads) {
    // A fixed seed makes every run produce the same 5000 entities.
    std::mt19937 rng(16);
    const std::string name = "random.dxf";
    const TextCodec codec("AC1032", "");
    const std::array<int, 14> codes = {1, 5, 8, 10, 20, 30, 11, 21, 31, 72, 73, 40, 100, 1001};
    const std::array<const char*, 6> values = {"1.5", "-2", "  7 ", "3e2", "1A", "x"};
    int failedLines = 0;
    for (int i = 0; i < 5000; ++i) {
        const bool isLine = i % 2 == 0;
        std::string bytes = isLine ? "0\nLINE\n" : "0\nTEXT\n";
        // Each entity gets between 0 and 11 pairs, so some have no groups at all.
        const std::size_t pairs = rng() % 12;
        for (std::size_t k = 0; k < pairs; ++k) {
            const int code = codes[rng() % codes.size()];
            // Mostly numbers, so that most entities read.
            const char* value = values[rng() % 8 < 7 ? rng() % 4 : 4 + rng() % 2];
            bytes += std::to_string(code) + "\n" + value + "\n";
        }
        const EntityView entity(bytes, 1, name, codec);
        if (isLine) {
            const LineView line(entity);
            const std::optional<LineView::Segment> segment = line.segment();
            std::optional<Point3> start;
            std::optional<Point3> end;
            try {
                start = line.startPoint();
                end = line.endPoint();
            } catch (const DxfError&) {
                ++failedLines;
            }
            // The one-pass segment must exist exactly when both single reads succeed.
            ASSERT_EQ(segment.has_value(), start && end) << bytes;
            if (segment) {
                EXPECT_EQ(segment->start, *start) << bytes;
                EXPECT_EQ(segment->end, *end) << bytes;
            }
        } else {
            const TextView text(entity);
            std::optional<TextView::Fields> fields;
            try {
                fields = text.fields();
            } catch (const DxfError&) {
                // Texts whose one-pass read throws are skipped; only successful reads are
                // compared.
                continue;
            }
            // Pairs are compared by where they begin in the bytes, so with repeated groups both
            // reads must pick the same occurrence.
            const auto begin = [](const std::optional<Pair>& pair) {
                return pair ? pair->begin : nullptr;
            };
            EXPECT_EQ(begin(fields->handle), begin(text.find(5))) << bytes;
            EXPECT_EQ(begin(fields->value), begin(text.find(1))) << bytes;
        }
    }
    // Both outcomes were tried.
    EXPECT_GT(failedLines, 100);
    EXPECT_LT(failedLines, 2400);
}

} // namespace
} // namespace drawing
