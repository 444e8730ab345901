// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace drawing {

// One group of a DXF stream: a code line and a value line, kept as views into the bytes
// that were read, so that writing the pair back reproduces them exactly.
struct Pair {
    int code = 0;
    // The value line without its line end (LF or CR LF); padding blanks are kept.
    std::string_view value;
    // First byte of the code line and one past the line end of the value line.
    const char* begin = nullptr;
    const char* end = nullptr;
    // 1-based line number of the code line.
    std::size_t line = 0;
};

namespace detail {

inline constexpr int kCodeTableSize = 1072;

constexpr std::array<bool, kCodeTableSize> makeNumericCodes() {
    std::array<bool, kCodeTableSize> table{};
    constexpr int ranges[][2] = {{10, 59},   {60, 79},   {90, 99},   {110, 149},
                                 {160, 179}, {210, 239}, {270, 299}, {370, 389},
                                 {400, 409}, {420, 429}, {440, 469}, {1010, 1071}};
    for (const auto& range : ranges) {
        for (int code = range[0]; code <= range[1]; ++code) {
            table[static_cast<std::size_t>(code)] = true;
        }
    }
    return table;
}

inline constexpr std::array<bool, kCodeTableSize> kNumericCodes = makeNumericCodes();

} // namespace detail

// True when DXF stores a number under this group code (reals, integers, flags). Inline: the
// index of a drawing asks it for every pair.
inline bool isNumericCode(int code) noexcept {
    return code >= 0 && code < detail::kCodeTableSize &&
           detail::kNumericCodes[static_cast<std::size_t>(code)];
}

// True when text (blanks around it allowed) is a finite decimal number as DXF writes
// them: an optional sign, digits with an optional point, an optional exponent. Rejects
// "nan", "inf" and empty text.
bool looksLikeNumber(std::string_view text) noexcept;
// The same, also telling whether the number has an exponent (the only way a number of this
// syntax can be out of a double's range).
bool looksLikeNumber(std::string_view text, bool& hasExponent) noexcept;

// True when value is at most 16 bytes of blanks, perhaps a sign, digits with at most one
// point, blanks: the shape of nearly every number a drawing holds, told by comparing 16
// bytes at once. Where it says true, looksLikeNumber does too; false says nothing (the
// value may still be a number, with an exponent, say). The 16 bytes from value's start
// must be readable, also when value is shorter.
inline bool looksLikePlainDecimal([[maybe_unused]] std::string_view value) noexcept {
#if defined(__SSE2__) || defined(_M_X64)
    const std::size_t n = value.size();
    if (n == 0 || n > 16) {
        return false;
    }
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value.data()));
    auto maskOf = [](__m128i matches) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(matches));
    };
    const std::uint32_t inValue = (std::uint32_t{1} << n) - 1;
    const std::uint32_t digits =
        maskOf(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                             _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)))) &
        inValue;
    const std::uint32_t points = maskOf(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))) & inValue;
    const std::uint32_t signs = maskOf(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('-')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')))) &
                                inValue;
    const std::uint32_t blanks =
        maskOf(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))),
                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')))) &
        inValue;
    const std::uint32_t core = inValue & ~blanks;
    if ((digits | points | signs | blanks) != inValue || digits == 0) {
        return false;
    }
    // The non-blank bytes in one run, a sign only first among them, one point at most.
    const std::uint32_t run = core >> std::countr_zero(core);
    return (run & (run + 1)) == 0 && (signs & (core - 1) & core) == 0 &&
           (points & (points - 1)) == 0;
#else
    return false;
#endif
}

// The number in text, or nothing when it is not a finite number.
std::optional<double> parseReal(std::string_view text) noexcept;

// The integer in text (blanks around it allowed), or nothing.
std::optional<std::int64_t> parseInteger(std::string_view text) noexcept;

// A handle: 1 to 16 hex digits, blanks around them allowed. An empty value gives 0 (no
// handle); text that is not a handle, or one beyond the 64-bit signed range, gives nothing.
std::optional<std::int64_t> parseHandle(std::string_view text) noexcept;

// text without leading and trailing blanks, tabs and CRs.
std::string_view trimBlanks(std::string_view text) noexcept;

} // namespace drawing
