// SPDX-License-Identifier: Apache-2.0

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
    // One fixed column and one fixed row unless told otherwise.
    grid::StringGrid g;
    g.SetColCount(cols);
    g.SetRowCount(rows);
    g.SetFixedCols(fixedCols);
    g.SetFixedRows(fixedRows);
    return g;
}

// Column 1's only object is in row 1, which becomes frozen after it is set, yet it still counts.
// Column 3 has an object only in row 0, so it has none.
TEST(ColumnHasObjectTest, ScansFromRowOneWhateverIsFrozen) {
    grid::StringGrid g = makeGrid(4, 5);
    g.SetObjects(1, 1, 0x10); // the only text of column 1, in row 1
    g.SetObjects(2, 4, 0x11);
    g.SetObjects(3, 0, 0x12); // row 0 is never looked at
    g.SetFixedRows(2);
    EXPECT_TRUE(ColumnHasObject(g, 1));
    EXPECT_TRUE(ColumnHasObject(g, 2));
    EXPECT_FALSE(ColumnHasObject(g, 3));

    // A grid with only row 0 has no rows from 1 on to scan, so the object in row 0 is not found.
    grid::StringGrid oneRow = makeGrid(3, 1, 1, 0);
    oneRow.SetObjects(1, 0, 0x10);
    EXPECT_FALSE(ColumnHasObject(oneRow, 1));
}

// moves lists every intermediate cell: wrapping at a row end is one move down and then one to the
// first column.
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

// Lets gtest show the case name when a parameter fails.
void PrintTo(const EnterCase& c, std::ostream* os) {
    *os << c.name;
}

class EnterTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterTest, MovesCellByCellInTheTablesOrder) {
    const EnterCase& c = GetParam();
    grid::StringGrid g = makeGrid(4, 5);
    g.MoveCurrent(c.from.col, c.from.row);
    std::vector<CellPos> moves;
    // The callback fires on each change of the current cell, so it records the wrap as two steps,
    // for example (3, 2) → (3, 3) → (1, 3).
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
    // Data cells here are columns 2 to 4 and rows 3 to 5. Forward from the last cell (4, 5) wraps
    // to the first (2, 3), and backward from (2, 3) wraps back to (4, 5).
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

// The corner selects all data cells. A row header selects that row across the data columns, and a
// column header selects that column from row 1 down, even when the column is frozen. A fixed cell
// off row 0 and column 0 selects nothing.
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
    // The first data row is 2 and the first data column is 1. A pointer over the headers is
    // clamped to them, and the start stays first, so dragging up-left keeps its direction.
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
    // Data cells are columns 1 to 3 and rows 2 to 4. Each corner is clamped into them, and a
    // reversed rectangle is put in order, unlike DragSelection.
    EXPECT_EQ(ClipToDataCells(g, {0, 0, 0, 0}), (CellRect{1, 2, 1, 2}));
    EXPECT_EQ(ClipToDataCells(g, {2, 3, 9, 9}), (CellRect{2, 3, 3, 4}));
    EXPECT_EQ(ClipToDataCells(g, {3, 4, 1, 2}), (CellRect{1, 2, 3, 4}));
}

// The keys that move the current cell, on a 5 x 6 grid (one fixed column and row) with the
// current cell at (2, 3) unless the case says otherwise; a page is 2 rows.
TEST(NavigationMoveTest, KeysMoveWithinTheDataCells) {
    using K = NavigationKey;
    // The expected result holds the new cell, whether the selection extends, and how many rows to
    // scroll.
    const struct {
        const char* name;
        CellPos from;
        K key;
        bool shift, ctrl;
        KeyMove expected;
    } cases[] = {
        {"up", {2, 3}, K::Up, false, false, {{2, 2}, false, 0}},
        {"up stops at the first data row", {2, 1}, K::Up, false, false, {{2, 1}, false, 0}},
        {"shift+down extends", {2, 3}, K::Down, true, false, {{2, 4}, true, 0}},
        {"left stops at the first data column", {1, 3}, K::Left, false, false, {{1, 3}, false, 0}},
        {"right stops at the last column", {4, 3}, K::Right, false, false, {{4, 3}, false, 0}},
        {"page down scrolls too", {2, 3}, K::PageDown, false, false, {{2, 5}, false, 2}},
        {"page down stops at the last row", {2, 5}, K::PageDown, false, false, {{2, 5}, false, 2}},
        {"page up", {2, 3}, K::PageUp, true, false, {{2, 1}, true, -2}},
        {"home", {3, 3}, K::Home, false, false, {{1, 3}, false, 0}},
        {"ctrl+home", {3, 3}, K::Home, false, true, {{1, 1}, false, 0}},
        {"end", {2, 3}, K::End, false, false, {{4, 3}, false, 0}},
        {"ctrl+end", {2, 3}, K::End, false, true, {{4, 5}, false, 0}},
        {"tab", {2, 3}, K::Tab, false, false, {{3, 3}, false, 0}},
        {"tab wraps to the next row", {4, 3}, K::Tab, false, false, {{1, 4}, false, 0}},
        {"tab stops at the last cell", {4, 5}, K::Tab, false, false, {{4, 5}, false, 0}},
        {"shift+tab never extends", {2, 3}, K::Tab, true, false, {{1, 3}, false, 0}},
        {"backtab wraps to the previous row", {1, 3}, K::Backtab, true, false, {{4, 2}, false, 0}},
        {"backtab stops at the first cell", {1, 1}, K::Backtab, false, false, {{1, 1}, false, 0}},
    };
    for (const auto& c : cases) {
        grid::StringGrid g = makeGrid(5, 6);
        g.MoveCurrent(c.from.col, c.from.row);
        // The last argument is the page size, 2 rows. Page down scrolls by it even when the cell
        // is already on the last row. Tab ignores shift for extending, and it stops at the first
        // and last data cells.
        EXPECT_EQ(NavigationMove(g, c.key, c.shift, c.ctrl, 2), c.expected) << c.name;
    }
}

// Zero gives no text. Any other id is shown in upper-case hex padded to eight digits, with more
// when needed. −1 shows sixteen F digits, so the value is treated as a 64-bit two's complement.
TEST(IdStatusTextTest, AtLeastEightUpperCaseHexDigits) {
    EXPECT_EQ(IdStatusText(0), u"");
    EXPECT_EQ(IdStatusText(0x2a), u" ID = 0000002A");
    EXPECT_EQ(IdStatusText(0xFFFFFFFF), u" ID = FFFFFFFF");
    EXPECT_EQ(IdStatusText(0x1ABCDEF01), u" ID = 1ABCDEF01");
    EXPECT_EQ(IdStatusText(-1), u" ID = FFFFFFFFFFFFFFFF");
}

} // namespace
} // namespace edit
