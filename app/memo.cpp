// SPDX-License-Identifier: Apache-2.0

#include "app/memo.h"

#include <algorithm>

namespace app {

void Memo::Add(std::u16string_view line) {
    m_text.append(line);
    m_text.append(u"\r\n");
    // Each LF inside line counts too, plus the one appended: adding u"a\nb" raises the count by 2.
    m_lineBreaks += static_cast<int>(std::count(line.begin(), line.end(), u'\n')) + 1;
    m_caret = m_text.size();
    const int caretLine = m_lineBreaks;
    if (caretLine >= m_topLine + m_visibleLines) {
        m_topLine = caretLine - m_visibleLines + 1;
    }
}

void Memo::Clear() {
    SetText({});
}

void Memo::SetText(std::u16string text) {
    m_text = std::move(text);
    m_lineBreaks = static_cast<int>(std::count(m_text.begin(), m_text.end(), u'\n'));
    m_caret = 0;
    m_topLine = 0;
}

std::vector<std::u16string> Memo::Lines() const {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start < m_text.size()) {
        std::size_t end = m_text.find(u'\n', start);
        const std::size_t next = end == std::u16string::npos ? m_text.size() : end + 1;
        if (end == std::u16string::npos) {
            end = m_text.size();
        }
        // A CR just before the LF, or ending the text, is dropped; any other CR stays in the line.
        if (end > start && m_text[end - 1] == u'\r') {
            --end;
        }
        lines.emplace_back(m_text, start, end - start);
        start = next;
    }
    return lines;
}

void Memo::SetCaretPos(std::size_t pos) {
    m_caret = std::min(pos, m_text.size());
}

int Memo::CaretLine() const {
    // At the end the kept count answers without scanning the text.
    if (m_caret == m_text.size()) {
        return m_lineBreaks;
    }
    return static_cast<int>(
        std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(m_caret), u'\n'));
}

void Memo::ScrollLines(int lines) {
    // The highest top line is the break count, the empty line after a final CR LF.
    m_topLine = std::clamp(m_topLine + lines, 0, m_lineBreaks);
}

} // namespace app
