// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>

namespace drawing {

// Records that belong to the entity before them rather than standing on their own.
[[nodiscard]] inline bool isFollowerRecord(std::string_view type) {
    return type == "VERTEX" || type == "SEQEND" || type == "ATTRIB";
}

// Up to 40 bytes of a file's text as an error message quotes them: anything but printable
// ASCII shows as '?'.
[[nodiscard]] inline std::string printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 40)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u < 0x7F) ? c : '?';
    }
    return out;
}

} // namespace drawing
