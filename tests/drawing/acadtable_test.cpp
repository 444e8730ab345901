// SPDX-License-Identifier: Apache-2.0

#include "drawing/acadtable.h"
#include "drawing/blocktable.h"
#include "drawing/document.h"
#include "drawing/dxferror.h"
#include "drawing/mtextview.h"
#include "drawing/objectindex.h"
#include "testsupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace drawing {
namespace {

// --- Drawings made here ---------------------------------------------------------------------

// DXF pairs from (code, value) lines.
std::string pairs(std::initializer_list<std::pair<int, std::string>> list) {
    // Each pair becomes two lines, the code then the value, both ending in a newline, in the order
    // given: {{0, "EOF"}} gives "0\nEOF\n". Repeated codes give repeated groups, and an empty
    // value gives an empty line, as the value blocks below need for group 300.
    std::string text;
    for (const auto& [code, value] : list) {
        text += std::to_string(code) + "\n" + value + "\n";
    }
    return text;
}

std::string drawingOf(const std::string& version, const std::string& entities,
                      const std::string& objects) {
    // Builds a whole drawing: a header holding only the version, the entities, and an OBJECTS
    // section only when objects is non-empty, so a test can make a drawing with no table-content
    // object at all.
    return pairs({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, version}, {0, "ENDSEC"}}) +
           pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + entities + pairs({{0, "ENDSEC"}}) +
           (objects.empty()
                ? ""
                : pairs({{0, "SECTION"}, {2, "OBJECTS"}}) + objects + pairs({{0, "ENDSEC"}})) +
           pairs({{0, "EOF"}});
}

// A value block's groups between its marker and "304 ACVALUE_END".
struct Value {
    // Written as group 90. text() uses 4, number() 2 and nothing() 0, and valueBlock picks group
    // 93 by whether it is 0.
    int dataType = 4;
    std::string groups; // the value's own groups
    std::string shown;  // 302
};
Value text(const std::string& s) {
    return {4, pairs({{1, s}}), s};
}
Value number(const std::string& s) {
    return {2, pairs({{140, s}}), s};
}
Value nothing() {
    return {0, pairs({{91, "0"}}), ""};
}

std::string valueBlock(const Value& value) {
    // Group 93 is 3 for data type 0 and 2 otherwise. The type, the value's own groups and the
    // closing groups follow, with the shown string in 302 before the end marker; a cell lacking
    // that marker makes reading fail, as the malformed-table test checks.
    return pairs({{93, value.dataType == 0 ? "3" : "2"}, {90, std::to_string(value.dataType)}}) +
           value.groups + pairs({{94, "0"}, {300, ""}, {302, value.shown}, {304, "ACVALUE_END"}});
}

// One cell as the entity of a newer file writes it.
struct EntityCell {
    Value value;
    // Written as group 171; the block case uses 2, every other case 1.
    int type = 1;
    std::string field; // 344
    std::string block; // 340
};
EntityCell cellOf(Value value, int type = 1, std::string field = "", std::string block = "") {
    return {std::move(value), type, std::move(field), std::move(block)};
}
std::string entityCell(const EntityCell& cell) {
    // Writes the fixed groups every cell shares, then the field handle before the block handle,
    // each only when given, then the CELL_VALUE marker and the value block.
    std::string text = pairs({{171, std::to_string(cell.type)},
                              {172, "0"},
                              {173, "0"},
                              {174, "0"},
                              {175, "1"},
                              {176, "1"},
                              {91, "0"},
                              {178, "0"},
                              {145, "0.0"}});
    if (!cell.field.empty()) {
        text += pairs({{344, cell.field}});
    }
    if (!cell.block.empty()) {
        text += pairs({{340, cell.block}});
    }
    return text + pairs({{92, "0"}, {301, "CELL_VALUE"}}) + valueBlock(cell.value);
}

