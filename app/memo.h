#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// The log: a read-only multi-line text. Every line added ends in CR LF.
class Memo {
public:
    void Add(std::u16string_view line);
    void Clear() { m_text.clear(); }
    [[nodiscard]] const std::u16string& Text() const { return m_text; }
    void SetText(std::u16string text) { m_text = std::move(text); }
    // The lines of the text, split at LF with a CR before it removed; a final line break
    // ends the last line instead of starting an empty one.
    [[nodiscard]] std::vector<std::u16string> Lines() const;

private:
    std::u16string m_text;
};

} // namespace app
