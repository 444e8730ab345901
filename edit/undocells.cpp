// SPDX-License-Identifier: Apache-2.0

#include "edit/undocells.h"

#include <stdexcept>
#include <string>

namespace edit {

const TUndoCell& TUndoCells::Add(grid::StringGrid& aGrid, std::int32_t aCol, std::int32_t aRow) {
    std::u16string text = aGrid.Cells(aCol, aRow);
    std::int32_t level = 0;
    if (const TUndoCell* latest = GetLatest(&aGrid)) {
        level = latest->UndoLevel() + 1;
        if (FUndoLevels > 0 && level > FUndoLevels - 1) {
            level = DeleteOldest(&aGrid);
        }
    }
    FList.push_back(std::make_unique<TUndoCell>(&aGrid, std::move(text), aCol, aRow, level));
    return *FList.back();
}

void TUndoCells::Undo(grid::StringGrid& aGrid) {
    const std::ptrdiff_t at = latestIndex(&aGrid);
    if (at < 0) {
        return;
    }
    // Taken out of the list before the moves: they raise the grid's select and click events,
    // whose handlers may add records of their own.
    std::unique_ptr<TUndoCell> record = std::move(FList[static_cast<std::size_t>(at)]);
    FList.erase(FList.begin() + at);

    const std::int32_t x = record->X();
    const std::int32_t y = record->Y();
    // A cell frozen since it was recorded still holds table data that the update writes back,
    // and the grid lets its text be set and the current cell go there; only a cell the grid
    // no longer has is dropped.
    if (!aGrid.IsValid(x, y)) {
        return;
    }
    aGrid.SetCells(x, y, record->Text());
    aGrid.SetCol(x);
    // The click handler of the first move may have resized the grid.
    if (aGrid.IsValid(x, y)) {
        aGrid.SetRow(y);
    }
}

const TUndoCell& TUndoCells::GetItem(std::int32_t index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("TUndoCells: index " + std::to_string(index) + " is outside 0.." +
                                std::to_string(Count() - 1));
    }
    return *FList[static_cast<std::size_t>(index)];
}

std::ptrdiff_t TUndoCells::latestIndex(const grid::StringGrid* aGrid) const {
    for (auto i = static_cast<std::ptrdiff_t>(FList.size()) - 1; i >= 0; --i) {
        if (FList[static_cast<std::size_t>(i)]->Grid() == aGrid) {
            return i;
        }
    }
    return -1;
}

const TUndoCell* TUndoCells::GetLatest(const grid::StringGrid* aGrid) const {
    const std::ptrdiff_t at = latestIndex(aGrid);
    return at < 0 ? nullptr : FList[static_cast<std::size_t>(at)].get();
}

const TUndoCell* TUndoCells::GetOldest(const grid::StringGrid* aGrid) const {
    for (const auto& record : FList) {
        if (record->Grid() == aGrid) {
            return record.get();
        }
    }
    return nullptr;
}

std::int32_t TUndoCells::DeleteOldest(const grid::StringGrid* aGrid) {
    const TUndoCell* oldest = GetOldest(aGrid);
    if (oldest == nullptr) {
        return 0;
    }
    std::erase_if(FList, [oldest](const auto& record) { return record.get() == oldest; });
    std::int32_t level = 0;
    for (auto& record : FList) {
        if (record->Grid() == aGrid) {
            record->FUndoLevel = level++;
        }
    }
    return level;
}

} // namespace edit
