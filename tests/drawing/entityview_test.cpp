#include "drawing/document.h"
#include "drawing/dxferror.h"
#include "drawing/entityview.h"
#include "drawing/lineview.h"
#include "drawing/polylineview.h"
#include "drawing/textview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace drawing {
namespace {

const std::string kHead = "0\nSECTION\n2\nENTITIES\n";
const std::string kTail = "0\nENDSEC\n0\nEOF\n";

TEST(EntityView, ClassNamesAndAlignCodes) {
    const std::string bytes =
        kHead +
        "0\nLINE\n0\nLWPOLYLINE\n90\n0\n0\nTEXT\n72\n1\n73\n3\n0\nPOLYLINE\n70\n8\n"
        "0\nXLINE\n0\nWIPEOUT\n" +
        kTail;
    const Document document = Document::fromBytes(bytes, "classes.dxf");
    const std::vector<std::string> expected = {"AcDbLine",       "AcDbPolyline", "AcDbText",
                                               "AcDb3dPolyline", "AcDbXline",    "AcDbWipeout"};
    for (EntityId id = 0; id < expected.size(); ++id) {
        EXPECT_EQ(document.entity(id).className(), expected[id]);
    }
    EXPECT_EQ(TextView(document.entity(2)).alignCode(), 7);

    const int table[4][6] = {
        {0, 1, 2, 3, 4, 5}, {12, 13, 14, 3, 4, 5}, {9, 10, 11, 3, 4, 5}, {6, 7, 8, 3, 4, 5}};
    for (int vertical = 0; vertical < 4; ++vertical) {
        for (int horizontal = 0; horizontal < 6; ++horizontal) {
            EXPECT_EQ(alignCodeFor(horizontal, vertical), table[vertical][horizontal])
                << horizontal << "/" << vertical;
        }
    }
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
    EXPECT_EQ(line.handle(), 0x2F);
    EXPECT_EQ(line.startPoint(), (Point3{1.5, -2, 0}));
    EXPECT_EQ(line.endPoint(), (Point3{3, 4, 5}));

    // Bulges and widths between vertices are skipped; extended data is not geometry.
    const PolylineView polyline(document.entity(1));
    EXPECT_EQ(polyline.vertices(), (std::vector<Point3>{{0, 0, 7.5}, {1, 0, 7.5}, {1, 1, 7.5}}));
    EXPECT_TRUE(polyline.isClosed());

    const TextView text(document.entity(2));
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

} // namespace
} // namespace drawing
