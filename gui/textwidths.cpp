// SPDX-License-Identifier: Apache-2.0

#include "gui/textwidths.h"

#include "gui/fonts.h"

#include <QString>

namespace gui {

QFont DrawingTextFont() {
    QFont font = GothicFont(100);
    font.setStyleHint(QFont::SansSerif);
    // Texts are drawn scaled, stretched and slanted: glyph outlines as designed, not as
    // hinted for the reference size, keep their shape under those transforms.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

TextWidths::TextWidths(const QFont& font) : m_metrics(font), m_widths(0x10000, kUnknown) {}

double TextWidths::width(std::u16string_view text) {
    double sum = 0.0;
    for (const char16_t c : text) {
        if (!oneGlyph(c)) {
            return m_metrics.horizontalAdvance(
                QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
        }
        double& width = m_widths[c];
        if (width == kUnknown) {
            width = m_metrics.horizontalAdvance(QChar(c));
        }
        sum += width;
    }
    return sum;
}

bool TextWidths::oneGlyph(char16_t c) {
    // The soft hyphen and the two Hangul tone marks in these ranges measure otherwise inside a
    // text than alone.
    if (c == 0xAD || c == 0x302E || c == 0x302F) {
        return false;
    }
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x2FF) || (c >= 0x3000 && c <= 0x30FF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFFEF);
}

} // namespace gui
