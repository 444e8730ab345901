// SPDX-License-Identifier: Apache-2.0

#include "drawing/typefilter.h"

#include "drawing/pair.h"

namespace drawing {

namespace {

// ASCII-only upper-casing: bytes outside a..z, including those of multibyte UTF-8 characters,
// compare as they are.
char upper(char c) noexcept {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

} // namespace

// Empty pieces are dropped: "TEXT,,LINE" gives two patterns, and "" or " , " gives none.
TypeFilter::TypeFilter(std::string_view patterns) {
    while (!patterns.empty()) {
        const std::size_t comma = patterns.find(',');
        const std::string_view pattern = trimBlanks(patterns.substr(0, comma));
        if (!pattern.empty()) {
            m_patterns.emplace_back(pattern);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        patterns.remove_prefix(comma + 1);
    }
}

bool TypeFilter::matches(std::string_view typeName) const {
    for (const std::string& pattern : m_patterns) {
        if (wildcardMatch(pattern, typeName)) {
            return true;
        }
    }
    return false;
}

bool wildcardMatch(std::string_view pattern, std::string_view text) noexcept {
    // Greedy matching that backtracks only to the last *, which is enough for * and ?.
    std::size_t p = 0;
    std::size_t t = 0;
    // star is the pattern index of the last * seen, resume the text index where its run ends; a
    // mismatch lets the * swallow one more character. With "A*C" on "ABBC", C fails at both Bs and
    // then matches the final C.
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || upper(pattern[p]) == upper(text[t]))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "TEXT*" matches "TEXT"; an empty text matches only
    // an empty or all-star pattern.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

} // namespace drawing
