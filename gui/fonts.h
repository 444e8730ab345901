// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QFont>

namespace gui {

// The families the windows were designed with.
inline constexpr char kTahoma[] = "Tahoma";
// "ＭＳ ゴシック" in full-width letters, the grid's and the candidate list's font.
inline constexpr char16_t kMsGothic[] = u"ＭＳ ゴシック";

// Maps the design fonts that the system lacks onto an installed font with Japanese glyphs
// (IPAGothic): "ＭＳ ゴシック" and "MS Gothic" always when they are missing, Tahoma when it is
// missing. No system package aliases these names, so the program does it. Call once after
// the application object exists.
void InstallFontSubstitutions();

// A font of the design family with a character height in pixels (a design height of -11 is
// 11 pixels, 8 points at 96 dots per inch).
[[nodiscard]] QFont TahomaFont(int pixelHeight, bool bold = false);
[[nodiscard]] QFont GothicFont(int pixelHeight);

} // namespace gui
