// Number reading on Windows: the decimal separator of the user's regional settings.

#include "table/tolerance.h"

#include <charconv>
#include <cmath>
#include <string>
#include <windows.h>

namespace table {

namespace {

std::u16string userDecimalSeparator() {
    wchar_t separator[8] = {};
    const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    if (n <= 1) {
        return u".";
    }
    return std::u16string(reinterpret_cast<const char16_t*>(separator),
                          static_cast<std::size_t>(n - 1));
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<double> ParseLocaleNumber(std::u16string_view text) {
    const std::u16string separator = userDecimalSeparator();
    // [sign] digits [separator digits], or [sign] separator digits; nothing else, so that a
    // grouping separator or a stray character makes the text no number.
    std::string ascii;
    std::size_t i = 0;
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
    if (i < text.size() && text.substr(i).starts_with(separator)) {
        i += separator.size();
        ascii += '.';
        std::size_t fraction = 0;
        while (i < text.size() && isDigit(text[i])) {
            ascii += static_cast<char>(text[i++]);
            ++fraction;
        }
        if (fraction == 0 && digits == 0) {
            return std::nullopt;
        }
        digits += fraction;
    }
    if (digits == 0 || i != text.size()) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double ParseTolerance(std::u16string_view text) {
    return ParseLocaleNumber(text).value_or(kDefaultTolerance);
}

} // namespace table
