// SPDX-License-Identifier: Apache-2.0

#include "edit/candidatelist.h"

#include "edit/clipboardtext.h"

#include <string_view>
#include <unordered_set>

namespace edit {

std::vector<std::u16string> CollectCandidates(const grid::StringGrid& grid, std::int32_t col) {
    std::vector<std::u16string> candidates;
    // A set instead of comparing with every entry so far: the same first occurrences in the
    // same order, in linear time for a column of many distinct texts.
    std::unordered_set<std::u16string_view> seen;
    for (std::int32_t r = grid.FixedRows(); r < grid.RowCount(); ++r) {
        const std::u16string& text = grid.Cells(col, r);
        if (IsBlank(text) || !seen.insert(text).second) {
            continue;
        }
        candidates.push_back(text);
    }
    return candidates;
}

} // namespace edit
