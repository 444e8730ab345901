// SPDX-License-Identifier: Apache-2.0

// The candidate sort on Windows: CompareStringW under the user's default locale.

#include "edit/candidatelist.h"

#include <algorithm>
#include <windows.h>

namespace edit {

namespace {

int compare(DWORD flags, const std::u16string& a, const std::u16string& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, flags, reinterpret_cast<const wchar_t*>(a.data()),
                          static_cast<int>(a.size()), reinterpret_cast<const wchar_t*>(b.data()),
                          static_cast<int>(b.size()));
}

} // namespace

void SortCandidates(std::vector<std::u16string>& candidates) {
    std::sort(candidates.begin(), candidates.end(),
              [](const std::u16string& a, const std::u16string& b) {
                  const int folded = compare(NORM_IGNORECASE, a, b);
                  if (folded != CSTR_EQUAL) {
                      return folded == CSTR_LESS_THAN;
                  }
                  // Equal but for case: ordered as typed, then by code units, so that the order
                  // does not depend on the input order.
                  const int typed = compare(0, a, b);
                  if (typed != CSTR_EQUAL) {
                      return typed == CSTR_LESS_THAN;
                  }
                  return a < b;
              });
}

} // namespace edit
