// SPDX-License-Identifier: Apache-2.0

// The platform width mapping on Windows: LCMapStringW under the system locale.

#include "zenHanUtil/widthmap.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <windows.h>

namespace zenHanUtil {

void mapWidth(std::u16string& text, Width target) {
    if (text.empty()) {
        return;
    }
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("text too long for the width mapping");
    }
    const DWORD flags = target == Width::Half ? LCMAP_HALFWIDTH : LCMAP_FULLWIDTH;
    const auto* source = reinterpret_cast<const wchar_t*>(text.data());
    const int sourceLength = static_cast<int>(text.size());
    // First the mapped length, then the mapping itself: the result may be longer (ガ takes two
    // units in half width) or shorter than the source.
    const int needed = LCMapStringW(LOCALE_SYSTEM_DEFAULT, flags, source, sourceLength, nullptr, 0);
    if (needed <= 0) {
        throw std::runtime_error("LCMapStringW failed to measure the width mapping (error " +
                                 std::to_string(GetLastError()) + ")");
    }
    std::u16string mapped(static_cast<std::size_t>(needed), u'\0');
    const int written = LCMapStringW(LOCALE_SYSTEM_DEFAULT, flags, source, sourceLength,
                                     reinterpret_cast<wchar_t*>(mapped.data()), needed);
    if (written <= 0) {
        throw std::runtime_error("LCMapStringW failed to map the width (error " +
                                 std::to_string(GetLastError()) + ")");
    }
    mapped.resize(static_cast<std::size_t>(written));
    text = std::move(mapped);
}

} // namespace zenHanUtil
