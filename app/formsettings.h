// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "app/tncadvnxform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// What the settings file held under each key of the section "AcadVNX"; nullopt for a key (or
// a file or section) that is missing.
struct StoredSettings {
    std::optional<std::u16string> Left;
    std::optional<std::u16string> Top;
    std::optional<std::u16string> chk2;
    std::optional<std::u16string> chk3;
    std::optional<std::u16string> chk4;
    std::optional<std::u16string> edt1;
};

// The primary screen and the main window's outer size, in pixels.
struct ScreenAndWindow {
    int screenWidth = 0;
    int screenHeight = 0;
    int windowWidth = 0;
    int windowHeight = 0;
};

struct WindowPosition {
    int left = 0;
    int top = 0;
    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

// A stored integer as the settings file reads it: blanks around it, an optional sign, then
// decimal digits (integers are written in decimal); it must fit 32 bits. Anything else,
// hexadecimal included, is not a number (nullopt), and the caller takes the key's default.
[[nodiscard]] std::optional<std::int32_t> ReadStoredInteger(std::u16string_view text);

// Where the main window opens: the stored Left and Top, centred on the screen when a key is
// missing or not a number, then moved back so that the right and bottom edges stay on the
// screen. A position off the left or top edge is kept as stored.
[[nodiscard]] WindowPosition PlaceMainWindow(const StoredSettings& stored,
                                             const ScreenAndWindow& geometry);

// The options of the settings file into the form: the three check boxes in the order chk2,
// chk3, chk4, each ticked through its click handler so that the two Enter-direction boxes
// exclude each other while loading, then the tolerance text, taken unchanged.
void LoadFormOptions(TncadVNXForm& form, const StoredSettings& stored);

// The six keys and values written when the window closes, in writing order: Left, Top, chk2,
// chk3, chk4 ("1" or "0") and edt1.
[[nodiscard]] std::vector<std::pair<std::u16string, std::u16string>>
SettingsToWrite(const TncadVNXForm& form, WindowPosition position);

} // namespace app
