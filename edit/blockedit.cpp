// SPDX-License-Identifier: Apache-2.0

#include "edit/blockedit.h"

#include "zenHanUtil/replaceall.h"

#include <algorithm>
#include <cstdint>

namespace edit {

namespace {

// Begins an update of the grid and ends it however the block edit ends.
class UpdateScope {
public:
    // Copying is deleted so that each BeginUpdate is paired with exactly one EndUpdate, which the
    // destructor runs even when a SetCells call throws.
    explicit UpdateScope(grid::StringGrid& grid) : m_grid(grid) { m_grid.BeginUpdate(); }
    ~UpdateScope() { m_grid.EndUpdate(); }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    grid::StringGrid& m_grid;
};

} // namespace

void PasteBlock(grid::StringGrid& grid, const TextBlock& rows, grid::CellRect selection) {
    // Returns before the update scope is made, so an empty block begins no update.
    if (rows.empty()) {
        return;
    }
    UpdateScope update(grid);
    // 64-bit row arithmetic: a huge block must not wrap around into the grid.
    const auto lines = static_cast<std::int64_t>(rows.size());
    const std::int64_t rowCount = grid.RowCount();
    const std::int64_t bottom = selection.bottom;
    for (std::int64_t i = 0; i < lines && selection.top + i < rowCount; ++i) {
        const auto& fields = rows[static_cast<std::size_t>(i)];
        // Columns are clipped to the grid; a line without fields gives width 0 and leaves its row
        // untouched.
        const auto width = std::min<std::int64_t>(static_cast<std::int64_t>(fields.size()),
                                                  grid.ColCount() - selection.left);
        for (std::int64_t j = 0; j < width; ++j) {
            const auto col = static_cast<std::int32_t>(selection.left + j);
            const std::u16string& value = fields[static_cast<std::size_t>(j)];
            std::int64_t row = selection.top + i;
            do {
                grid.SetCells(col, static_cast<std::int32_t>(row), value);
                row += lines;
            } while (row <= bottom && row < rowCount);
        }
    }
}

void ClearCells(grid::StringGrid& grid, grid::CellRect rect) {
    UpdateScope update(grid);
    // Bounds are inclusive on both axes.
    for (std::int32_t r = rect.top; r <= rect.bottom; ++r) {
        for (std::int32_t c = rect.left; c <= rect.right; ++c) {
            grid.SetCells(c, r, {});
        }
    }
}

void ReplaceInCells(grid::StringGrid& grid, grid::CellRect rect, std::u16string_view search,
                    std::u16string_view replacement) {
    UpdateScope update(grid);
    for (std::int32_t r = rect.top; r <= rect.bottom; ++r) {
        for (std::int32_t c = rect.left; c <= rect.right; ++c) {
            // The cell text is copied out, so ReplaceAll edits a local string that is then moved
            // into the cell.
            std::u16string text = grid.Cells(c, r);
            zenHanUtil::ReplaceAll(text, search, replacement);
            grid.SetCells(c, r, std::move(text));
        }
    }
}

} // namespace edit
