#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace drawing {

// One group of a DXF stream: a code line and a value line, kept as views into the bytes
// that were read, so that writing the pair back reproduces them exactly.
struct Pair {
    int code = 0;
    // The value line without its line end (LF or CR LF); padding blanks are kept.
    std::string_view value;
    // First byte of the code line and one past the line end of the value line.
    const char* begin = nullptr;
    const char* end = nullptr;
    // 1-based line number of the code line.
    std::size_t line = 0;
};

// True when DXF stores a number under this group code (reals, integers, flags).
bool isNumericCode(int code) noexcept;

// True when text (blanks around it allowed) is a finite decimal number as DXF writes
// them: an optional sign, digits with an optional point, an optional exponent. Rejects
// "nan", "inf" and empty text.
bool looksLikeNumber(std::string_view text) noexcept;
// The same, also telling whether the number has an exponent (the only way a number of this
// syntax can be out of a double's range).
bool looksLikeNumber(std::string_view text, bool& hasExponent) noexcept;

// The number in text, or nothing when it is not a finite number.
std::optional<double> parseReal(std::string_view text) noexcept;

// The integer in text (blanks around it allowed), or nothing.
std::optional<std::int64_t> parseInteger(std::string_view text) noexcept;

// A handle: 1 to 16 hex digits, blanks around them allowed. An empty value gives 0 (no
// handle); text that is not a handle, or one beyond the 64-bit signed range, gives nothing.
std::optional<std::int64_t> parseHandle(std::string_view text) noexcept;

// text without leading and trailing blanks, tabs and CRs.
std::string_view trimBlanks(std::string_view text) noexcept;

} // namespace drawing
