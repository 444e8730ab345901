// SPDX-License-Identifier: Apache-2.0

// The candidate sort with ICU's collation of the default locale.

#include "edit/candidatelist.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace edit {

namespace {

std::unique_ptr<icu::Collator> userCollator() {
    icu::Locale locale = icu::Locale::getDefault();
    // ICU maps the C and POSIX locales to en_US_POSIX, which collates by code point, upper
    // case before lower: no order a user would call sorted.
    if (std::strcmp(locale.getVariant(), "POSIX") == 0) {
        locale = icu::Locale("ja");
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("cannot open the collation of locale ") +
                                 locale.getName() + ": " + u_errorName(status));
    }
    collator->setStrength(icu::Collator::TERTIARY);
    return collator;
}

std::string sortKey(const icu::Collator& collator, const icu::UnicodeString& text) {
    const int32_t size = collator.getSortKey(text, nullptr, 0);
    std::string key(static_cast<std::size_t>(size), '\0');
    collator.getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), size);
    return key;
}

struct Keyed {
    std::string folded; // collation key of the case-folded text
    std::string typed;  // collation key of the text as typed
    std::size_t index;  // into the candidates
};

} // namespace

void SortCandidates(std::vector<std::u16string>& candidates) {
    if (candidates.size() < 2) {
        return;
    }
    const std::unique_ptr<icu::Collator> collator = userCollator();
    // One key per text instead of a collation per comparison.
    std::vector<Keyed> keyed;
    keyed.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const icu::UnicodeString text(candidates[i].data(),
                                      static_cast<int32_t>(candidates[i].size()));
        icu::UnicodeString folded(text);
        folded.foldCase();
        keyed.push_back({sortKey(*collator, folded), sortKey(*collator, text), i});
    }
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.folded != b.folded) {
            return a.folded < b.folded;
        }
        if (a.typed != b.typed) {
            return a.typed < b.typed;
        }
        return candidates[a.index] < candidates[b.index];
    });
    std::vector<std::u16string> sorted;
    sorted.reserve(candidates.size());
    for (const Keyed& k : keyed) {
        sorted.push_back(std::move(candidates[k.index]));
    }
    candidates = std::move(sorted);
}

} // namespace edit
