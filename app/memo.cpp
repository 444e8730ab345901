#include "app/memo.h"

namespace app {

void Memo::Add(std::u16string_view line) {
    m_text.append(line);
    m_text.append(u"\r\n");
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
        if (end > start && m_text[end - 1] == u'\r') {
            --end;
        }
        lines.emplace_back(m_text, start, end - start);
        start = next;
    }
    return lines;
}

} // namespace app