// One cell as the table-content object writes it: its state, its link and its contents
// (type, pointer, value).
struct Content {
    // Written as group 90 after CELLCONTENT_BEGIN; the cases use 1 for text, 2 for a field and 4
    // for a block, the last two with the handle they point to.
    int type = 1;
    std::string handle;
    Value value;
};
struct ContentCell {
    // Written as group 90 of the linked cell; the cases use 1 for a locked cell and 4, with a
    // link, for a data-linked one.
    int state = 0;
    std::string link;
    std::vector<Content> contents;
};
std::string contentCell(const ContentCell& cell) {
    // Every cell carries a custom data map whose value holds a group 1 string ending in _BEGIN, so
    // each test also checks that such a string inside a value is not taken for an opening marker.
    std::string text = pairs({{300, "CELL"},
                              {1, "LINKEDTABLEDATACELL_BEGIN"},
                              {90, std::to_string(cell.state)},
                              {300, ""},
                              {91, "0"},
                              {301, "CUSTOMDATA"},
                              {1, "DATAMAP_BEGIN"},
                              {90, "1"},
                              {300, "ACAD_ROUNDTRIP_2008_CELL_CHECKSUM"},
                              {301, "DATAMAP_VALUE"},
                              {93, "2"},
                              {90, "4"},
                              {1, "NOT_A_MARKER_BEGIN"},
                              {94, "0"},
                              {300, ""},
                              {302, ""},
                              {304, "ACVALUE_END"},
                              {309, "DATAMAP_END"},
                              {92, cell.link.empty() ? "0" : "1"}});
    // Group 92 above says whether a link follows; with one, the link handle and three fixed groups
    // are written.
    if (!cell.link.empty()) {
        text += pairs({{340, cell.link}, {93, "1"}, {94, "1"}, {96, "0"}});
    }
    // The content count comes from the vector, so an empty list writes 0 and gives the "empty"
    // case a cell with no content.
    text += pairs({{95, std::to_string(cell.contents.size())}});
    for (const Content& content : cell.contents) {
        text +=
            pairs({{302, "CONTENT"}, {1, "CELLCONTENT_BEGIN"}, {90, std::to_string(content.type)}});
        // A content with no handle, such as plain text, writes no pointer group.
        if (!content.handle.empty()) {
            text += pairs({{340, content.handle}});
        }
        text += pairs({{300, "VALUE"}}) + valueBlock(content.value) +
                pairs({{91, "0"},
                       {309, "CELLCONTENT_END"},
                       {1, "FORMATTEDCELLCONTENT_BEGIN"},
                       {170, "0"},
                       {309, "FORMATTEDCELLCONTENT_END"}});
    }
    // Closes the linked cell and writes the formatted-cell and table-cell blocks; the malformed
    // test turns the first TABLECELL_END into a mismatched close to break the content object.
    return text + pairs({{309, "LINKEDTABLEDATACELL_END"},
                         {1, "FORMATTEDTABLEDATACELL_BEGIN"},
                         {300, "CELLTABLEFORMAT"},
                         {1, "TABLEFORMAT_BEGIN"},
                         {90, "0"},
                         {170, "0"},
                         {309, "TABLEFORMAT_END"},
                         {309, "FORMATTEDTABLEDATACELL_END"},
                         {1, "TABLECELL_BEGIN"},
                         {90, "1"},
                         {91, "0"},
                         {309, "TABLECELL_END"}});
}

