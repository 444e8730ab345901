// SPDX-License-Identifier: Apache-2.0

#include "drawing/display/displaylist.h"
#include "drawing/display/palette.h"
#include "drawing/display/tessellation.h"
#include "drawing/display/textcodes.h"
#include "testsupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

namespace drawing::display {
namespace {

using ::drawing::testing::halfUnitFont;

// Layers: RED (colour 1), OFF (turned off), FROZEN, TRUE (a true colour), 0 (colour 7).
// Blocks: B holds three lines on layer 0 by block, on layer 0 by layer and on RED; OUTER
// holds B at (10, 0), coloured by block; SELF holds itself and a point.
const char kTablesAndBlocks[] = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                                "0\nLAYER\n2\n0\n70\n0\n62\n7\n"
                                "0\nLAYER\n2\nRED\n70\n0\n62\n1\n"
                                "0\nLAYER\n2\nOFF\n70\n0\n62\n-3\n"
                                "0\nLAYER\n2\nFROZEN\n70\n1\n62\n4\n"
                                "0\nLAYER\n2\nTRUE\n70\n0\n62\n5\n420\n1193046\n" // 0x123456
                                "0\nENDTAB\n0\nENDSEC\n"
                                "0\nSECTION\n2\nBLOCKS\n"
                                "0\nBLOCK\n2\nB\n10\n0\n20\n0\n"
                                "0\nLINE\n8\n0\n62\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
                                "0\nLINE\n8\n0\n10\n0\n20\n1\n11\n1\n21\n1\n"
                                "0\nLINE\n8\nRED\n10\n0\n20\n2\n11\n1\n21\n2\n"
                                "0\nENDBLK\n"
                                "0\nBLOCK\n2\nOUTER\n10\n0\n20\n0\n"
                                "0\nINSERT\n8\n0\n62\n0\n2\nB\n10\n10\n20\n0\n"
                                "0\nENDBLK\n"
                                "0\nBLOCK\n2\nSELF\n10\n0\n20\n0\n"
                                "0\nINSERT\n8\n0\n2\nSELF\n10\n1\n20\n0\n"
                                "0\nPOINT\n8\n0\n10\n0\n20\n0\n"
                                "0\nENDBLK\n"
                                "0\nENDSEC\n";

// Tests that build a DisplayList from small DXF drawings and check what it draws. They cover
// strokes and labels per entity kind, with colours resolved through layers, blocks and true
// colours, as well as the nesting limit, entity ids, extents and skipped entities. They also check
// that serial and multi-threaded builds give identical lists, that progress is reported and stop
// requests honoured, that arc points are accurate, and how picking, the %% text codes and the
// palette behave. drawingOf appends the given entity groups after shared tables and blocks, and
// describe flattens a list into one line, so most cases are just a DXF fragment and its expected
// description. With halfUnitFont each character is half the text height wide.
Document drawingOf(const std::string& entities) {
    return Document::fromBytes(std::string(kTablesAndBlocks) + "0\nSECTION\n2\nENTITIES\n" +
                                   entities + "0\nENDSEC\n0\nEOF\n",
                               "display.dxf");
}

// Formats to two decimals, writing anything smaller in size than 0.005 as 0 so no "-0" appears,
// then trims trailing zeros and a bare point. For example, 2.50 gives "2.5", 10.00 gives "10" and
// -0.001 gives "0". Expectations and generated coordinates therefore share one format.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::abs(value) < 0.005 ? 0.0 : value);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') {
        s.pop_back();
    }
    return s;
}

// A colour carrying the kTrueColor flag prints as a six-digit hex value from its low 24 bits, so
// 65280 gives #00FF00. Any other colour is a palette index and prints as a plain number.
std::string colorName(std::uint32_t color) {
    if (color & kTrueColor) {
        char text[16];
        std::snprintf(text, sizeof text, "#%06X", color & 0xFFFFFFu);
        return text;
    }
    return std::to_string(color);
}

std::string boxText(const Box& box) {
    return "(" + number(box.x0) + "," + number(box.y0) + ")-(" + number(box.x1) + "," +
           number(box.y1) + ")";
}

