// SPDX-License-Identifier: Apache-2.0

#include "edit/undocells.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace edit {
namespace {

// A 5 x 5 grid whose data cells hold "c,r".
grid::StringGrid makeGrid() {
    grid::StringGrid g;
    for (int r = 1; r < g.RowCount(); ++r) {
        for (int c = 1; c < g.ColCount(); ++c) {
            const std::string s = std::to_string(c) + "," + std::to_string(r);
            g.SetCells(c, r, {s.begin(), s.end()});
        }
    }
    return g;
}

std::vector<int> levelsOf(const TUndoCells& list, const grid::StringGrid* g) {
    std::vector<int> levels;
    for (int i = 0; i < list.Count(); ++i) {
        if (list.GetItem(i).Grid() == g) {
            levels.push_back(list.GetItem(i).UndoLevel());
        }
    }
    return levels;
}

TEST(TUndoCellsTest, UndoRestoresNewestFirstAndMakesEachCellCurrent) {
    grid::StringGrid g = makeGrid();
    TUndoCells list;
    // The editor takes up A, B, C; B is left unchanged.
    list.Add(g, 1, 1);
    g.SetCells(1, 1, u"typed A");
    list.Add(g, 2, 3);
    list.Add(g, 4, 2);
    g.SetCells(4, 2, u"typed C");
    std::vector<grid::CellPos> clicks;
    g.OnClick = [&] { clicks.push_back(g.Current()); };

    list.Undo(g);
    EXPECT_EQ(g.Cells(4, 2), u"4,2");
    EXPECT_EQ(g.Current(), (grid::CellPos{4, 2}));
    list.Undo(g);
    EXPECT_EQ(g.Cells(2, 3), u"2,3"); // its own text again
    EXPECT_EQ(g.Current(), (grid::CellPos{2, 3}));
    list.Undo(g);
    EXPECT_EQ(g.Cells(1, 1), u"1,1");
    EXPECT_EQ(g.Current(), (grid::CellPos{1, 1}));
    EXPECT_EQ(list.Count(), 0);
    // Column first, then row: two moves each time.
    EXPECT_EQ(clicks, (std::vector<grid::CellPos>{{4, 1}, {4, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 1}}));

    list.Undo(g); // nothing left: nothing happens
    EXPECT_EQ(g.Current(), (grid::CellPos{1, 1}));
}

TEST(TUndoCellsTest, UndoOnTheCurrentCellKeepsItsSelection) {
    grid::StringGrid g = makeGrid();
    TUndoCells list;
    list.Add(g, 1, 1);
    g.SetCells(1, 1, u"x");
    g.SetSelection({3, 3, 1, 1}); // anchor (3,3), current (1,1)
    list.Undo(g);
    EXPECT_EQ(g.Cells(1, 1), u"1,1");
    EXPECT_EQ(g.Selection(), (grid::CellRect{1, 1, 3, 3}));
}

TEST(TUndoCellsTest, LevelsAreReusedAfterUndoAndKeptPerGrid) {
    grid::StringGrid g1 = makeGrid();
    grid::StringGrid g2 = makeGrid();
    TUndoCells list;
    EXPECT_EQ(list.Add(g1, 1, 1).UndoLevel(), 0);
    EXPECT_EQ(list.Add(g2, 1, 1).UndoLevel(), 0);
    EXPECT_EQ(list.Add(g1, 2, 1).UndoLevel(), 1);
    EXPECT_EQ(list.Add(g1, 3, 1).UndoLevel(), 2);
    list.Undo(g1);
    EXPECT_EQ(list.Add(g1, 4, 4).UndoLevel(), 2);
    EXPECT_EQ(list.Add(g2, 2, 2).UndoLevel(), 1);
    EXPECT_EQ(list.Count(), 5);
    ASSERT_NE(list.GetLatest(&g1), nullptr);
    EXPECT_EQ(list.GetLatest(&g1)->X(), 4);
    EXPECT_EQ(list.GetOldest(&g2)->Y(), 1);
    // An undo of one grid leaves the other's records alone.
    list.Undo(g2);
    EXPECT_EQ(levelsOf(list, &g1), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(levelsOf(list, &g2), (std::vector<int>{0}));
}

TEST(TUndoCellsTest, UndoLevelsDropTheOldestAndRenumber) {
    grid::StringGrid g = makeGrid();
    grid::StringGrid other = makeGrid();
    TUndoCells list;
    list.SetUndoLevels(3);
    list.Add(g, 1, 1);
    list.Add(other, 1, 1);
    list.Add(g, 2, 1);
    list.Add(g, 3, 1);
    const TUndoCell& fourth = list.Add(g, 4, 1);
    EXPECT_EQ(fourth.UndoLevel(), 2);
    EXPECT_EQ(levelsOf(list, &g), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.GetOldest(&g)->X(), 2);
    EXPECT_EQ(list.Count(), 4);

    EXPECT_EQ(list.DeleteOldest(&g), 2);
    EXPECT_EQ(levelsOf(list, &g), (std::vector<int>{0, 1}));
    EXPECT_EQ(list.DeleteOldest(nullptr), 0);
    EXPECT_EQ(list.Count(), 3);
}

// Records made on an earlier table may name cells the current grid lacks: those are dropped.
// A cell frozen since still holds table data and is restored like any other.
TEST(TUndoCellsTest, ARecordOutsideTheGridIsDroppedAndAFrozenCellRestored) {
    grid::StringGrid g = makeGrid();
    TUndoCells list;
    list.Add(g, 2, 2);
    list.Add(g, 4, 4);
    list.Add(g, 1, 3);
    g.SetFixedCols(2);
    g.SetRowCount(4);
    g.MoveCurrent(3, 1);
    g.SetCells(2, 2, u"typed");
    g.SetCells(1, 3, u"frozen");
    std::vector<grid::CellPos> moves;
    g.OnSelectCell = [&](int c, int r, bool&) { moves.push_back({c, r}); };

    list.Undo(g); // (1, 3): now a frozen column
    EXPECT_EQ(g.Cells(1, 3), u"1,3");
    EXPECT_EQ(g.Current(), (grid::CellPos{1, 3}));
    EXPECT_EQ(moves, (std::vector<grid::CellPos>{{1, 1}, {1, 3}}));

    moves.clear();
    list.Undo(g); // (4, 4): the row is gone
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(g.Current(), (grid::CellPos{1, 3}));
    EXPECT_EQ(list.Count(), 1);
    list.Undo(g);
    EXPECT_EQ(g.Cells(2, 2), u"2,2");
    EXPECT_EQ(g.Current(), (grid::CellPos{2, 2}));
}

// GetLatest searches from the end, relying on levels growing in list order; the literal
// definition (highest level, first in list order among equals) must agree under any mix of
// operations.
TEST(TUndoCellsTest, GetLatestAgreesWithTheHighestLevelDefinition) {
    grid::StringGrid grids[3] = {makeGrid(), makeGrid(), makeGrid()};
    TUndoCells list;
    std::mt19937 rng(7);
    for (int step = 0; step < 2000; ++step) {
        grid::StringGrid& g = grids[rng() % 3];
        switch (rng() % 5) {
        case 0:
            list.Undo(g);
            break;
        case 1:
            list.SetUndoLevels(static_cast<int>(rng() % 6));
            break;
        default:
            list.Add(g, 1 + static_cast<int>(rng() % 4), 1 + static_cast<int>(rng() % 4));
        }
        for (const grid::StringGrid& each : grids) {
            const TUndoCell* literal = nullptr;
            for (int i = 0; i < list.Count(); ++i) {
                const TUndoCell& item = list.GetItem(i);
                if (item.Grid() == &each && (!literal || item.UndoLevel() > literal->UndoLevel())) {
                    literal = &item;
                }
            }
            ASSERT_EQ(list.GetLatest(&each), literal) << "step " << step;
        }
    }
}

} // namespace
} // namespace edit