// A drawing of release 2013 holding one table of one row: its entity, linked through its
// extension dictionary to its table-content object, and two fields (F1 a date, F2 a formula).
std::string oneRowTable(const std::vector<EntityCell>& entityCells,
                        const std::vector<ContentCell>& contentCells) {
    // The column count comes from the entity cells, while the content row takes its cell count
    // from contentCells, so callers pass two vectors of the same length.
    const std::string columns = std::to_string(entityCells.size());
    // Entity 9C points through group 360 to its extension dictionary B2, declares one row of
    // height 10, and below gets one column width of 20 per cell.
    std::string entity =
        pairs({{0, "ACAD_TABLE"},   {5, "9C"},          {102, "{ACAD_XDICTIONARY"},
               {360, "B2"},         {102, "}"},         {330, "1F"},
               {100, "AcDbEntity"}, {8, "0"},           {100, "AcDbBlockReference"},
               {2, "*T1"},          {10, "0.0"},        {20, "0.0"},
               {30, "0.0"},         {100, "AcDbTable"}, {342, "6B"},
               {343, "9D"},         {11, "1.0"},        {21, "0.0"},
               {31, "0.0"},         {90, "22"},         {91, "1"},
               {92, columns},       {93, "0"},          {94, "0"},
               {95, "0"},           {96, "0"},          {141, "10.0"}});
    for (std::size_t i = 0; i < entityCells.size(); ++i) {
        entity += pairs({{142, "20.0"}});
    }
    for (const EntityCell& cell : entityCells) {
        entity += entityCell(cell);
    }
    // The table-content object AF, whose owner group names the xrecord B3.
    std::string content = pairs({{0, "TABLECONTENT"},
                                 {5, "AF"},
                                 {330, "B3"},
                                 {100, "AcDbLinkedData"},
                                 {1, "NAME_BEGIN"},
                                 {300, ""},
                                 {100, "AcDbLinkedTableData"},
                                 {90, columns}});
    // One column record per entity cell, each 20 wide.
    for (std::size_t i = 0; i < entityCells.size(); ++i) {
        content += pairs({{300, "COLUMN"},
                          {1, "LINKEDTABLEDATACOLUMN_BEGIN"},
                          {300, ""},
                          {309, "LINKEDTABLEDATACOLUMN_END"},
                          {1, "TABLECOLUMN_BEGIN"},
                          {90, "0"},
                          {40, "20.0"},
                          {309, "TABLECOLUMN_END"}});
    }
    // A single row whose cell count is the number of content cells.
    content += pairs({{91, "1"},
                      {301, "ROW"},
                      {1, "LINKEDTABLEDATAROW_BEGIN"},
                      {90, std::to_string(contentCells.size())}});
    for (const ContentCell& cell : contentCells) {
        content += contentCell(cell);
    }
    content += pairs({{309, "LINKEDTABLEDATAROW_END"},
                      {1, "TABLEROW_BEGIN"},
                      {90, "1"},
                      {40, "10.0"},
                      {309, "TABLEROW_END"},
                      {92, "0"},
                      {100, "AcDbFormattedTableData"},
                      {300, "TABLEFORMAT"},
                      {1, "TABLEFORMAT_BEGIN"},
                      {90, "0"},
                      {170, "0"},
                      {309, "TABLEFORMAT_END"},
                      {90, "0"},
                      {100, "AcDbTableContent"},
                      {340, "6B"}});
    // The chain the reader follows from the entity: dictionary B2, owned by 9C, names the xrecord
    // B3, whose group 360 points at the content object AF. Then field F1, and field F2 whose child
    // F3 holds an expression; a cell pointing at F2 is expected to be refused as a formula.
    const std::string objects =
        pairs({{0, "DICTIONARY"},
               {5, "B2"},
               {330, "9C"},
               {100, "AcDbDictionary"},
               {280, "1"},
               {281, "1"},
               {3, "ACAD_XREC_ROUNDTRIP"},
               {360, "B3"}}) +
        pairs({{0, "XRECORD"},
               {5, "B3"},
               {330, "B2"},
               {100, "AcDbXrecord"},
               {280, "1"},
               {102, "ACAD_ROUNDTRIP_2008_TABLE_ENTITY"},
               {360, "AF"},
               {70, "2"}}) +
        content +
        pairs({{0, "FIELD"},
               {5, "F1"},
               {100, "AcDbField"},
               {1, "AcVar"},
               {2, "\\AcVar Date \\f \"yyyy\""}}) +
        pairs({{0, "FIELD"},
               {5, "F2"},
               {100, "AcDbField"},
               {1, "_text"},
               {2, "%<\\_FldIdx 0>%"},
               {90, "1"},
               {360, "F3"}}) +
        pairs({{0, "FIELD"}, {5, "F3"}, {100, "AcDbField"}, {1, "AcExpr"}, {2, "\\AcExpr (1+2)"}});
    return drawingOf("AC1027", entity, objects);
}

// The first ACAD_TABLE of a drawing, read with the drawing's objects.
struct Loaded {
    Document document;
    // Empty when the drawing has no OBJECTS section.
    std::optional<ObjectIndex> objects;
    // Empty when the drawing holds no ACAD_TABLE.
    std::optional<EntityView> entity;

