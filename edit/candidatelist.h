// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "grid/stringgrid.h"

#include <cstdint>
#include <string>
#include <vector>

// The input candidates of a column: the values already typed in it, offered for the current
// cell.
namespace edit {

// The distinct non-blank texts of column `col` from the first data row down, in row order,
// each exactly as stored (untrimmed) and once: texts are told apart code unit by code unit, so
// "A" and " A", "abc" and "ABC" are two candidates. A text counts as blank when nothing but
// code units up to U+0020 remain after trimming (see IsBlank); U+3000 alone is a candidate.
[[nodiscard]] std::vector<std::u16string> CollectCandidates(const grid::StringGrid& grid,
                                                            std::int32_t col);

// Sorts candidates ascending by the collation of the user's default locale, ignoring letter
// case only: texts are compared case-folded at tertiary strength, so width and kana
// differences still order them. Texts equal under that comparison are ordered by their
// collation as typed and then by code units, so the order never depends on the input order.
// In the C/POSIX locale (whose collation is code-point order) the Japanese collation is used.
void SortCandidates(std::vector<std::u16string>& candidates);

} // namespace edit
