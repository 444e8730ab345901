// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <charconv>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace app {

// An ASCII text (numbers, format output) as UTF-16.
[[nodiscard]] inline std::u16string Ascii(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

// Appends value in decimal, without leading zeros, to text: for texts rewritten once per
// entity, which then keep their memory.
inline void AppendDecimal(std::u16string& text, std::int64_t value) {
    char digits[20];
    char* const end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    text.append(digits, end);
}

// A number in decimal, without leading zeros.
[[nodiscard]] inline std::u16string Decimal(std::int64_t value) {
    std::u16string text;
    AppendDecimal(text, value);
    return text;
}

} // namespace app
