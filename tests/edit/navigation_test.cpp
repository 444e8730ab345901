#include "edit/navigation.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace edit {
namespace {

using grid::CellPos;
using grid::CellRect;

// A grid of `cols` x `rows` including the headers.
grid::StringGrid makeGrid(int cols, int rows, int fixedCols = 1, int fixedRows = 1) {
    grid::StringGrid g;
    g.SetColCount(cols);
    g.SetRowCount(rows);
    g.SetFixedCols(fixedCols);
    g.SetFixedRows(fixedRows);
    return g;
}

TEST(ColumnHasObjectTest, ScansFromRowOneWhateverIsFrozen) {
    grid::StringGrid g = makeGrid(4, 5);
    g.SetObjects(1, 1, 0x10); // the only text of column 1, in row 1
    g.SetObjects(2, 4, 0x11);
    g.SetObjects(3, 0, 0x12); // row 0 is never looked at
    g.SetFixedRows(2);
    EXPECT_TRUE(ColumnHasObject(g, 1));
    EXPECT_TRUE(ColumnHasObject(g, 2));
    EXPECT_FALSE(ColumnHasObject(g, 3));

    grid::StringGrid oneRow = makeGrid(3, 1, 1, 0);
    oneRow.SetObjects(1, 0, 0x10);
    EXPECT_FALSE(ColumnHasObject(oneRow, 1));
}

struct EnterCase {
    const char* name;
    EnterDirection direction;
    bool backwards;
    CellPos from;
    std::vector<CellPos> moves; // each move of the current cell, in order
};

// Data cells of a 4 x 5 grid with one fixed row and column: columns 1..3, rows 1..4.
const EnterCase kEnterCases[] = {
    {"right_inRow", EnterDirection::Right, false, {1, 2}, {{2, 2}}},
    {"right_rowEnd", EnterDirection::Right, false, {3, 2}, {{3, 3}, {1, 3}}},
    {"right_bottomRight", EnterDirection::Right, false, {3, 4}, {{3, 1}, {1, 1}}},
    {"down_inColumn", EnterDirection::Down, false, {2, 1}, {{2, 2}}},
    {"down_bottomOfMiddleColumn", EnterDirection::Down, false, {2, 4}, {{2, 1}, {3, 1}}},
    {"down_bottomRight", EnterDirection::Down, false, {3, 4}, {{3, 1}, {1, 1}}},
    {"none", EnterDirection::None, false, {2, 2}, {}},
    {"backRight_inRow", EnterDirection::Right, true, {2, 2}, {{1, 2}}},
    {"backRight_rowStart", EnterDirection::Right, true, {1, 3}, {{1, 2}, {3, 2}}},
    {"backRight_firstCell", EnterDirection::Right, true, {1, 1}, {{1, 4}, {3, 4}}},
    {"backDown_inColumn", EnterDirection::Down, true, {2, 3}, {{2, 2}}},
    {"backDown_topOfColumn", EnterDirection::Down, true, {2, 1}, {{1, 1}, {1, 4}}},
    {"backDown_firstCell", EnterDirection::Down, true, {1, 1}, {{1, 4}, {3, 4}}},
    {"backNone", EnterDirection::None, true, {2, 2}, {}},
};

void PrintTo(const EnterCase& c, std::ostream* os) {
    *os << c.name;
}

class EnterTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterTest, MovesCellByCellInTheTablesOrder) {
    const EnterCase& c = GetParam();
    grid::StringGrid g = makeGrid(4, 5);
    g.MoveCurrent(c.from.col, c.from.row);
    std::vector<CellPos> moves;
    g.OnClick = [&] { moves.push_back(g.Current()); };
    if (c.backwards) {
        MoveBackward(g, c.direction);
    } else {
        MoveForward(g, c.direction);
    }
    EXPECT_EQ(moves, c.moves);
}

INSTANTIATE_TEST_SUITE_P(Corners, EnterTest, ::testing::ValuesIn(kEnterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EnterTest, WrapsToTheFirstDataCellOfFrozenHeaders) {
    grid::StringGrid g = makeGrid(5, 6, 2, 3);
    g.MoveCurrent(4, 5);
    MoveForward(g, EnterDirection::Right);
    EXPECT_EQ(g.Current(), (CellPos{2, 3}));
    MoveBackward(g, EnterDirection::Down);
    EXPECT_EQ(g.Current(), (CellPos{4, 5}));
}

struct HeaderCase {
    int fixedCols;
    CellPos clicked;
    std::optional<CellRect> selection;
};

TEST(HeaderSelectionTest, CornerRowAndColumnHeadersByRowAndColumnZero) {
    // 6 columns x 5 rows.
    const HeaderCase cases[] = {
        {1, {0, 0}, CellRect{1, 1, 5, 4}},
        {1, {0, 3}, CellRect{1, 3, 5, 3}},
        {1, {3, 0}, CellRect{3, 1, 3, 4}},
        {2, {0, 0}, CellRect{2, 1, 5, 4}},
        {2, {0, 2}, CellRect{2, 2, 5, 2}},
        {2, {1, 0}, CellRect{1, 1, 1, 4}}, // a frozen column from the first data row down
        {2, {1, 2}, std::nullopt},         // fixed, but off row 0 and column 0
    };
    for (const HeaderCase& c : cases) {
        const grid::StringGrid g = makeGrid(6, 5, c.fixedCols);
        EXPECT_EQ(HeaderSelection(g, c.clicked.col, c.clicked.row), c.selection)
            << c.fixedCols << " fixed columns, clicked " << c.clicked;
    }
}

TEST(DragSelectionTest, StopsAtTheFirstDataRowAndColumn) {
    const grid::StringGrid g = makeGrid(6, 6, 1, 2);
    struct Case {
        CellPos start, pointer;
        CellRect rect;
    };
    const Case cases[] = {
        {{2, 3}, {4, 5}, {2, 3, 4, 5}},
        {{3, 4}, {1, 2}, {3, 4, 1, 2}}, // up and left: not reordered
        {{3, 4}, {3, 0}, {3, 4, 3, 2}}, // over the header rows
        {{3, 4}, {0, 4}, {3, 4, 1, 4}}, // over the header column
        {{3, 4}, {0, 0}, {3, 4, 1, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DragSelection(g, c.start, c.pointer), c.rect) << c.start << " to " << c.pointer;
    }
}

TEST(ClipToDataCellsTest, KeepsARestoreInsideTheDataCells) {
    const grid::StringGrid g = makeGrid(4, 5, 1, 2);
    EXPECT_EQ(ClipToDataCells(g, {0, 0, 0, 0}), (CellRect{1, 2, 1, 2}));
    EXPECT_EQ(ClipToDataCells(g, {2, 3, 9, 9}), (CellRect{2, 3, 3, 4}));
    EXPECT_EQ(ClipToDataCells(g, {3, 4, 1, 2}), (CellRect{1, 2, 3, 4}));
}

TEST(IdStatusTextTest, AtLeastEightUpperCaseHexDigits) {
    EXPECT_EQ(IdStatusText(0), u"");
    EXPECT_EQ(IdStatusText(0x2a), u" ID = 0000002A");
    EXPECT_EQ(IdStatusText(0xFFFFFFFF), u" ID = FFFFFFFF");
    EXPECT_EQ(IdStatusText(0x1ABCDEF01), u" ID = 1ABCDEF01");
    EXPECT_EQ(IdStatusText(-1), u" ID = FFFFFFFFFFFFFFFF");
}

} // namespace
} // namespace edit
