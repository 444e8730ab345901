// SPDX-License-Identifier: Apache-2.0

#include "drawing/pair.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace drawing {

namespace {

bool isBlank(char c) noexcept {
    // CR counts as a blank, so a stray CR at either end of a value trims away.
    return c == ' ' || c == '\t' || c == '\r';
}
bool isDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

} // namespace

std::string_view trimBlanks(std::string_view text) noexcept {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first])) {
        ++first;
    }
    while (last > first && isBlank(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

namespace {

// Narrows [p, end) to the text between leading and trailing blanks.
void trimBlanks(const char*& p, const char*& end) noexcept {
    while (p < end && isBlank(*p)) {
        ++p;
    }
    while (end > p && isBlank(end[-1])) {
        --end;
    }
}

} // namespace

// A wrapper for callers that do not need the exponent flag.
bool looksLikeNumber(std::string_view text) noexcept {
    bool hasExponent = false;
    return looksLikeNumber(text, hasExponent);
}

bool looksLikeNumber(std::string_view text, bool& hasExponent) noexcept {
    hasExponent = false;
    const char* p = text.data();
    const char* end = p + text.size();
    trimBlanks(p, end);
    if (p < end && (*p == '+' || *p == '-')) {
        ++p;
    }
    bool digits = false;
    while (p < end && isDigit(*p)) {
        ++p;
        digits = true;
    }
    if (p < end && *p == '.') {
        ++p;
        while (p < end && isDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    // At least one digit must appear before or after the point: "5." and ".5" pass, while "." and
    // "-" fail.
    if (!digits) {
        return false;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        hasExponent = true;
        ++p;
        if (p < end && (*p == '+' || *p == '-')) {
            ++p;
        }
        // An exponent needs a digit after its optional sign, so "1e" and "1e+" fail.
        if (p == end || !isDigit(*p)) {
            return false;
        }
        while (p < end && isDigit(*p)) {
            ++p;
        }
    }
    // Anything left after the number, such as "1.5x" or "1 2", fails.
    return p == end;
}

namespace {

// Every power from 1e0 to 1e22 is an exact double. Only 1e0 to 1e15 are used here, since fraction
// is at most 15.
constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case of a drawing's reals, "-123.4567": at most 15 digits, no exponent. Both
// the digits as an integer and the power of ten are exact doubles then, so one division
// rounds correctly and gives what from_chars gives. Nothing for any other text.
std::optional<double> parseShortDecimal(std::string_view text) noexcept {
    const char* p = text.data();
    const char* end = p + text.size();
    trimBlanks(p, end);
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // The digits before the point, then those after it, each in a loop of its own.
    std::uint64_t digits = 0;
    const char* const integerStart = p;
    // digits collects the integer and fraction digits as one integer; the point only sets the
    // divisor.
    for (; p < end && isDigit(*p); ++p) {
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
    const std::ptrdiff_t integerDigits = p - integerStart;
    std::ptrdiff_t fraction = 0;
    if (p < end && *p == '.') {
        const char* const fractionStart = ++p;
        for (; p < end && isDigit(*p); ++p) {
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
        }
        fraction = p - fractionStart;
    }
    const std::ptrdiff_t count = integerDigits + fraction;
    // Fifteen digits stay below 10^15, under 2^53, so digits converts to a double exactly. An
    // exponent, a stray character, no digits at all, or a sixteenth digit (leading zeros count)
    // sends the text on to parseReal's slower path.
    if (p != end || count == 0 || count > 15) {
        return std::nullopt;
    }
    // For "-123.4567": digits is 1234567 and fraction is 4, so 1234567 / 1e4 = 123.4567, which is
    // then negated.
    const double value =
        static_cast<double>(digits) / kPowersOfTen[static_cast<std::size_t>(fraction)];
    return negative ? -value : value;
}

} // namespace

std::optional<double> parseReal(std::string_view text) noexcept {
    if (const std::optional<double> quick = parseShortDecimal(text)) {
        return quick;
    }
    if (!looksLikeNumber(text)) {
        return std::nullopt;
    }
    std::string_view trimmed = trimBlanks(text);
    // front() is safe here because looksLikeNumber has passed, so trimmed holds a digit. The plus
    // goes because from_chars does not accept a leading plus.
    if (trimmed.front() == '+') {
        trimmed.remove_prefix(1);
    }
    double value = 0.0;
    const char* last = trimmed.data() + trimmed.size();
    auto [ptr, ec] = std::from_chars(trimmed.data(), last, value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves value alone here; strtod tells overflow (infinite) from
        // underflow (zero or subnormal, harmless).
        value = std::strtod(std::string(trimmed).c_str(), nullptr);
    } else if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> parseInteger(std::string_view text) noexcept {
    std::string_view trimmed = trimBlanks(text);
    // from_chars takes a leading minus but not a plus, so the plus is dropped here.
    if (!trimmed.empty() && trimmed.front() == '+') {
        trimmed.remove_prefix(1);
    }
    if (trimmed.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const char* last = trimmed.data() + trimmed.size();
    auto [ptr, ec] = std::from_chars(trimmed.data(), last, value);
    // Values outside the 64-bit range fail with result_out_of_range and give nothing, as does any
    // trailing text.
    if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> parseHandle(std::string_view text) noexcept {
    std::string_view trimmed = trimBlanks(text);
    // Blank-only text also gives 0, which HandleTable::find and ObjectIndex::find both answer with
    // nothing.
    if (trimmed.empty()) {
        return 0;
    }
    // Sixteen hex digits fill 64 bits, so more cannot fit; leading zeros count toward the limit.
    if (trimmed.size() > 16) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : trimmed) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        // Each digit shifts in four bits: "1A" gives 0x10 | 10 = 26.
        value = (value << 4) | digit;
    }
    // Sixteen-digit values from 8000000000000000 up exceed INT64_MAX and give nothing;
    // 7FFFFFFFFFFFFFFF is the largest handle accepted.
    if (value > static_cast<std::uint64_t>(INT64_MAX)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

} // namespace drawing