// Encodes each UTF-16 unit on its own, choosing the byte count by range: below 0x80 one byte,
// below 0x800 two, otherwise three. For example, U+00B0 becomes the bytes C2 B0 that the
// percent-codes case expects.
std::string utf8(const std::u16string& text) {
    std::string out;
    for (const char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The list in one line: per item ("|" between items) its strokes (S colour, closed or not,
// point count, bounds) and labels (T colour, text, stretch, box).
std::string describe(const DisplayList& list) {
    std::ostringstream out;
    for (std::uint32_t i = 0; i < list.items().size(); ++i) {
        const DisplayList::Item& item = list.items()[i];
        if (i > 0) {
            out << " | ";
        }
        const char* gap = "";
        // An item's strokes and labels are contiguous ranges of the list's shared arrays, given by
        // a first index and a count. Each stroke in turn names a range of the shared points array.
        for (std::uint32_t s = item.firstStroke; s < item.firstStroke + item.strokeCount; ++s) {
            const DisplayList::Stroke& stroke = list.strokes()[s];
            Box box;
            for (std::uint32_t p = 0; p < stroke.count; ++p) {
                box.add(list.points()[stroke.first + p]);
            }
            out << gap << "S" << colorName(stroke.color) << (stroke.closed ? " closed" : "") << " n"
                << stroke.count << " " << boxText(box);
            gap = " ";
        }
        for (std::uint32_t l = item.firstLabel; l < item.firstLabel + item.labelCount; ++l) {
            const DisplayList::Label& label = list.labels()[l];
            Box box;
            // labelBox gives the corners of the placed label, so a rotated or mirrored label still
            // prints as the axis-aligned box around those corners.
            for (const Point corner : list.labelBox(label)) {
                box.add(corner);
            }
            // Stretch is a percentage and is printed only when it is not 100, so a width factor of
            // 2 shows as x200.
            out << gap << "T" << colorName(label.color) << " '" << utf8(label.text) << "'"
                << (label.stretch != 100 ? " x" + std::to_string(label.stretch) : "") << " "
                << boxText(box);
            gap = " ";
        }
    }
    return out.str();
}

// The extra groups, such as layer 8 or colour 62, come before the start point (10/20) and end
// point (11/21).
std::string line(const std::string& groups, double x0, double y0, double x1, double y1) {
    return "0\nLINE\n" + groups + "10\n" + number(x0) + "\n20\n" + number(y0) + "\n11\n" +
           number(x1) + "\n21\n" + number(y1) + "\n";
}

struct DisplayCase {
    const char* name;
    std::string entities;
    std::string expected;
};

TEST(DisplayList, DrawsEachKindByTheDrawingsRules) {
    // Text boxes run from a quarter of the height below the baseline to one height above it. For
    // example, "AB" at height 2 placed at (10,20) is 2 wide and spans (10,19.5)-(12,22). An insert
    // array with 70 = 2 and 44 = 5 repeats the block twice, 5 apart in x.
    const DisplayCase cases[] = {
        // Colours: by layer, by entity, true colours, unknown layers; hidden entities.
        {"line by layer", line("8\nRED\n", 0, 0, 10, 0), "S1 n2 (0,0)-(10,0)"},
        {"colour of its own", line("8\nRED\n62\n3\n", 0, 0, 10, 0), "S3 n2 (0,0)-(10,0)"},
        {"true colour", line("8\nRED\n420\n65280\n", 0, 0, 1, 0), "S#00FF00 n2 (0,0)-(1,0)"},
        {"layer's true colour", line("8\nTRUE\n", 0, 0, 1, 0), "S#123456 n2 (0,0)-(1,0)"},
        {"unknown layer", line("8\nNONE\n", 0, 0, 1, 0), "S7 n2 (0,0)-(1,0)"},
        {"layer off", line("8\nOFF\n", 0, 0, 1, 0), ""},
        {"layer frozen", line("8\nfrozen\n", 0, 0, 1, 0), ""},
        {"invisible", line("8\nRED\n60\n1\n", 0, 0, 1, 0), ""},
        // Curves.
        {"closed polyline",
         "0\nLWPOLYLINE\n90\n4\n70\n1\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10"
         "\n",
         "S7 closed n4 (0,0)-(10,10)"},
        // A bulge of 1 is a half circle, counter-clockwise from the first point: below the
        // chord going right. 36 of the circle's 72 segments.
        {"bulge", "0\nLWPOLYLINE\n90\n2\n70\n0\n10\n0\n20\n0\n42\n1\n10\n10\n20\n0\n",
         "S7 n37 (0,-5)-(10,0)"},
        {"bulge on the closing segment",
         "0\nLWPOLYLINE\n90\n2\n70\n1\n10\n0\n20\n0\n10\n10\n20\n0\n42\n1\n",
         "S7 n38 (0,0)-(10,5)"},
        {"old-style polyline with bulge",
         "0\nPOLYLINE\n66\n1\n70\n0\n0\nVERTEX\n10\n0\n20\n0\n42\n-1\n0\nVERTEX\n10\n10\n20\n0\n"
         "0\nSEQEND\n",
         "S7 n37 (0,0)-(10,5)"},
        {"circle", "0\nCIRCLE\n10\n5\n20\n5\n40\n2\n", "S7 closed n72 (3,3)-(7,7)"},
        {"arc", "0\nARC\n10\n0\n20\n0\n40\n10\n50\n0\n51\n90\n", "S7 n19 (0,0)-(10,10)"},
        {"arc through 0 degrees", "0\nARC\n10\n0\n20\n0\n40\n10\n50\n270\n51\n0\n",
         "S7 n19 (0,-10)-(10,0)"},
        {"mirrored circle", "0\nCIRCLE\n10\n5\n20\n0\n40\n1\n230\n-1\n",
         "S7 closed n72 (-6,-1)-(-4,1)"},
        {"point", "0\nPOINT\n10\n3\n20\n4\n", "S7 n1 (3,4)-(3,4)"},
        // Blocks: by block takes the reference's colour, layer 0 its layer; nested and
        // scaled references compose.
        {"insert", "0\nINSERT\n8\nTRUE\n62\n3\n2\nB\n10\n100\n20\n200\n",
         "S3 n2 (100,200)-(101,200) S#123456 n2 (100,201)-(101,201) S1 n2 (100,202)-(101,202)"},
        {"nested insert", "0\nINSERT\n8\nRED\n62\n5\n2\nOUTER\n10\n0\n20\n0\n41\n2\n42\n2\n",
         "S5 n2 (20,0)-(22,0) S1 n2 (20,2)-(22,2) S1 n2 (20,4)-(22,4)"},
        {"insert array", "0\nINSERT\n2\nb\n10\n0\n20\n0\n70\n2\n44\n5\n62\n2\n",
         "S2 n2 (0,0)-(1,0) S7 n2 (0,1)-(1,1) S1 n2 (0,2)-(1,2) "
         "S2 n2 (5,0)-(6,0) S7 n2 (5,1)-(6,1) S1 n2 (5,2)-(6,2)"},
        {"insert of a missing block", "0\nINSERT\n2\nNONE\n10\n0\n20\n0\n", ""},
        {"insert on a frozen layer", "0\nINSERT\n8\nFROZEN\n2\nB\n10\n0\n20\n0\n", ""},
        {"attribute",
         "0\nINSERT\n66\n1\n2\nNONE\n10\n0\n20\n0\n"
         "0\nATTRIB\n8\nRED\n10\n50\n20\n50\n40\n2\n1\nAB\n2\nTAG\n70\n0\n0\nSEQEND\n",
         "T1 'AB' (50,49.5)-(52,52)"},
        // In an attribute, group 73 is its field length, not a vertical alignment.
        {"attribute with a field length",
         "0\nINSERT\n66\n1\n2\nNONE\n10\n0\n20\n0\n"
         "0\nATTRIB\n8\nRED\n10\n50\n20\n50\n11\n90\n21\n90\n40\n2\n1\nAB\n2\nTAG\n70\n0\n"
         "73\n1\n0\nSEQEND\n",
         "T1 'AB' (50,49.5)-(52,52)"},
        // Texts: the %% codes, anchoring by alignment, width factor, rotation, mirroring.
        {"percent codes", "0\nTEXT\n10\n0\n20\n0\n40\n1\n1\n%%d%%P%%c%%%\n",
         "T7 '\xC2\xB0\xC2\xB1\xE2\x8C\x80%' (0,-0.25)-(2,1)"},
        {"left", "0\nTEXT\n10\n10\n20\n20\n40\n2\n1\nAB\n", "T7 'AB' (10,19.5)-(12,22)"},
        {"centred", "0\nTEXT\n10\n0\n20\n0\n11\n50\n21\n50\n40\n2\n72\n1\n1\nAB\n",
         "T7 'AB' (49,49.5)-(51,52)"},
        {"right", "0\nTEXT\n10\n0\n20\n0\n11\n50\n21\n50\n40\n2\n72\n2\n1\nAB\n",
         "T7 'AB' (48,49.5)-(50,52)"},
        {"middle", "0\nTEXT\n10\n0\n20\n0\n11\n50\n21\n50\n40\n2\n72\n4\n1\nAB\n",
         "T7 'AB' (49,48.5)-(51,51)"},
        {"top left", "0\nTEXT\n10\n0\n20\n0\n11\n10\n21\n10\n40\n2\n73\n3\n1\nAB\n",
         "T7 'AB' (10,7.5)-(12,10)"},
        {"width factor", "0\nTEXT\n10\n0\n20\n0\n40\n2\n41\n2\n1\nAB\n",
         "T7 'AB' x200 (0,-0.5)-(4,2)"},
        {"rotated", "0\nTEXT\n10\n0\n20\n0\n40\n2\n50\n90\n1\nAB\n", "T7 'AB' (-2,0)-(0.5,2)"},
        {"mirrored", "0\nTEXT\n10\n0\n20\n0\n40\n2\n71\n2\n1\nAB\n", "T7 'AB' (-2,-0.5)-(0,2)"},
        {"fit", "0\nTEXT\n10\n0\n20\n0\n11\n10\n21\n0\n40\n2\n72\n5\n1\nAB\n",
         "T7 'AB' x500 (0,-0.5)-(10,2)"},
        {"aligned", "0\nTEXT\n10\n0\n20\n0\n11\n10\n21\n0\n40\n2\n72\n3\n1\nAB\n",
         "T7 'AB' (0,-2.5)-(10,10)"},
        {"empty text", "0\nTEXT\n10\n0\n20\n0\n40\n2\n1\n\n", ""},
        {"multi-line text", "0\nMTEXT\n10\n0\n20\n10\n40\n3\n71\n1\n1\nA\\PBC\n",
         "T7 'A' (0,6.25)-(1.5,10) T7 'BC' (0,1.25)-(3,5)"},
    };
    // In the nested case, OUTER scaled by 2 places B at (20,0), so B's unit line becomes
    // (20,0)-(22,0). Its by-block colour passes through OUTER's own by-block reference to the
    // outer colour 5, and its layer-0 line takes the outer layer RED.
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Names match regardless of case: "frozen" finds FROZEN and "b" finds B.
        const Document document = drawingOf(c.entities);
        EXPECT_EQ(describe(DisplayList(document, halfUnitFont())), c.expected);
    }
}

TEST(DisplayList, ABlockHoldingItselfStopsAtTheNestingLimit) {
    // SELF refers to itself endlessly beside a point. The build still ends, with one item whose
    // stroke count is the depth at which nesting stops.
    const Document document = drawingOf("0\nINSERT\n2\nSELF\n10\n0\n20\n0\n");
    const DisplayList list(document, halfUnitFont());
    ASSERT_EQ(list.items().size(), 1u);
    EXPECT_EQ(list.items()[0].strokeCount, 16u); // one point a level
}

TEST(DisplayList, KeepsFileOrderIdsAndExtentsAndSkipsWhatDrawsNothing) {
    // Entity ids are positions in the file, so the paper-space text (67 = 1) still takes id 2
    // while drawing nothing in model space.
    const Document document = drawingOf(line("", 0, 0, 1, 1) +                   // 0
                                        "0\nINSERT\n2\nNONE\n10\n0\n20\n0\n" +   // 1: nothing
                                        "0\nTEXT\n67\n1\n10\n0\n20\n0\n1\nP\n" + // 2: paper
                                        line("", -5, 3, 2, 8));                  // 3
    const DisplayList list(document, halfUnitFont());
    ASSERT_EQ(list.items().size(), 2u);
    EXPECT_EQ(list.items()[0].id, 0u);
    EXPECT_EQ(list.items()[1].id, 3u);
    // itemOf maps an entity id to its item index. It is empty both for an entity that produced no
    // item and for an id past the drawing's end.
    EXPECT_EQ(list.itemOf(3), std::optional<std::uint32_t>(1));
    EXPECT_FALSE(list.itemOf(1).has_value());
    EXPECT_FALSE(list.itemOf(99).has_value());
    // Extents cover only drawn items: x from -5 to 2 across both lines, and y from 0 to 8.
    EXPECT_EQ(list.extents(), Box::spanning({-5, 0}, {2, 8}));
    // Entities that read correctly but draw nothing are not counted as skipped.
    EXPECT_EQ(list.skippedCount(), 0u);
    // A default-constructed list has invalid extents rather than an empty box at the origin.
    EXPECT_FALSE(DisplayList().extents().valid);
}

// A drawing of every kind the display draws, placed at random, with some entities it cannot
// read: enough entities for the build to share them out in several runs.
Document randomDrawing(unsigned seed, int count) {
    // A fixed seed makes the same drawing on every run. Every seventh entity goes on RED and the
    // remaining multiples of 11 on OFF, so coloured and hidden entities are mixed through the
    // list.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coordinate(-500, 500);
    std::uniform_int_distribution<int> kind(0, 9);
    // at() draws a fresh coordinate on each call, formatted to two decimals like those line()
    // writes.
    const auto at = [&] { return number(coordinate(rng)); };
    std::string entities;
    for (int i = 0; i < count; ++i) {
        const std::string layer = i % 7 == 0 ? "8\nRED\n" : i % 11 == 0 ? "8\nOFF\n" : "";
        // kind draws 0 to 9 evenly, and cases 3, 4 and 7 produce text, so about three in ten
        // entities yield labels.
        switch (kind(rng)) {
        case 0:
            entities +=
                line(layer, coordinate(rng), coordinate(rng), coordinate(rng), coordinate(rng));
            break;
        case 1:
            entities += "0\nCIRCLE\n" + layer + "10\n" + at() + "\n20\n" + at() + "\n40\n" +
                        std::to_string(1 + i % 40) + "\n";
            break;
        case 2:
            entities += "0\nARC\n" + layer + "62\n3\n10\n" + at() + "\n20\n" + at() +
                        "\n40\n5\n50\n" + std::to_string(i % 360) + "\n51\n" +
                        std::to_string((i * 7) % 360) + "\n";
            break;
        case 3:
        case 4:
            // Rotation (0 to 89), horizontal alignment 72 (0 to 2) and vertical alignment 73 (0 to
            // 3) cycle with i, so many anchoring combinations occur.
            entities += "0\nTEXT\n" + layer + "10\n" + at() + "\n20\n" + at() + "\n40\n2.5\n1\nT" +
                        std::to_string(i) + "\n50\n" + std::to_string(i % 90) + "\n72\n" +
                        std::to_string(i % 3) + "\n11\n" + at() + "\n21\n" + at() + "\n73\n" +
                        std::to_string(i % 4) + "\n";
            break;
        case 5:
            entities += "0\nLWPOLYLINE\n" + layer + "90\n3\n70\n1\n10\n" + at() + "\n20\n" + at() +
                        "\n42\n0.5\n10\n" + at() + "\n20\n" + at() + "\n10\n" + at() + "\n20\n" +
                        at() + "\n";
            break;
        case 6:
            entities +=
                "0\nINSERT\n" + layer + "2\nOUTER\n10\n" + at() + "\n20\n" + at() + "\n50\n30\n";
            break;
        case 7:
            entities += "0\nMTEXT\n" + layer + "10\n" + at() + "\n20\n" + at() +
                        "\n40\n2\n71\n5\n1\nTWO\\PLINES\n";
            break;
        case 8:
            // These circles carry the non-integer colour 1.5 and no layer. They are the entities
            // that give the serial build a non-zero skippedCount.
            entities += "0\nCIRCLE\n62\n1.5\n10\n" + at() + "\n20\n" + at() + "\n40\n1\n";
            break;
        default:
            entities += "0\nPOINT\n10\n" + at() + "\n20\n" + at() + "\n";
        }
    }
    return drawingOf(entities);
}

// Everything a list holds, compared exactly.
void expectSameLists(const DisplayList& a, const DisplayList& b) {
    // Every array is compared index by index, so a parallel build must put each item, stroke,
    // point and label at the same offset as the serial build, not merely draw the same shapes.
    ASSERT_EQ(a.items().size(), b.items().size());
    for (std::size_t i = 0; i < a.items().size(); ++i) {
        const DisplayList::Item& x = a.items()[i];
        const DisplayList::Item& y = b.items()[i];
        ASSERT_EQ(std::tie(x.id, x.firstStroke, x.strokeCount, x.firstLabel, x.labelCount),
                  std::tie(y.id, y.firstStroke, y.strokeCount, y.firstLabel, y.labelCount))
            << "item " << i;
        ASSERT_EQ(a.bounds(static_cast<std::uint32_t>(i)), b.bounds(static_cast<std::uint32_t>(i)));
    }
    ASSERT_EQ(a.strokes().size(), b.strokes().size());
    for (std::size_t i = 0; i < a.strokes().size(); ++i) {
        const DisplayList::Stroke& x = a.strokes()[i];
        const DisplayList::Stroke& y = b.strokes()[i];
        ASSERT_EQ(std::tie(x.first, x.count, x.color, x.closed),
                  std::tie(y.first, y.count, y.color, y.closed));
    }
    ASSERT_EQ(a.points().size(), b.points().size());
    for (std::size_t i = 0; i < a.points().size(); ++i) {
        // Coordinates are compared exactly, not within a tolerance, so each entity must come out
        // the same whichever thread computes it.
        ASSERT_EQ(a.points()[i].x, b.points()[i].x);
        ASSERT_EQ(a.points()[i].y, b.points()[i].y);
    }
    ASSERT_EQ(a.labels().size(), b.labels().size());
    for (std::size_t i = 0; i < a.labels().size(); ++i) {
        const DisplayList::Label& x = a.labels()[i];
        const DisplayList::Label& y = b.labels()[i];
        ASSERT_EQ(std::tie(x.text, x.advance, x.color, x.stretch),
                  std::tie(y.text, y.advance, y.color, y.stretch));
        ASSERT_EQ(a.labelBox(x), b.labelBox(y));
    }
    EXPECT_EQ(a.skippedCount(), b.skippedCount());
    EXPECT_EQ(a.extents(), b.extents());
    // The picking queries over one fixed area must agree as well, as must the per-item bounds
    // above.
    const Box area = Box::spanning({-100, -100}, {50, 80});
    EXPECT_EQ(a.itemsMeeting(area), b.itemsMeeting(area));
    EXPECT_EQ(a.entitiesIn(area, true), b.entitiesIn(area, true));
}

// Built on one thread or several, in runs shared out as the threads come for them, the list
// is the same: each thread measures with a measure of its own.
TEST(DisplayList, BuildsTheSameListOnAnyNumberOfThreads) {
    // 9000 entities is enough for the build to split the work into several runs.
    const Document document = randomDrawing(7, 9000);
    std::atomic<int> measures{0};
    TextMetrics metrics = halfUnitFont();
    // makeAdvance is a factory whose calls are counted, so the test can see how many measures a
    // build creates.
    metrics.makeAdvance = [&measures] {
        ++measures;
        // A measure keeps state, as the real one (a cache of widths) does: shared between
        // threads, it would race.
        return [measured = std::size_t{0}](std::u16string_view text) mutable {
            ++measured;
            return 0.5 * static_cast<double>(text.size());
        };
    };
    BuildControl one;
    one.threads = 1;
    const std::optional<DisplayList> serial = DisplayList::build(document, metrics, one);
    ASSERT_TRUE(serial.has_value());
    // A single-threaded build asks for exactly one measure.
    EXPECT_EQ(measures, 1);
    EXPECT_GT(serial->skippedCount(), 0u);
    EXPECT_GT(serial->labels().size(), 1000u);
    // Two threads, five threads and a thread count of 0 must each reproduce the serial list
    // exactly.
    for (const unsigned threads : {2u, 5u, 0u}) {
        SCOPED_TRACE(threads);
        BuildControl control;
        control.threads = threads;
        const std::optional<DisplayList> parallel = DisplayList::build(document, metrics, control);
        ASSERT_TRUE(parallel.has_value());
        expectSameLists(*serial, *parallel);
    }
}

// A build tells how far it has come and stops when asked, giving nothing.
TEST(DisplayList, TellsItsProgressAndStopsWhenAsked) {
    const Document document = randomDrawing(3, 5000);
    // Progress is counted in model-space entities, so every report must give their number as the
    // total.
    const std::size_t total = document.modelSpaceEntities().size();
    std::vector<std::size_t> told;
    BuildControl control;
    control.threads = 2;
    control.progress = [&](std::size_t done, std::size_t all) {
        EXPECT_EQ(all, total);
        told.push_back(done);
    };
    ASSERT_TRUE(DisplayList::build(document, halfUnitFont(), control).has_value());
    ASSERT_FALSE(told.empty());
    // Reports never go backwards and never pass the total; the test does not require the last one
    // to reach it.
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_LE(told.back(), total);

    std::atomic<bool> stop{false};
    // The stop is requested from inside the first progress report. The build must then return no
    // list at all rather than a partial one.
    control.progress = [&](std::size_t, std::size_t) { stop = true; };
    control.stopRequested = [&] { return stop.load(); };
    EXPECT_FALSE(DisplayList::build(document, halfUnitFont(), control).has_value());
    control.progress = nullptr;
    // A stop that is already requested before the build starts, with no progress callback set,
    // also yields nothing.
    control.stopRequested = [] { return true; };
    EXPECT_FALSE(DisplayList::build(document, halfUnitFont(), control).has_value());
}

// Arcs are turned point by point from one sine and cosine: the points stay on the circle,
// evenly spread, and the last lands on the end angle.
TEST(Tessellation, ArcPointsStayOnTheCircle) {
    // The cases cover a full circle, a huge centre and radius, a tiny radius, an arc that wraps
    // past 0 degrees, a half-degree sweep and a near-full sweep at radius 1e-9.
    const struct {
        Point center;
        double radius, start, sweep;
    } cases[] = {
        {{0, 0}, 1, 0, 360},     {{1e6, -2e6}, 5e5, 10, 360}, {{3, 4}, 0.001, 45, 90},
        {{-7, 2}, 250, 350, 20}, {{0, 0}, 10, 0, 0.5},        {{0, 0}, 1e-9, 123, 359.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.radius << " " << c.start << " " << c.sweep);
        const std::vector<Point> points = arcPoints(c.center, c.radius, c.start, c.sweep);
        // Even a half-degree sweep yields at least five points, that is, four segments.
        ASSERT_GE(points.size(), 5u);
        // Point i must sit at start + sweep × i / (count − 1) within 1e-12 of the radius, so error
        // must not build up from step to step. For example, a 90-degree arc of 19 points has its
        // points 5 degrees apart.
        const auto segments = static_cast<double>(points.size() - 1);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double angle =
                (c.start + c.sweep * static_cast<double>(i) / segments) * std::numbers::pi / 180;
            EXPECT_NEAR(points[i].x, c.center.x + c.radius * std::cos(angle), c.radius * 1e-12)
                << i;
            EXPECT_NEAR(points[i].y, c.center.y + c.radius * std::sin(angle), c.radius * 1e-12)
                << i;
        }
        const double end = (c.start + c.sweep) * std::numbers::pi / 180;
        // The last point is compared bit for bit, so it must be computed from the end angle itself
        // rather than reached by stepping.
        EXPECT_EQ(points.back().x, c.center.x + c.radius * std::cos(end));
        EXPECT_EQ(points.back().y, c.center.y + c.radius * std::sin(end));
    }
}

// Picking tests what is drawn: a text anywhere on its box, a curve by its segments.
class DisplayListPick : public ::testing::Test {
protected:
    // Entities 1 and 2 are the same line, so one pick point hits both. The circle is centred at
    // (20,0) with radius 2.
    Document m_document =
        drawingOf("0\nTEXT\n10\n0\n20\n0\n40\n1\n1\nABCD\n" + // 0: (0,-0.25)-(2,1)
                  line("", 0, 5, 10, 5) +                     // 1
                  line("", 0, 5, 10, 5) +                     // 2: on 1
                  "0\nCIRCLE\n10\n20\n20\n0\n40\n2\n");       // 3
    DisplayList m_list{m_document, halfUnitFont()};
};

TEST_F(DisplayListPick, NearestEntityWithinTheTolerance) {
    // A point inside the text's box picks it even though no glyph is drawn there, and so does a
    // point 0.05 outside its right edge at x = 2.
    EXPECT_EQ(m_list.entityAt({1.5, 0.5}, 0.1), std::optional<EntityId>(0));  // on the box
    EXPECT_EQ(m_list.entityAt({2.05, 0.5}, 0.1), std::optional<EntityId>(0)); // near its edge
    // When entities overlap, the later one wins. The filter restricts candidates, so entity 1 can
    // still be reached.
    EXPECT_EQ(m_list.entityAt({5, 5.05}, 0.1), std::optional<EntityId>(2));   // the later of two
    EXPECT_EQ(m_list.entityAt({5, 5.05}, 0.1, [](EntityId id) { return id == 1; }),
              std::optional<EntityId>(1));
    // (22,0) lies on the circle's outline. The centre (20,0) is 2 away from every segment, far
    // beyond the tolerance.
    EXPECT_EQ(m_list.entityAt({22, 0}, 0.1), std::optional<EntityId>(3));
    EXPECT_FALSE(m_list.entityAt({20, 0}, 0.1).has_value()); // inside a circle is not on it
    EXPECT_FALSE(m_list.entityAt({5, 3}, 0.1).has_value());
}

TEST_F(DisplayListPick, WindowAndCrossingByWhatIsDrawn) {
    // Window selection takes only entities wholly inside the rectangle; crossing also takes those
    // it touches. A rectangle inside the text's box crosses the text, while one inside the circle
    // touches no segment and selects nothing.
    const struct {
        Box rect;
        std::vector<EntityId> window, crossing;
    } cases[] = {
        {Box::spanning({-1, -1}, {3, 2}), {0}, {0}},
        {Box::spanning({1, -1}, {-1, 2}), {}, {0}},     // half the text
        {Box::spanning({0.5, 0}, {0.6, 0.1}), {}, {0}}, // inside the text's box
        {Box::spanning({-1, 4}, {11, 6}), {1, 2}, {1, 2}},
        {Box::spanning({5, 4}, {6, 6}), {}, {1, 2}},
        {Box::spanning({19, -1}, {21, 1}), {}, {}}, // inside the circle only
        {Box::spanning({17, -3}, {23, 3}), {3}, {3}},
        {Box::spanning({21.5, -1}, {23, 1}), {}, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rect);
        // The corners given to Box::spanning may come in any order, as the second case shows with
        // its x corners swapped.
        EXPECT_EQ(m_list.entitiesIn(c.rect, false), c.window);
        EXPECT_EQ(m_list.entitiesIn(c.rect, true), c.crossing);
    }
    // The filter drops entity 2, and the rest come back in id order.
    EXPECT_EQ(m_list.entitiesIn(Box::spanning({-1, -3}, {30, 30}), false,
                                [](EntityId id) { return id != 2; }),
              (std::vector<EntityId>{0, 1, 3}));
}

TEST(TextCodes, ReplacesTheSpecials) {
    // %%d, %%p and %%c in either case become the degree, plus-minus and diameter signs, and %%%
    // becomes one percent sign. %%u and %%o are removed. %% followed by digits reads at most three
    // of them as a character code, so %%1234 gives the character coded 123 followed by 4. Unknown
    // codes and lone percent signs stay as written.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"%%d %%D", u"\u00B0 \u00B0"},
        {u"%%p%%P", u"\u00B1\u00B1"},
        {u"%%c%%C", u"\u2300\u2300"},
        {u"100%%%", u"100%"},
        {u"%%uA%%U%%oB%%O", u"AB"},
        {u"%%065%%97x", u"Aax"},
        {u"%%1234", u"{4"},
        {u"%%x", u"%%x"},
        {u"50% and %%", u"50% and %%"},
        {u"a%b%%", u"a%b%%"},
    };
    for (const auto& [value, shown] : cases) {
        EXPECT_EQ(displayText(value), shown) << utf8(value);
    }
}

