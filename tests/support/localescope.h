// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <unicode/locid.h>

namespace support {

// Sets ICU's default locale for the scope of one test and puts the previous one back.
class LocaleScope {
public:
    explicit LocaleScope(const char* name) : m_saved(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~LocaleScope() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(m_saved, status);
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    icu::Locale m_saved;
};

} // namespace support