    explicit Loaded(Document doc) : document(std::move(doc)) {
        if (const auto section = document.section("OBJECTS")) {
            objects.emplace(section->bytes, section->firstLine, document.name(), document.codec());
        }
        // Stops at the first ACAD_TABLE in entity order; any later table is ignored.
        for (EntityId id = 0; id < document.entityCount(); ++id) {
            if (document.entity(id).typeName() == "ACAD_TABLE") {
                entity = document.entity(id);
                break;
            }
        }
    }
    // Passes a null index when there are no objects, so the table is read from the entity alone,
    // which the older-file tests expect to leave it with no content object.
    AcadTable table() const { return AcadTable::read(*entity, objects ? &*objects : nullptr); }
};

// file with record's bytes (found by the line it starts on) replaced by replacement.
std::string spliced(const std::string& file, const EntityView& record,
                    const std::string& replacement) {
    std::size_t at = 0;
    for (std::size_t line = 1; line < record.firstLine(); ++line) {
        at = file.find('\n', at) + 1;
    }
    EXPECT_EQ(file.substr(at, record.bytes().size()), record.bytes());
    return file.substr(0, at) + replacement + file.substr(at + record.bytes().size());
}

// Splits on newlines without keeping them; a final newline adds no empty line, so two texts with
// the same line count compare line by line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// --- The table of the real drawing -----------------------------------------------------------

const std::string kRealTable = "acad_table_simple.dxf";

TEST(AcadTable, RealTableReadsAsItsPictureShows) {
    const Loaded loaded(Document::open(testing::realWorldTablesDir() / kRealTable));
    const AcadTable table = loaded.table();

    EXPECT_EQ(table.blockName(), "*T1");
    EXPECT_EQ(table.insertionPoint(), (Point3{105, 145, 0}));
    EXPECT_EQ(table.rowHeights(), (std::vector<double>{11, 9, 9}));
    EXPECT_EQ(table.columnWidths(), (std::vector<double>{152, 152, 152}));
    ASSERT_TRUE(table.contentObject().has_value());
    EXPECT_EQ(table.contentObject()->handle(), 0xAF);
    EXPECT_THAT(table.disagreements(), ::testing::IsEmpty());

    // A title over the three columns, then two rows of numbers.
    const std::vector<std::u16string> shown = {u"Title", u"",  u"",  u"1", u"2",
                                               u"3",     u"4", u"5", u"6"};
    for (const AcadTableCell& cell : table.cells()) {
        // Row-major index for three columns: cell (2,1) gives 2 * 3 + 1 = 7, the "5".
        const std::size_t i = static_cast<std::size_t>(cell.index.row * 3 + cell.index.column);
        EXPECT_EQ(cell.plain, shown[i]) << cell.index;
        // Only the two cells the title covers are refused, and both name the title cell (0,0) as
        // the cell they are merged into.
        const bool covered = cell.index.row == 0 && cell.index.column > 0;
        EXPECT_EQ(cell.refusal, covered ? AcadCellRefusal::CoveredByMerge : AcadCellRefusal::None)
            << cell.index;
        EXPECT_EQ(cell.mergedInto, covered ? std::optional<AcadCellIndex>({0, 0}) : std::nullopt);
    }
    EXPECT_EQ(table.cell({0, 0}).columnSpan, 3);
    // Boxes are relative to the insertion point, with y going negative downward: the title spans 3
    // x 152 = 456 and the first row height 11, and row 2 runs from -20 (11 + 9) to -29 while
    // column 1 runs from 152 to 304.
    EXPECT_EQ(table.cellBox({0, 0}), (AcadCellBox{0, 0, 456, -11}));
    EXPECT_EQ(table.cellBox({2, 1}), (AcadCellBox{152, -20, 304, -29}));

    // Each text of the picture block stands in the cell whose text it shows.
    const BlockTable blocks(loaded.document);
    const BlockTable::Block* picture = blocks.find(table.blockName());
    ASSERT_NE(picture, nullptr);
    // Texts are placed in cells by their position in the picture block relative to its base point;
    // each must show the plain text of the cell it lands in.
    const std::vector<AcadPictureText> texts = table.pictureTexts(picture->entities, picture->base);
    for (const AcadPictureText& text : texts) {
        EXPECT_EQ(table.cell(text.cell).plain,
                  MTextView(picture->entities[text.entity]).plainText())
            << text.cell;
    }
    // Seven texts for nine cells, since the two covered cells draw none.
    EXPECT_EQ(texts.size(), 7u);
    // A point just left of column 0 lies in no cell, while the far corner (456, -29) still belongs
    // to the last cell, so the right and bottom edges count as inside.
    EXPECT_EQ(table.cellAt({-0.1, -1, 0}), std::nullopt);
    EXPECT_EQ(table.cellAt({456, -29, 0}), (AcadCellIndex{2, 2}));
}

