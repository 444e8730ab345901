#pragma once

#include <optional>
#include <string_view>

namespace table {

// The tolerance used when no number can be read from the tolerance box.
inline constexpr double kDefaultTolerance = 0.1;

// Reads a decimal number written with the user's number format (the decimal separator of
// ICU's default locale, which follows LC_ALL/LC_NUMERIC/LANG). The whole text must be a
// number: leading or trailing characters, grouping separators and non-finite values are
// rejected.
[[nodiscard]] std::optional<double> ParseLocaleNumber(std::u16string_view text);

// The tolerance typed into the tolerance box: the number it holds, or kDefaultTolerance.
[[nodiscard]] double ParseTolerance(std::u16string_view text);

} // namespace table
