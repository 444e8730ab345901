// SPDX-License-Identifier: Apache-2.0

// The user's decimal separator on Windows: the one of the regional settings.

#include "table/tolerance.h"

#include <windows.h>

namespace table {

std::u16string UserDecimalSeparator() {
    wchar_t separator[8] = {};
    const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    if (n <= 1) {
        return u".";
    }
    return std::u16string(reinterpret_cast<const char16_t*>(separator),
                          static_cast<std::size_t>(n - 1));
}

} // namespace table
