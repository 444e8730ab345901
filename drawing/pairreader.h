// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/pair.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace drawing {

// Splits bytes into pairs, one code line and one value line each, without copying:
// every Pair points into the bytes given. Line ends may be LF or CR LF; the last line may
// lack its line end. The reader never looks past the bytes it was given.
class PairReader {
public:
    // fileName is used only in error messages and must outlive the reader; firstLine is the
    // line number of the first byte.
    PairReader(std::string_view bytes, const std::string& fileName, std::size_t firstLine = 1)
        : m_pos(bytes.data()), m_end(bytes.data() + bytes.size()), m_line(firstLine),
          m_fileName(&fileName) {}

    // Reads the next pair into pair; false (pair untouched) when the bytes are used up.
    // Throws DxfError when the code line is not an integer or the bytes end after a code
    // line with no value line.
    bool next(Pair& pair) {
        if (m_pos == m_end) {
            return false;
        }
        const char* codeBegin = m_pos;
        const char* codeEnd = nullptr;
        const char* valueEnd = nullptr;
        // Most pairs fit in 16 bytes: one look finds both line ends.
        if (std::uint32_t newlines = newlinesIn16(codeBegin); newlines != 0) {
            codeEnd = codeBegin + std::countr_zero(newlines);
            newlines &= newlines - 1;
            valueEnd =
                newlines != 0 ? codeBegin + std::countr_zero(newlines) : lineEnd(codeBegin + 16);
        } else {
            codeEnd = lineEnd(codeBegin);
            if (codeEnd == m_end) {
                throwTruncated(codeBegin);
            }
            valueEnd = lineEnd(codeEnd + 1);
        }
        pair.code = parseCode(codeBegin, codeEnd);
        const char* valueBegin = codeEnd + 1;
        const char* next = valueEnd == m_end ? m_end : valueEnd + 1;
        if (valueEnd > valueBegin && valueEnd[-1] == '\r') {
            --valueEnd;
        }
        pair.value = std::string_view(valueBegin, static_cast<std::size_t>(valueEnd - valueBegin));
        pair.begin = codeBegin;
        pair.end = next;
        pair.line = m_line;
        m_pos = next;
        m_line += 2;
        return true;
    }

    // The first byte not yet read, and its line number.
    const char* position() const noexcept { return m_pos; }
    std::size_t line() const noexcept { return m_line; }

private:
    // The LF ending the line that starts at from, or m_end. DXF lines are short (four
    // bytes on average in a large drawing), so a word-at-a-time scan beats a memchr call
    // per line; measured 2x faster on the open benchmark.
    const char* lineEnd(const char* from) const noexcept {
        static_assert(std::endian::native == std::endian::little);
        const char* p = from;
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        constexpr std::uint64_t newlines = 0x0A0A0A0A0A0A0A0Aull;
        while (m_end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t x = word ^ newlines;
            const std::uint64_t found = (x - ones) & ~x & highs;
            if (found != 0) {
                return p + (std::countr_zero(found) >> 3);
            }
            p += 8;
        }
        while (p < m_end && *p != '\n') {
            ++p;
        }
        return p;
    }

    // A bit for each LF among the 16 bytes at p (bit i for p[i]); 0 when fewer than 16
    // bytes are left or the machine offers no 16-byte compare.
    std::uint32_t newlinesIn16([[maybe_unused]] const char* p) const noexcept {
#if defined(__SSE2__) || defined(_M_X64)
        if (m_end - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            return static_cast<std::uint32_t>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
        }
#endif
        return 0;
    }

    int parseCode(const char* p, const char* end) const {
        // Fast path: the common unpadded or blank-padded code of up to 4 digits.
        while (p < end && (*p == ' ' || *p == '\t')) {
            ++p;
        }
        bool negative = false;
        if (p < end && *p == '-') {
            negative = true;
            ++p;
        }
        const char* digits = p;
        int value = 0;
        while (p < end && static_cast<unsigned char>(*p - '0') < 10) {
            value = value * 10 + (*p - '0');
            ++p;
            if (p - digits > 6) {
                throwBadCode(digits, end);
            }
        }
        if (p == digits) {
            throwBadCode(digits, end);
        }
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) {
            ++p;
        }
        if (p != end) {
            throwBadCode(digits, end);
        }
        return negative ? -value : value;
    }

    [[noreturn]] void throwBadCode(const char* begin, const char* end) const;
    [[noreturn]] void throwTruncated(const char* codeBegin) const;

    const char* m_pos;
    const char* m_end;
    std::size_t m_line;
    const std::string* m_fileName;
};

} // namespace drawing
