// SPDX-License-Identifier: Apache-2.0

#include "drawing/pairreader.h"

#include "drawing/dxferror.h"

namespace drawing {

namespace {

// A short, printable excerpt of a bad line for an error message.
std::string excerpt(const char* begin, const char* end) {
    std::string text;
    for (const char* p = begin; p < end && *p != '\n' && text.size() < 40; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\r') {
            continue;
        }
        text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return text;
}

} // namespace

void PairReader::throwBadCode(const char* begin, const char* end) const {
    // Find the line start for the excerpt (begin may be past padding blanks).
    const char* lineStart = begin;
    while (lineStart > m_pos && lineStart[-1] != '\n') {
        --lineStart;
    }
    throw DxfError(*m_fileName, m_line,
                   "expected a group code (an integer), found \"" + excerpt(lineStart, end) + "\"");
}

void PairReader::throwTruncated(const char* codeBegin) const {
    throw DxfError(*m_fileName, m_line,
                   "the file ends after group code \"" + excerpt(codeBegin, m_end) +
                       "\" without its value line (truncated file)");
}

} // namespace drawing