TEST(AcadTable, SaveWithoutEditsIsByteIdentical) {
    const Loaded loaded(Document::open(testing::realWorldTablesDir() / kRealTable));
    const AcadTable table = loaded.table();
    // No edits, and edits that give cells the texts they show, change nothing.
    for (const std::vector<AcadCellEdit>& edits :
         {std::vector<AcadCellEdit>{},
          std::vector<AcadCellEdit>{{{1, 0}, u"1"}, {{0, 0}, u"Title"}, {{0, 2}, u""}}}) {
        const AcadTableRewrite rewrite = table.rewrite(edits);
        EXPECT_EQ(rewrite.entityBytes, table.entity().bytes());
        EXPECT_EQ(rewrite.contentBytes, table.contentObject()->bytes());
        EXPECT_THAT(rewrite.changed, ::testing::IsEmpty());
        EXPECT_THAT(rewrite.refused, ::testing::IsEmpty());
    }
}

TEST(AcadTable, EditChangesOnlyThatCellsValuesInEntityAndContent) {
    REQUIRE_EZDXF();
    const std::filesystem::path original = testing::realWorldTablesDir() / kRealTable;
    const std::string file = testing::readFile(original);
    const Loaded loaded(Document::fromBytes(file, original.string()));
    const AcadTable table = loaded.table();

    // A line break and braces, which the stored form escapes: the file is expected to hold them as
    // \P, \{ and \}.
    const std::u16string text = u"二行\n{目} 50%";
    const AcadTableRewrite rewrite = table.rewrite({{{1, 1}, text}, {{0, 1}, u"x"}});
    EXPECT_EQ(rewrite.changed, (std::vector<AcadCellIndex>{{1, 1}}));
    // The covered cell is refused while the other edit still goes through.
    EXPECT_EQ(rewrite.refused,
              (std::vector<AcadTableRewrite::Refused>{{{0, 1}, AcadCellRefusal::CoveredByMerge}}));

    // The content object lies after the entity, so it is spliced first: splicing the later record
    // first keeps the earlier one's starting line valid even if a replacement changed the line
    // count.
    const std::string edited = spliced(spliced(file, *table.contentObject(), rewrite.contentBytes),
                                       table.entity(), rewrite.entityBytes);
    // Only the value lines of cell (1,1) differ: its group 1 and 302 in the entity, the same in
    // the content object.
    const std::vector<std::string> before = linesOf(file);
    const std::vector<std::string> after = linesOf(edited);
    ASSERT_EQ(before.size(), after.size());
    std::set<std::size_t> changed;
    // Every changed line must be one of that cell's values, which held "2"; the expected set is
    // the group 1 and 302 lines of cell (1,1) in the entity and in the content object.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) {
            changed.insert(i + 1);
            EXPECT_EQ(before[i], "2") << "line " << i + 1;
            EXPECT_EQ(after[i], "二行\\P\\{目\\} 50%") << "line " << i + 1;
        }
    }
    EXPECT_EQ(changed, (std::set<std::size_t>{2898, 2904, 12928, 12934}));

    // We read our own result back as the new text, the two copies agreeing ...
    const Loaded reread(Document::fromBytes(edited, "edited.dxf"));
    // Reading the spliced file again must give the typed text back, with entity and content object
    // agreeing.
    const AcadTable again = reread.table();
    EXPECT_EQ(again.cell({1, 1}).plain, text);
    EXPECT_THAT(again.disagreements(), ::testing::IsEmpty());
    // ... and so does ezdxf, which audits it no worse than the original.
    const testing::ScratchDir dir;
    testing::writeFile(dir / "edited.dxf", edited);
    std::string output;
    ASSERT_EQ(testing::runPythonScript("ezdxf_acadtable.py",
                                       {original.string(), (dir / "edited.dxf").string()}, output),
              0)
        << output;
    EXPECT_EQ(output, "9C entity|Title|||1|\\u4e8c\\u884c\\\\P\\\\{\\u76ee\\\\} 50%|3|4|5|6\n"
                      "9C content|Title|1|\\u4e8c\\u884c\\\\P\\\\{\\u76ee\\\\} 50%|3|4|5|6\n");
}

