// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>

namespace zenHanUtil {

// Replaces every occurrence of `search` in `text` by `replacement`.
//
// One scan from left to right: occurrences do not overlap, the comparison is exact (code unit
// by code unit, case-sensitive), and text that came from a replacement is not scanned again,
// so "aabb" with "ab" -> "" gives "ab". An empty search string or an empty text leaves the
// text as it is. When `search` does not occur, nothing is copied or allocated.
// `search` and `replacement` must not point into `text`.
void ReplaceAll(std::u16string& text, std::u16string_view search, std::u16string_view replacement);

} // namespace zenHanUtil
