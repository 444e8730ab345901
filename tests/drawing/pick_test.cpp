// SPDX-License-Identifier: Apache-2.0

#include "drawing/display/displaylist.h"
#include "drawing/pick.h"
#include "testsupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace drawing {
namespace {

TEST(PickRect, SegmentsTouchIncludingEdgesAndCorners) {
    const PickRect rect({10, 10, 0}, {0, 0, 0}); // corners in either order
    const std::tuple<Point3, Point3, bool> cases[] = {
        {{-5, 5, 0}, {15, 5, 0}, true},   // straight through
        {{-5, -5, 0}, {0, 0, 0}, true},   // ends on a corner
        {{-5, 5, 0}, {5, 15, 0}, true},   // cuts a corner
        {{-5, 6, 0}, {4, 15, 0}, false},  // passes the corner outside
        {{3, 3, 0}, {3, 3, 0}, true},     // a point inside
        {{11, 3, 0}, {11, 3, 0}, false},  // a point outside
        {{10, -5, 0}, {10, 15, 0}, true}, // along the right edge
        {{10.5, -5, 0}, {10.5, 15, 0}, false}, {{2, 2, 0}, {3, 3, 0}, true}, // entirely inside
    };
    for (const auto& [a, b, expected] : cases) {
        EXPECT_EQ(rect.touchesSegment(a, b), expected) << a << " - " << b;
        EXPECT_EQ(rect.touchesSegment(b, a), expected) << b << " - " << a;
    }
}

std::string polyline(const std::vector<std::pair<double, double>>& vertices, bool closed) {
    std::string text = "0\nLWPOLYLINE\n90\n" + std::to_string(vertices.size()) + "\n70\n" +
                       (closed ? "1" : "0") + "\n";
    for (const auto& [x, y] : vertices) {
        text += "10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n";
    }
    return text;
}

class Pick : public ::testing::Test {
protected:
    Document m_document = Document::fromBytes(
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n0\nTEXT\n10\n1\n20\n1\n0\nENDBLK\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n"
        "0\nTEXT\n10\n1\n20\n1\n1\nleft\n"                              // 0
        "0\nTEXT\n10\n100\n20\n100\n11\n5\n21\n5\n72\n1\n1\ncentered\n" // 1: placed by 11
        "0\nLINE\n10\n0\n20\n0\n11\n10\n21\n0\n"                        // 2: inside
        "0\nLINE\n10\n5\n20\n5\n11\n20\n21\n5\n"                        // 3: crossing
        "0\nLINE\n10\n20\n20\n20\n11\n30\n21\n30\n" +                   // 4: outside
            polyline({{2, 2}, {8, 2}, {8, 8}}, true) +                  // 5: inside
            polyline({{10.5, -5}, {10.5, 15}}, false) +                 // 6: crossing
            polyline({{-3, 5}, {-3, -5}, {15, -5}}, true) +             // 7: closing edge crosses
            polyline({{-3, 5}, {-3, -5}, {15, -5}}, false) +            // 8: open: outside
            "0\nCIRCLE\n10\n1\n20\n1\n40\n0.5\n"                        // 9
            "0\nXLINE\n10\n1\n20\n1\n11\n1\n21\n0\n"                    // 10
            "0\nTEXT\n67\n1\n10\n1\n20\n1\n1\npaper\n"                  // 11: paper space
            "0\nMTEXT\n10\n5\n20\n5\n71\n9\n1\ncell\n"                  // 12: by its point
            "0\nMTEXT\n10\n50\n20\n5\n71\n1\n1\nfar\n"                  // 13: outside
            "0\nENDSEC\n0\nEOF\n",
        "pick.dxf");
    const TypeFilter m_filter{"TEXT,*LINE"};
    const PickRect m_rect{{11, 11, 0}, {-1, -1, 0}};
};

TEST_F(Pick, SelectsByTypeAndMode) {
    EXPECT_EQ(pick(m_document, m_filter, PickMode::All),
              (std::vector<EntityId>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10}));
    EXPECT_EQ(pick(m_document, m_filter, PickMode::Window, m_rect),
              (std::vector<EntityId>{0, 1, 2, 5}));
    EXPECT_EQ(pick(m_document, m_filter, PickMode::Crossing, m_rect),
              (std::vector<EntityId>{0, 1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(pick(m_document, TypeFilter("*"), PickMode::All).size(), 13u);
    EXPECT_EQ(pick(m_document, TypeFilter("MTEXT"), PickMode::All),
              (std::vector<EntityId>{12, 13}));
}

// A multi-line text is picked by its insertion point in both modes, as a text is by its point,
// whatever its attachment point.
TEST_F(Pick, SelectsMultiLineTextsByTheirInsertionPoint) {
    const TypeFilter withMText("TEXT,*LINE,MTEXT");
    EXPECT_EQ(pick(m_document, withMText, PickMode::Window, m_rect),
              (std::vector<EntityId>{0, 1, 2, 5, 12}));
    EXPECT_EQ(pick(m_document, withMText, PickMode::Crossing, m_rect),
              (std::vector<EntityId>{0, 1, 2, 3, 5, 6, 7, 12}));
}

// The pick keeps the filter's answer for a run of one type; with more types than a
// document notes (their names then come from each entity's bytes), types alternating and
// runs of one, it picks what the filter lets through, entity by entity.
TEST(PickTypes, PicksWhatTheFilterLetsThroughWithManyTypes) {
    std::string entities;
    std::vector<std::string> types;
    for (int i = 0; i < 150; ++i) {
        std::string type = "LINE";
        if (i % 3 != 0) {
            type.insert(0, std::to_string(i % 100)).insert(0, 1, 'T');
        }
        for (int run = i % 2; run >= 0; --run) {
            entities += "0\n" + type + "\n8\n0\n";
            types.push_back(type);
        }
    }
    // A document notes its first 64 types.
    ASSERT_GT(std::set<std::string>(types.begin(), types.end()).size(), std::size_t{64});
    const Document document = Document::fromBytes(
        "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n", "types.dxf");
    for (const char* patterns : {"*LINE", "T1*,LINE", "T7?LINE", "LINE", "*"}) {
        const TypeFilter filter(patterns);
        std::vector<EntityId> expected;
        for (EntityId id = 0; id < types.size(); ++id) {
            if (filter.matches(types[id])) {
                expected.push_back(id);
            }
        }
        EXPECT_EQ(pick(document, filter, PickMode::All), expected) << patterns;
    }
}

TEST_F(Pick, FollowsEditsInFileOrder) {
    const EntityId copy = m_document.duplicate(0);
    m_document.erase(2);
    m_document.setInsertionPoint(1, {100, 100, 0}); // moves its alignment point to (5, 5) too
    EXPECT_EQ(pick(m_document, TypeFilter("TEXT,LINE"), PickMode::Window, m_rect),
              (std::vector<EntityId>{0, copy, 1}));
    m_document.setAlignmentPoint(1, {50, 50, 0});
    EXPECT_EQ(pick(m_document, TypeFilter("TEXT"), PickMode::Crossing, m_rect),
              (std::vector<EntityId>{0, copy}));
}

using ::drawing::testing::halfUnitFont;

// The command line's pick (pick) and the drawing window's (display::DisplayList::entitiesIn)
// agree on lines and straight polylines: one table for both.
using Picker = std::function<std::vector<EntityId>(const Document&, PickMode, const PickRect&)>;

std::vector<EntityId> pickAsTheWindowDoes(const Document& document, PickMode mode,
                                          const PickRect& rect) {
    const display::DisplayList list(document, halfUnitFont());
    const TypeFilter filter("TEXT,*LINE");
    return list.entitiesIn(
        display::Box::spanning({rect.minX(), rect.minY()}, {rect.maxX(), rect.maxY()}),
        mode == PickMode::Crossing,
        [&](EntityId id) { return filter.matches(document.entity(id).typeName()); });
}

std::vector<EntityId> pickAsTheCommandLineDoes(const Document& document, PickMode mode,
                                               const PickRect& rect) {
    return pick(document, TypeFilter("TEXT,*LINE"), mode, rect);
}

TEST(PickRules, BothPicksAgreeOnLinesAndStraightPolylines) {
    const Document document =
        Document::fromBytes("0\nSECTION\n2\nENTITIES\n"
                            "0\nLINE\n10\n0\n20\n0\n11\n10\n21\n0\n" +                  // 0
                                std::string("0\nLINE\n10\n5\n20\n5\n11\n20\n21\n5\n") + // 1
                                polyline({{2, 2}, {8, 2}, {8, 8}}, true) +              // 2
                                polyline({{10.5, -5}, {10.5, 15}}, false) +             // 3
                                polyline({{-3, 5}, {-3, -5}, {15, -5}}, true) +         // 4
                                polyline({{-3, 5}, {-3, -5}, {15, -5}}, false) +        // 5
                                polyline({{3, 3}}, false) + // 6: one vertex
                                "0\nENDSEC\n0\nEOF\n",
                            "rules.dxf");
    const struct {
        PickRect rect;
        std::vector<EntityId> window, crossing;
    } cases[] = {
        {{{-1, -1, 0}, {11, 11, 0}}, {0, 2, 6}, {0, 1, 2, 3, 4, 6}},
        {{{6, 6, 0}, {4, 4, 0}}, {}, {1, 2}},
        {{{9, -10, 0}, {12, 20, 0}}, {3}, {0, 1, 3, 4, 5}},
        {{{100, 100, 0}, {101, 101, 0}}, {}, {}},
    };
    const std::pair<const char*, Picker> pickers[] = {
        {"command line", pickAsTheCommandLineDoes},
        {"drawing window", pickAsTheWindowDoes},
    };
    for (const auto& [name, picker] : pickers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << name << " (" << c.rect.minX() << ", " << c.rect.minY() << ")");
            EXPECT_EQ(picker(document, PickMode::Window, c.rect), c.window);
            EXPECT_EQ(picker(document, PickMode::Crossing, c.rect), c.crossing);
        }
    }
}

// Where they differ, by design: the command line tests a text by its point and does not
// follow bulges or look at other kinds; the window tests what it draws.
TEST(PickRules, TheCommandLineTakesATextByItsPointTheWindowByItsBox) {
    const Document document = Document::fromBytes(
        "0\nSECTION\n2\nENTITIES\n"
        "0\nTEXT\n10\n0\n20\n0\n40\n1\n1\nABCD\n" // 0: box (0,-0.25)-(2,1)
        "0\nCIRCLE\n10\n20\n20\n0\n40\n1\n" +     // 1
            std::string("0\nLWPOLYLINE\n90\n2\n70\n0\n10\n0\n20\n10\n42\n1\n10\n10\n20\n10\n") +
            "0\nENDSEC\n0\nEOF\n", // 2: a half circle down to y 5
        "differences.dxf");
    const struct {
        PickRect rect;
        PickMode mode;
        std::vector<EntityId> commandLine, window;
    } cases[] = {
        {{{-1, -0.1, 0}, {1, 0.5, 0}}, PickMode::Window, {0}, {}}, // the point, half the box
        {{{-1, -0.1, 0}, {1, 0.5, 0}}, PickMode::Crossing, {0}, {0}},
        {{{1, -1, 0}, {3, 2, 0}}, PickMode::Crossing, {}, {0}}, // the box's end only
        {{{18, -2, 0}, {22, 2, 0}}, PickMode::Window, {}, {1}}, // a circle
        {{{-1, 9, 0}, {11, 11, 0}}, PickMode::Window, {2}, {}}, // the chord, not the arc
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.rect.minX() << ", " << c.rect.minY() << ")");
        EXPECT_EQ(pick(document, TypeFilter("*"), c.mode, c.rect), c.commandLine);
        const display::DisplayList list(document, halfUnitFont());
        EXPECT_EQ(list.entitiesIn(display::Box::spanning({c.rect.minX(), c.rect.minY()},
                                                         {c.rect.maxX(), c.rect.maxY()}),
                                  c.mode == PickMode::Crossing),
                  c.window);
    }
}

} // namespace
} // namespace drawing