TEST(Palette, NumbersAndContrast) {
    EXPECT_EQ(paletteRgb(1), 0xFF0000u);
    EXPECT_EQ(paletteRgb(5), 0x0000FFu);
    EXPECT_EQ(paletteRgb(8), 0x808080u);
    // From index 10 on, the index sets hue and saturation: 10 is pure red, 11 is the same hue half
    // saturated and 50 is yellow.
    EXPECT_EQ(paletteRgb(10), 0xFF0000u); // hue 0, full
    EXPECT_EQ(paletteRgb(11), 0xFF7F7Fu); // hue 0, half saturated
    EXPECT_EQ(paletteRgb(50), 0xFFFF00u); // hue 60
    EXPECT_EQ(paletteRgb(250), 0x333333u);
    EXPECT_EQ(paletteRgb(255), 0xFFFFFFu);
    // An index past 255 comes back white.
    EXPECT_EQ(paletteRgb(300), 0xFFFFFFu);
    // Colour 7 and colours lost in the background take the background's contrast.
    EXPECT_EQ(screenRgb(7, false), 0xFFFFFFu);
    EXPECT_EQ(screenRgb(7, true), 0x000000u);
    EXPECT_EQ(screenRgb(250, false), 0xFFFFFFu);
    EXPECT_EQ(screenRgb(250, true), 0x333333u);
    EXPECT_EQ(screenRgb(255, true), 0x000000u);
    EXPECT_EQ(screenRgb(kTrueColor | 0x123456u, true), 0x123456u);
    EXPECT_EQ(screenRgb(kTrueColor | 0x222830u, false), 0xFFFFFFu);
}

} // namespace
} // namespace drawing::display
