#include "table/tolerance.h"

#include <cmath>
#include <memory>
#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>
#include <unicode/unistr.h>

namespace table {

std::optional<double> ParseLocaleNumber(std::u16string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !format) {
        return std::nullopt;
    }
    // A grouping separator would make "1,5" read as 15 where the comma is not the decimal
    // separator; the box holds a plain decimal number.
    format->setGroupingUsed(false);
    format->setLenient(false);

    const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
    icu::Formattable result;
    icu::ParsePosition position(0);
    format->parse(source, result, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != source.length()) {
        return std::nullopt;
    }
    const double value = result.getDouble(status);
    if (U_FAILURE(status) || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double ParseTolerance(std::u16string_view text) {
    return ParseLocaleNumber(text).value_or(kDefaultTolerance);
}

} // namespace table