// --- What a table may hold -------------------------------------------------------------------

TEST(AcadTable, CellsTheToolCannotRewriteAreReadAndRefused) {
    struct Case {
        const char* what;
        EntityCell entity;
        ContentCell content;
        std::u16string plain;
        AcadCellRefusal refusal;
    };
    // One column per case, so every cell kind sits in the same table; the expected plain text is
    // what the content object holds.
    const std::vector<Case> cases = {
        {"text", cellOf(text("a")), {0, "", {{1, "", text("a")}}}, u"a", AcadCellRefusal::None},
        {"copies that disagree",
         cellOf(text("old")),
         {0, "", {{1, "", text("new")}}},
         u"new",
         AcadCellRefusal::None},
        {"field",
         cellOf(text("2024"), 1, "F1"),
         {0, "", {{2, "F1", text("2024")}}},
         u"2024",
         AcadCellRefusal::Field},
        {"formula inside a field",
         cellOf(number("3"), 1, "F2"),
         {0, "", {{2, "F2", number("3")}}},
         u"3",
         AcadCellRefusal::Formula},
        {"block",
         cellOf(nothing(), 2, "", "9D"),
         {0, "", {{4, "9D", nothing()}}},
         u"",
         AcadCellRefusal::Block},
        {"data link",
         cellOf(text("L")),
         {4, "D1", {{1, "", text("L")}}},
         u"L",
         AcadCellRefusal::DataLink},
        {"locked", cellOf(text("K")), {1, "", {{1, "", text("K")}}}, u"K", AcadCellRefusal::Locked},
        {"number",
         cellOf(number("12.50")),
         {0, "", {{1, "", number("12.50")}}},
         u"12.50",
         AcadCellRefusal::NotText},
        {"empty", cellOf(nothing()), {0, "", {}}, u"", AcadCellRefusal::NoValue},
        {"two contents",
         cellOf(text("t")),
         {0, "", {{1, "", text("t")}, {4, "9D", nothing()}}},
         u"t",
         AcadCellRefusal::MultipleContents},
    };
    std::vector<EntityCell> entityCells;
    std::vector<ContentCell> contentCells;
    for (const Case& c : cases) {
        entityCells.push_back(c.entity);
        contentCells.push_back(c.content);
    }
    const Loaded loaded(Document::fromBytes(oneRowTable(entityCells, contentCells), "cells.dxf"));
    const AcadTable table = loaded.table();
    ASSERT_EQ(table.columnCount(), static_cast<int>(cases.size()));

    std::vector<AcadCellEdit> edits;
    std::vector<AcadTableRewrite::Refused> refused;
    for (int column = 0; column < table.columnCount(); ++column) {
        const Case& c = cases[static_cast<std::size_t>(column)];
        const AcadTableCell& cell = table.cell({0, column});
        EXPECT_EQ(cell.plain, c.plain) << c.what;
        EXPECT_EQ(cell.refusal, c.refusal) << c.what;
        // Every cell gets the same edit, and only cells whose refusal is not None are expected in
        // the refused list, in column order.
        edits.push_back({{0, column}, u"z"});
        if (c.refusal != AcadCellRefusal::None) {
            refused.push_back({{0, column}, c.refusal});
        }
    }
    // The disagreeing copies are told; the content object's copy is what the cell reads.
    ASSERT_EQ(table.disagreements().size(), 1u);
    EXPECT_EQ(table.disagreements()[0].cell, (AcadCellIndex{0, 1}));
    EXPECT_THAT(table.disagreements()[0].what, ::testing::HasSubstr("\"old\""));

    // An edit of every cell rewrites the two that hold text and refuses the rest, each by name.
    const AcadTableRewrite rewrite = table.rewrite(edits);
    EXPECT_EQ(rewrite.changed, (std::vector<AcadCellIndex>{{0, 0}, {0, 1}}));
    EXPECT_EQ(rewrite.refused, refused);
    // Rebuilt from the same cases, so the bytes match those the table's records were read from.
    std::string file = oneRowTable(entityCells, contentCells);
    file = spliced(spliced(file, *table.contentObject(), rewrite.contentBytes), table.entity(),
                   rewrite.entityBytes);
    const Loaded reread(Document::fromBytes(file, "edited.dxf"));
    const AcadTable again = reread.table();
    for (int column = 0; column < table.columnCount(); ++column) {
        const AcadTableCell& cell = again.cell({0, column});
        // The first two columns read back the edit; every refused column keeps its old text.
        EXPECT_EQ(cell.plain, column < 2 ? u"z" : cases[static_cast<std::size_t>(column)].plain)
            << cases[static_cast<std::size_t>(column)].what;
    }
    EXPECT_THAT(again.disagreements(), ::testing::IsEmpty());

    // The table has only row 0, so an edit of row 1 throws instead of being refused.
    EXPECT_THROW((void)table.rewrite({{{1, 0}, u"z"}}), std::out_of_range);
}

