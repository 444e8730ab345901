// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "grid/stringgrid.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace edit {

// One recorded cell text of the per-cell undo: the text the cell held when the in-place
// editor took it up.
class TUndoCell {
public:
    TUndoCell(grid::StringGrid* grid, std::u16string text, std::int32_t x, std::int32_t y,
              std::int32_t undoLevel)
        : FGrid(grid), FText(std::move(text)), FX(x), FY(y), FUndoLevel(undoLevel) {}

    // The grid the record belongs to; not owned, and only compared, never followed, by the
    // list itself.
    [[nodiscard]] grid::StringGrid* Grid() const { return FGrid; }
    [[nodiscard]] const std::u16string& Text() const { return FText; }
    [[nodiscard]] std::int32_t X() const { return FX; }
    [[nodiscard]] std::int32_t Y() const { return FY; }
    // Sequence number among the records of the same grid, 0 for the first.
    [[nodiscard]] std::int32_t UndoLevel() const { return FUndoLevel; }

private:
    friend class TUndoCells;

    grid::StringGrid* FGrid;
    std::u16string FText;
    std::int32_t FX;
    std::int32_t FY;
    std::int32_t FUndoLevel;
};

// The per-cell undo list: records in the order they were added, for any number of grids.
//
// Within one grid the levels are distinct and grow in list order (Add gives the newest record
// the highest level, DeleteOldest renumbers in list order, Undo removes the highest), so the
// newest record of a grid is also its last one in the list; the look-ups rely on that and
// search from the end.
class TUndoCells {
public:
    TUndoCells() = default;
    TUndoCells(const TUndoCells&) = delete;
    TUndoCells& operator=(const TUndoCells&) = delete;

    // Records the text of aGrid.Cells[aCol, aRow] as aGrid's newest record and returns it.
    // With UndoLevels > 0, a grid that already has that many records first loses its oldest.
    // The cell must lie in the grid (std::out_of_range otherwise, nothing recorded).
    const TUndoCell& Add(grid::StringGrid& aGrid, std::int32_t aCol, std::int32_t aRow);

    // Takes back aGrid's newest record: the cell gets the recorded text (the object id stays)
    // and becomes the current cell (Col first, then Row, as two moves of the grid). The record
    // is removed, so the next Add for aGrid gets its level again. Nothing happens without a
    // record. A record naming a cell outside aGrid (made on an earlier, larger table) is
    // removed without writing or moving; a cell since frozen as a header is restored.
    void Undo(grid::StringGrid& aGrid);

    void Clear() { FList.clear(); }
    // Records of all grids.
    [[nodiscard]] std::int32_t Count() const { return static_cast<std::int32_t>(FList.size()); }
    // The record at list position index, counted from 0.
    [[nodiscard]] const TUndoCell& GetItem(std::int32_t index) const;

    // aGrid's record with the highest level (the first of equal ones in list order); null
    // when aGrid has none.
    [[nodiscard]] const TUndoCell* GetLatest(const grid::StringGrid* aGrid) const;
    // aGrid's first record in list order; null when aGrid has none.
    [[nodiscard]] const TUndoCell* GetOldest(const grid::StringGrid* aGrid) const;
    // Removes GetOldest(aGrid), renumbers aGrid's remaining records 0, 1, 2 ... in list order
    // and returns how many remain; 0 without a record.
    std::int32_t DeleteOldest(const grid::StringGrid* aGrid);

    // Most records kept per grid; 0 (the default) keeps all.
    [[nodiscard]] std::int32_t UndoLevels() const { return FUndoLevels; }
    void SetUndoLevels(std::int32_t levels) { FUndoLevels = levels; }

private:
    [[nodiscard]] std::ptrdiff_t latestIndex(const grid::StringGrid* aGrid) const;

    std::vector<std::unique_ptr<TUndoCell>> FList;
    std::int32_t FUndoLevels = 0;
};

} // namespace edit
