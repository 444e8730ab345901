// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <string_view>
#include <vector>

namespace gui {

// The font the drawing window measures and draws texts in: Gothic at a reference size of 100
// pixels, unhinted and without kerning, scaled to each text's height when drawn.
QFont DrawingTextFont();

// Widths of texts in a font, for one thread (a font's engine serves one thread at a time).
// Kerning is off, so a text of the scripts that shape one character to one glyph (Latin,
// kana, ideographs, full-width forms) is as wide as its characters together; their widths
// are measured once. Any other text is measured whole.
class TextWidths {
public:
    explicit TextWidths(const QFont& font);

    double width(std::u16string_view text);

private:
    static bool oneGlyph(char16_t c);
    static constexpr double kUnknown = -1.0;
    QFontMetricsF m_metrics;
    std::vector<double> m_widths;
};

} // namespace gui