// Older files (before the table-content object) keep a text cell's string in the cell's own
// groups; a long one goes on in continuation groups, as the file already does where it has a
// long text, else in groups 2 before the group 1 holding the rest.
TEST(AcadTable, LongTextsContinueAsTheFileContinuesThem) {
    auto cell = [](const std::string& groups) {
        // An older cell holds its string directly among its own groups, between the fixed groups
        // and the style and height groups.
        return pairs({{171, "1"},
                      {172, "0"},
                      {173, "0"},
                      {174, "0"},
                      {175, "1"},
                      {176, "1"},
                      {178, "0"},
                      {145, "0.0"}}) +
               groups + pairs({{7, "Standard"}, {140, "2.5"}});
    };
    // A 250-character group 1 continued by a group 3 makes the second cell read as 250 + 4 = 254
    // characters; in the other case that cell reads as "b", one character.
    const std::string first250(250, 'a');
    struct Case {
        const char* what;
        std::string second; // the second cell's groups
        // Expected group codes of the first cell after writing 600 characters: with no long text
        // in the file, continuation groups 2 come first and group 1 last; otherwise group 1 comes
        // first, followed by groups 3.
        std::vector<int> codes;
    };
    const std::vector<Case> cases = {
        {"no long text in the file", pairs({{1, "b"}}), {2, 2, 1}},
        {"the file continues group 1 in groups 3", pairs({{1, first250}, {3, "tail"}}), {1, 3, 3}},
    };
    for (const Case& c : cases) {
        const std::string entity = pairs({{0, "ACAD_TABLE"},
                                          {5, "20"},
                                          {100, "AcDbEntity"},
                                          {8, "0"},
                                          {100, "AcDbBlockReference"},
                                          {2, "*T5"},
                                          {10, "1.0"},
                                          {20, "2.0"},
                                          {100, "AcDbTable"},
                                          {11, "1.0"},
                                          {21, "0.0"},
                                          {91, "1"},
                                          {92, "2"},
                                          {141, "5.0"},
                                          {142, "30.0"},
                                          {142, "30.0"}}) +
                                   cell(pairs({{1, "short"}})) + cell(c.second);
        // With no objects section the table has no content object, and edits go to the entity
        // alone.
        const std::string file = drawingOf("AC1018", entity, "");
        const Loaded loaded(Document::fromBytes(file, "old.dxf"));
        const AcadTable table = loaded.table();
        EXPECT_FALSE(table.contentObject().has_value());
        EXPECT_EQ(table.cell({0, 1}).plain.size(), c.codes[1] == 3 ? 254u : 1u) << c.what;

        std::u16string long600;
        // 600 digits cycling 0 to 9, long enough to be written as three groups.
        for (int i = 0; i < 600; ++i) {
            long600 += static_cast<char16_t>(u'0' + i % 10);
        }
        const AcadTableRewrite rewrite = table.rewrite({{{0, 0}, long600}});
        ASSERT_EQ(rewrite.changed, (std::vector<AcadCellIndex>{{0, 0}})) << c.what;
        const Loaded reread(
            Document::fromBytes(spliced(file, table.entity(), rewrite.entityBytes), "new.dxf"));
        const AcadTable again = reread.table();
        // Read back, the groups join into the one 600-character string whatever their codes.
        EXPECT_EQ(again.cell({0, 0}).plain, long600) << c.what;
        std::vector<int> codes;
        // The layout is read straight from the entity to see which group codes hold the first
        // cell's text.
        const AcadTableView::Layout layout = AcadTableView(*reread.entity).read();
        for (const Pair& pair : layout.cells[0].text->textPairs) {
            codes.push_back(pair.code);
        }
        EXPECT_EQ(codes, c.codes) << c.what;
    }
}

