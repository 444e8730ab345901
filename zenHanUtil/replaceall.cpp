// SPDX-License-Identifier: Apache-2.0

#include "zenHanUtil/replaceall.h"

namespace zenHanUtil {

void ReplaceAll(std::u16string& text, std::u16string_view search, std::u16string_view replacement) {
    if (search.empty() || text.empty()) {
        return;
    }
    // The table conversions call this once per table entry per cell, and most entries do not
    // occur: finding nothing must cost only the search.
    std::size_t pos = text.find(search);
    if (pos == std::u16string::npos) {
        return;
    }

    if (search.size() == replacement.size()) {
        // Same length: overwrite in place. The scan resumes after the written unit range, so
        // the replacement is not scanned again, as with the general case.
        do {
            text.replace(pos, search.size(), replacement);
            pos = text.find(search, pos + replacement.size());
        } while (pos != std::u16string::npos);
        return;
    }

    std::u16string out;
    out.reserve(text.size());
    std::size_t from = 0;
    do {
        out.append(text, from, pos - from);
        out.append(replacement);
        from = pos + search.size();
        pos = text.find(search, from);
    } while (pos != std::u16string::npos);
    out.append(text, from, std::u16string::npos);
    text.swap(out);
}

} // namespace zenHanUtil
