// SPDX-License-Identifier: Apache-2.0

#pragma once

// Where a single-line text stands when a CAD reports it: the insertion point a CAD gives a
// text that is placed by its alignment point, worked out without a font.

#include "drawing/point3.h"
#include "drawing/textview.h"

#include <functional>
#include <string>
#include <string_view>

namespace drawing {

// The width of a text of height 1 and width factor 1 as a CAD's fonts set it, estimated
// without a font: a wide (East Asian full-width) character 1, a combining mark 0, any other
// 0.7; the %% codes count as the characters they stand for (the underline and overline
// switches as none). A font-free estimate, so that the same drawing gives the same points on
// every machine.
[[nodiscard]] double estimatedTextWidth(std::u16string_view value);

// The insertion point a CAD reports for a text with placement p. For every alignment but
// left, a CAD places the text by its alignment point (group 11) and works the insertion point
// out from it and the text's extent; some writers store a group 10 that means nothing there.
// So: group 10 exactly as stored, unless the text has a group 11, is not left-aligned, and
// its group 10 is missing or lies where no font could put it (farther from group 11 than the
// text's own extent allows); then the point worked out from group 11 with the text's
// estimated width. value gives the text's content, asked only when the width is needed.
[[nodiscard]] Point3 reportedInsertionPoint(const TextView::Placement& p,
                                            const std::function<std::u16string()>& value);

} // namespace drawing