TEST(AcadTable, MalformedTableNamesFileAndLine) {
    struct Case {
        const char* what;
        std::string file;
        const char* message;
    };
    // A cell value with no ACVALUE_END, so the reader runs off the end of the entity.
    const std::string cellText =
        pairs({{171, "1"}, {301, "CELL_VALUE"}, {93, "2"}, {90, "4"}, {1, "a"}});
    // Each message names the name given to fromBytes and the line where the fault is found.
    const std::vector<Case> cases = {
        {"fewer cells than rows x columns",
         drawingOf("AC1018",
                   pairs({{0, "ACAD_TABLE"},
                          {100, "AcDbTable"},
                          {91, "1"},
                          {92, "2"},
                          {141, "1.0"},
                          {142, "1.0"},
                          {142, "1.0"},
                          {171, "1"}}),
                   ""),
         "bad.dxf:15: ACAD_TABLE: 1 cells for 1 rows and 2 columns"},
        {"a value block never closed",
         drawingOf("AC1018",
                   pairs({{0, "ACAD_TABLE"},
                          {100, "AcDbTable"},
                          {91, "1"},
                          {92, "1"},
                          {141, "1.0"},
                          {142, "1.0"}}) +
                       cellText,
                   ""),
         "bad.dxf:29: table cell value: no ACVALUE_END"},
    };
    for (const Case& c : cases) {
        const Loaded loaded(Document::fromBytes(c.file, "bad.dxf"));
        // The error is raised when the table is read, not when the document is opened.
        EXPECT_THAT([&] { (void)loaded.table(); },
                    ::testing::ThrowsMessage<DxfError>(::testing::HasSubstr(c.message)))
            << c.what;
    }

    // A malformed table-content object leaves the entity to tell the table, and no cell to edit.
    std::string file = oneRowTable({cellOf(text("a"))}, {{0, "", {{1, "", text("a")}}}});
    const std::string close = "309\nTABLECELL_END\n";
    // Closing the first table cell with TABLEROW_END breaks the content object's nesting.
    file.replace(file.find(close), close.size(), "309\nTABLEROW_END\n");
    const Loaded loaded(Document::fromBytes(file, "bad.dxf"));
    const AcadTable table = loaded.table();
    // The entity still yields the text, but the cell is refused because its content copy cannot be
    // read, and the parse error is reported as a disagreement.
    EXPECT_EQ(table.cell({0, 0}).plain, u"a");
    EXPECT_EQ(table.cell({0, 0}).refusal, AcadCellRefusal::UnreadableContent);
    ASSERT_EQ(table.disagreements().size(), 1u);
    EXPECT_THAT(table.disagreements()[0].what,
                ::testing::HasSubstr("TABLECONTENT: TABLEROW_END closes no open TABLEROW_BEGIN"));
}

} // namespace
} // namespace drawing
