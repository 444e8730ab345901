// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>

namespace drawing::display {

// A colour as the drawing gives it: a palette number (1..255) or, with kTrueColor set,
// 0xRRGGBB. Number 7 is white on a dark background and black on a light one.
inline constexpr std::uint32_t kTrueColor = 0x80000000u;

// The CAD's 256-colour palette as 0xRRGGBB: 1..9 fixed colours, 10..249 twenty-four hues in
// ten shades, 250..255 greys. Numbers outside 0..255 give colour 7's white.
std::uint32_t paletteRgb(int index);

// The background the drawing is shown on, 0xRRGGBB.
std::uint32_t backgroundRgb(bool light);

// The 0xRRGGBB a drawing colour is shown in on the dark or light background: colour 7 in the
// background's contrast, and a colour that would vanish into the background in that
// contrast too.
std::uint32_t screenRgb(std::uint32_t color, bool light);

} // namespace drawing::display
