// SPDX-License-Identifier: Apache-2.0

#include "zenHanUtil/widthmap.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

namespace zenHanUtil {

namespace {

// Builds the forward ICU transliterator for `id` and never returns null. A failing status or a
// null instance both become a std::runtime_error carrying the id and ICU's error name.
std::unique_ptr<icu::Transliterator> createTransliterator(const char* id) {
    UErrorCode status = U_ZERO_ERROR;
    // US_INV reads `id` as invariant characters, and length -1 takes it up to its terminating NUL.
    std::unique_ptr<icu::Transliterator> result(icu::Transliterator::createInstance(
        icu::UnicodeString(id, -1, US_INV), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !result) {
        throw std::runtime_error(std::string("ICU transliterator \"") + id +
                                 "\" is not available: " + u_errorName(status));
    }
    return result;
}

// Created on first use and kept for the life of the process: creating a transliterator parses
// its rules, which costs far more than converting one cell.
const icu::Transliterator& transliterator(Width target) {
    if (target == Width::Half) {
        // A function-local static is initialised once, and thread-safely. If createTransliterator
        // throws, the static stays uninitialised and the next call tries again.
        static const std::unique_ptr<icu::Transliterator> half =
            createTransliterator("Fullwidth-Halfwidth");
        return *half;
    }
    static const std::unique_ptr<icu::Transliterator> full =
        createTransliterator("Halfwidth-Fullwidth");
    return *full;
}

} // namespace

void mapWidth(std::u16string& text, Width target) {
    // Returns before any ICU call, so empty text never throws, even where the transliterators are
    // missing.
    if (text.empty()) {
        return;
    }
    // UnicodeString lengths are int32_t, so the cast below would cut a larger text.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("text too long for the width mapping");
    }
    icu::UnicodeString buffer(text.data(), static_cast<std::int32_t>(text.size()));
    transliterator(target).transliterate(buffer);
    // Copies back buffer.length() units rather than the source size, because the mapping may
    // change the length.
    text.assign(buffer.getBuffer(), static_cast<std::size_t>(buffer.length()));
}

} // namespace zenHanUtil
