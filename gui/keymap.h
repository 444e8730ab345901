// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QKeyEvent>
#include <optional>

namespace gui {

// The character a key press types, as the form's key-press handlers receive it: one UTF-16
// code unit. Enter is CR (13), Ctrl+Enter LF (10), Esc 27, Backspace 8, Ctrl+letter the
// control character 1 to 26, Ctrl+Space a space; otherwise the event's text when it is one
// code unit. nullopt when the key types nothing (arrows, function keys, Alt combinations,
// characters outside the BMP).
[[nodiscard]] std::optional<char16_t> TypedCharacter(const QKeyEvent& event);

// The virtual-key code of a key (letters 0x41..0x5A, digits 0x30..0x39, Delete 0x2E, the
// arrows 0x25..0x28 ...), as the key-release handlers compare it; 0 for keys without one.
[[nodiscard]] int VirtualKey(int qtKey);

} // namespace gui
