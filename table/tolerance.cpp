// SPDX-License-Identifier: Apache-2.0

#include "table/tolerance.h"

#include <charconv>
#include <cmath>

namespace table {

namespace {

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Every code unit up to U+0020 counts, so tabs, line breaks and other control characters are
// trimmed too.
bool isBlank(char16_t c) {
    return c <= u' ';
}

} // namespace

std::optional<double> ParseDecimal(std::u16string_view text, std::u16string_view separator) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    // Rewritten as ASCII with '.' for from_chars, which takes no '+' and no other separator.
    std::string ascii;
    std::size_t i = 0;
    // A '+' is dropped because from_chars rejects it; a sign with no digits after it ends with
    // digits at zero and gives no number.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-') {
            ascii += '-';
        }
        ++i;
    }
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ascii += static_cast<char>(text[i++]);
        ++digits;
    }
    // The separator may span several code units; digits after it count toward the same total, so
    // text with digits on only one side of the separator still passes.
    if (!separator.empty() && text.substr(i).starts_with(separator)) {
        i += separator.size();
        ascii += '.';
        while (i < text.size() && isDigit(text[i])) {
            ascii += static_cast<char>(text[i++]);
            ++digits;
        }
    }
    // Any text left over, such as a second separator, an inner blank or an exponent, stops the
    // scan short of the end.
    if (digits == 0 || i != text.size()) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] =
        std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ParseLocaleNumber(std::u16string_view text) {
    return ParseDecimal(text, UserDecimalSeparator());
}

// Text that is no number gives kDefaultTolerance; a number that is read, zero or negative
// included, is returned as it is.
double ParseTolerance(std::u16string_view text) {
    return ParseLocaleNumber(text).value_or(kDefaultTolerance);
}

} // namespace table
