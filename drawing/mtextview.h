// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/entityview.h"

#include <string>
#include <vector>

namespace drawing {

// An MTEXT (multi-line text with formatting codes).
class MTextView : public EntityView {
public:
    explicit MTextView(const EntityView& entity) : EntityView(entity) {}

    // Groups 3 (in order) followed by group 1, decoded, formatting codes and all.
    std::u16string rawValue() const;
    // The text without its formatting codes, one string per line (\P and \N break lines).
    std::vector<std::u16string> plainLines() const;
    // The plain lines joined by LF: what a table cell shows of it.
    std::u16string plainText() const;
    Point3 insertionPoint() const { return point(10).value_or(Point3{}); }
    // Group 40, the height of capital letters.
    double height() const { return realOr(40, 0.0); }
    // Group 71: 1..9 = top left, top centre, top right, middle left ... bottom right.
    int attachment() const { return static_cast<int>(integerOr(71, 1)); }
    // Degrees counter-clockwise: from the direction vector (groups 11/21) when present, else
    // from group 50, which MTEXT writes in radians.
    double rotation() const;
};

// The lines of an MTEXT string without its formatting codes: \P and \N break lines; \~ is a
// blank; \\, \{ and \} stand for themselves; \S stacks print as a/b; font, height, colour
// and other codes ending in ';' and the switches \L \l \O \o \K \k are dropped, as are
// braces and the %%u / %%o switches; %%d, %%p, %%c, %%% and %%nnn give their characters
// (degree, plus-minus, the diameter sign as U+00D8, percent, character nnn). Malformed text
// (an unclosed brace or code, a backslash at the end, an unknown code) reads as far as it
// goes: what is not a code is kept as written.
std::vector<std::u16string> mtextPlainLines(std::u16string_view raw);
// mtextPlainLines joined by LF.
std::u16string mtextPlainText(std::u16string_view raw);
// True when raw holds anything mtextPlainLines drops as formatting: codes, stacks, the %%u
// and %%o switches (braces alone change nothing that shows).
bool mtextHasFormatting(std::u16string_view raw);

// Plain text as MTEXT content: backslashes and braces escaped, each line break (LF, CR LF or
// CR) written as \P, and, where the text holds "%%", each % as %%% so that no %% code forms.
// mtextPlainText(mtextEscape(t)) == t for every t without CR.
std::u16string mtextEscape(std::u16string_view plain);

// The content an MTEXT whose content is `oldRaw` gets when its plain text is replaced by
// `plain`: font and height codes (\f \F \H) that lead the text and apply to all of it (at
// its very start, or right after a brace that closes at its very end, nested groups included)
// are kept around the new text; everything else of the old content goes.
struct MTextRewrite {
    std::u16string raw;
    // Whether the old content held formatting besides the kept codes (now gone).
    bool droppedFormatting = false;
};
MTextRewrite mtextRewrite(std::u16string_view oldRaw, std::u16string_view plain);

} // namespace drawing
