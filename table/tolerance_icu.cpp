// SPDX-License-Identifier: Apache-2.0

// The user's decimal separator where ICU supplies the number format.

#include "table/tolerance.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

namespace table {

std::u16string UserDecimalSeparator() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(icu::Locale::getDefault(), status);
    if (U_FAILURE(status)) {
        return u".";
    }
    const icu::UnicodeString& separator =
        symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
    if (separator.isEmpty()) {
        return u".";
    }
    return {separator.getBuffer(), static_cast<std::size_t>(separator.length())};
}

} // namespace table
