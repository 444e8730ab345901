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
// braces.
std::vector<std::u16string> mtextPlainLines(std::u16string_view raw);

} // namespace drawing
