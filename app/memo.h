// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The log: a read-only multi-line text. Every line added ends in CR LF.
//
// It also keeps what the desktop's text box would: the caret (a code-unit offset into the
// text) and the first visible line. Adding a line puts the caret at the end of the text and
// scrolls just far enough to show it, as appending to a text box does; setting or clearing the
// text puts both back at the start. The desktop mirrors the two into its widget.
class Memo {
public:
    void Add(std::u16string_view line);
    void Clear();
    [[nodiscard]] const std::u16string& Text() const { return m_text; }
    void SetText(std::u16string text);
    // The lines of the text, split at LF with a CR before it removed; a final line break
    // ends the last line instead of starting an empty one.
    [[nodiscard]] std::vector<std::u16string> Lines() const;

    // --- caret and scrolling ------------------------------------------------------------------
    [[nodiscard]] std::size_t CaretPos() const { return m_caret; }
    // Moves the caret (clamped to the text's end) without scrolling.
    void SetCaretPos(std::size_t pos);
    // The line the caret is on, counted from 0 (a caret after a final line break is on the
    // empty line that follows it).
    [[nodiscard]] int CaretLine() const;
    // The first visible line, counted from 0.
    [[nodiscard]] int TopLine() const { return m_topLine; }
    // Scrolls by `lines` (negative: up), staying within the text's lines.
    void ScrollLines(int lines);
    // How many lines the desktop's box shows at once; it sets this from the box's height.
    [[nodiscard]] int VisibleLines() const { return m_visibleLines; }
    void SetVisibleLines(int lines) { m_visibleLines = lines < 1 ? 1 : lines; }

private:
    std::u16string m_text;
    // Line breaks in m_text, kept as lines are added so that adding stays O(line length).
    int m_lineBreaks = 0;
    std::size_t m_caret = 0;
    int m_topLine = 0;
    int m_visibleLines = 3;
};

} // namespace app
