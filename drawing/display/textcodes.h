// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>

namespace drawing::display {

// A TEXT value as it is shown: %%d degree, %%p plus-minus, %%c diameter, %%% percent,
// %%nnn the character of that code (up to three digits); the underline and overline
// switches %%u and %%o are dropped; any other %%x stays as written.
std::u16string displayText(std::u16string_view value);

} // namespace drawing::display
