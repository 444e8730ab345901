// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>
#include <string>

namespace gui {

// The core's UTF-16 texts as Qt's, unchanged.
[[nodiscard]] inline QString toQString(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

} // namespace gui
