#pragma once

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
    char16_t digits[20];
    char16_t* first = std::end(digits);
    auto magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        *--first = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        text += u'-';
    }
    text.append(first, std::end(digits));
}

// A number in decimal, without leading zeros.
[[nodiscard]] inline std::u16string Decimal(std::int64_t value) {
    std::u16string text;
    AppendDecimal(text, value);
    return text;
}

} // namespace app
