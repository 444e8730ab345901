#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// An ASCII text (numbers, format output) as UTF-16.
[[nodiscard]] inline std::u16string Ascii(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

// A number in decimal, without leading zeros.
[[nodiscard]] inline std::u16string Decimal(std::int64_t value) {
    return Ascii(std::to_string(value));
}

} // namespace app
