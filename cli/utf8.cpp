/*
 * Converts text between UTF-8 and UTF-16 using ICU. Both directions refuse text longer than
 * INT32_MAX units, because ICU counts lengths in signed 32-bit integers. Decoding steps through
 * one sequence at a time, so a bad sequence is reported through InvalidUtf8 with the byte offset
 * where it starts. Encoding calls ICU twice: first to learn the size needed, then to fill a buffer
 * of exactly that size.
 */
#include "cli/utf8.h"

#include <cstdint>
#include <limits>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace cli {

InvalidUtf8::InvalidUtf8(std::size_t byteOffset)
    : std::runtime_error("input is not valid UTF-8 (bad byte sequence at byte offset " +
                         std::to_string(byteOffset) + ")"),
      m_byteOffset(byteOffset) {}

namespace {

// Any size above 2147483647 throws length_error instead of being truncated by the cast.
std::int32_t checkedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("text longer than 2 GiB");
    }
    return static_cast<std::int32_t>(size);
}

} // namespace

std::u16string utf16FromUtf8(std::string_view bytes) {
    // Decoded sequence by sequence (rather than with u_strFromUTF8) to report where the first
    // bad sequence starts.
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::int32_t length = checkedLength(bytes.size());
    std::u16string out;
    // Each UTF-8 sequence yields no more UTF-16 units than it has bytes (1 byte gives 1 unit, 4
    // bytes give 2), so this reservation is always enough.
    out.reserve(bytes.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c = 0;
        // U8_NEXT moves i past the sequence and sets c to a negative value when the sequence is
        // ill-formed.
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            throw InvalidUtf8(static_cast<std::size_t>(start));
        }
        if (U_IS_BMP(c)) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // A character outside the BMP becomes a surrogate pair; for example, U+1F600 gives
            // D83D DE00.
            out.push_back(U16_LEAD(c));
            out.push_back(U16_TRAIL(c));
        }
    }
    return out;
}

std::string utf8FromUtf16(std::u16string_view text) {
    const std::int32_t length = checkedLength(text.size());
    if (length == 0) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t needed = 0;
    // This is a preflight call with no buffer. U_BUFFER_OVERFLOW_ERROR is the expected answer and
    // sets needed; any other failure, such as one from a lone surrogate, is rejected.
    u_strToUTF8(nullptr, 0, &needed, text.data(), length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        throw std::invalid_argument("text is not valid UTF-16");
    }
    std::string out(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    // The capacity leaves no room for a terminating NUL. ICU then reports only
    // U_STRING_NOT_TERMINATED_WARNING, which is not a failure, and std::string does not need the
    // NUL.
    u_strToUTF8(out.data(), needed, nullptr, text.data(), length, &status);
    if (U_FAILURE(status)) {
        throw std::invalid_argument("text is not valid UTF-16");
    }
    return out;
}

} // namespace cli
