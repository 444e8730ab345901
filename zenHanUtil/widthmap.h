// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

namespace zenHanUtil {

enum class Width { Half, Full };

// Maps the whole text to half or full width with the platform's width mapping and replaces it
// with the result, which may be longer or shorter than the source (ガ takes two code units in
// half width). An empty text stays empty. Which characters change is the platform's choice; the
// conversion tables take no part in it.
//
// One implementation is compiled per platform: widthmap_win.cpp asks LCMapStringW under the
// system locale, widthmap_icu.cpp uses ICU's width transliterators elsewhere. Throws
// std::runtime_error if the platform mapping is unavailable.
void mapWidth(std::u16string& text, Width target);

} // namespace zenHanUtil
