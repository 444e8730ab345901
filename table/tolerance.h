// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace table {

// The tolerance used when no number can be read from the tolerance box.
inline constexpr double kDefaultTolerance = 0.1;

// Reads a plain decimal number, the same way on every platform: blanks (code units up to
// U+0020) around it are ignored; then an optional '+' or '-', ASCII digits, and optionally
// `separator` followed by more digits, with at least one digit in all. Anything else (grouping
// separators, an exponent, full-width digits, a blank inside) or a value too large or too
// small for a double makes the text no number.
[[nodiscard]] std::optional<double> ParseDecimal(std::u16string_view text,
                                                 std::u16string_view separator);

// The user's decimal separator: the regional settings on Windows, elsewhere the one of ICU's
// default locale (which follows LC_ALL/LC_NUMERIC/LANG). "." when none can be had.
[[nodiscard]] std::u16string UserDecimalSeparator();

// ParseDecimal with the user's decimal separator.
[[nodiscard]] std::optional<double> ParseLocaleNumber(std::u16string_view text);

// The tolerance typed into the tolerance box: the number it holds, or kDefaultTolerance.
[[nodiscard]] double ParseTolerance(std::u16string_view text);

} // namespace table
