#pragma once

#include "drawing/pair.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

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
        const char* codeEnd = lineEnd(codeBegin);
        if (codeEnd == m_end) {
            throwTruncated(codeBegin);
        }
        pair.code = parseCode(codeBegin, codeEnd);
        const char* valueBegin = codeEnd + 1;
        const char* valueEnd = lineEnd(valueBegin);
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
    const char* lineEnd(const char* from) const noexcept {
        const void* found = std::memchr(from, '\n', static_cast<std::size_t>(m_end - from));
        return found ? static_cast<const char*>(found) : m_end;
    }

    int parseCode(const char* p, const char* end) const {
        // Fast path: the common unpadded or blank-padded code of up to 4 digits.
        while (p < end && *p == ' ') {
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
