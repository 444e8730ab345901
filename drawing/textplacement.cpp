// SPDX-License-Identifier: Apache-2.0

#include "drawing/textplacement.h"

#include "drawing/aligncode.h"

#include <cmath>
#include <numbers>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace drawing {

namespace {

// Where the alignment point stands below the baseline of a bottom-aligned text, in heights:
// the depth of the descenders.
constexpr double kDescent = 0.3;

} // namespace

double estimatedTextWidth(std::u16string_view value) {
    double width = 0.0;
    std::size_t i = 0;
    while (i < value.size()) {
        if (value[i] == u'%' && i + 2 < value.size() && value[i + 1] == u'%') {
            const char16_t code = value[i + 2];
            if (code >= u'0' && code <= u'9') {
                // %%nnn: the character of code nnn.
                const std::size_t digits = i + 2;
                i = digits;
                while (i < value.size() && i < digits + 3 && value[i] >= u'0' && value[i] <= u'9') {
                    ++i;
                }
                width += 0.7;
                continue;
            }
            i += 3;
            if (code != u'u' && code != u'U' && code != u'o' && code != u'O') {
                width += 0.7;
            }
            continue;
        }
        UChar32 c = 0;
        U16_NEXT(value.data(), i, value.size(), c);
        const auto ea =
            static_cast<UEastAsianWidth>(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
        const auto category = static_cast<UCharCategory>(u_charType(c));
        if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK) {
            continue;
        }
        width += (ea == U_EA_WIDE || ea == U_EA_FULLWIDTH) ? 1.0 : 0.7;
    }
    return width;
}

Point3 reportedInsertionPoint(const TextView::Placement& p,
                              const std::function<std::u16string()>& value) {
    const int code = alignCodeFor(p.horizontal, p.vertical);
    if (!p.hasAlignment || code == 0) {
        return p.insertion;
    }
    const double h = std::abs(p.height);
    const bool leftFamily = p.horizontal == 0;
    const double angle = p.rotation * std::numbers::pi / 180.0;
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    // The width is estimated only when it decides.
    double width = -1.0;
    auto textWidth = [&] {
        if (width < 0.0) {
            const double factor = p.widthFactor > 0.0 ? p.widthFactor : 1.0;
            width = estimatedTextWidth(value()) * h * factor;
        }
        return width;
    };
    if (p.hasInsertion) {
        // The stored group 10 as seen from group 11, in the text's own direction.
        const double dx = p.alignment.x - p.insertion.x;
        const double dy = p.alignment.y - p.insertion.y;
        const double along = dx * cosine + dy * sine;
        const double across = -dx * sine + dy * cosine;
        // Any font puts the alignment point within the text's box, from the descenders' depth
        // below the baseline to the height above it, and from the start to the end of the
        // text; a box twice the estimate, with a height of room around it, holds what every
        // font makes of it.
        bool plausible = across >= -h && across <= 2 * h && along >= -h;
        if (plausible && along > h) {
            plausible = !leftFamily && along <= 2 * textWidth() + h;
        }
        if (plausible) {
            return p.insertion;
        }
    }
    // From group 11: the alignment point's place in the text's box, taken off it.
    double along = 0.0;
    if (p.horizontal == 1 || p.horizontal == 4) {
        along = textWidth() / 2;
    } else if (p.horizontal == 2 || p.horizontal == 3 || p.horizontal == 5) {
        along = textWidth();
    }
    // Aligned, middle and fit ignore group 73: middle stands half a height up, the others on
    // the baseline.
    double across = p.horizontal == 4 ? h / 2 : 0.0;
    if (p.horizontal <= 2) {
        if (p.vertical == 3) {
            across = h;
        } else if (p.vertical == 2) {
            across = h / 2;
        } else if (p.vertical == 1) {
            across = -kDescent * h;
        }
    }
    return {p.alignment.x - (along * cosine - across * sine),
            p.alignment.y - (along * sine + across * cosine), p.alignment.z};
}

} // namespace drawing
