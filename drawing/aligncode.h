// SPDX-License-Identifier: Apache-2.0

#pragma once

// The automation model's alignment code of a single-line text from its DXF groups 72
// (horizontal) and 73 (vertical): 0 left, 1 center, 2 right, 3 aligned, 4 middle, 5 fit,
// 6..8 top left/center/right, 9..11 middle, 12..14 bottom. Aligned, middle and fit ignore 73;
// a combination outside the table reads as 0. Header-only: it needs nothing of the drawing
// library, so code without it (the fake CAD of the Windows tests) uses it too.

namespace drawing {

constexpr int alignCodeFor(int horizontal, int vertical) noexcept {
    if (horizontal >= 3 && horizontal <= 5) {
        return horizontal;
    }
    if (horizontal < 0 || horizontal > 2) {
        return 0;
    }
    switch (vertical) {
    case 0:
        return horizontal;
    case 3:
        return 6 + horizontal;
    case 2:
        return 9 + horizontal;
    case 1:
        return 12 + horizontal;
    default:
        return 0;
    }
}

} // namespace drawing
