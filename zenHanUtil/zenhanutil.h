// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The ten full-width/half-width conversions. Each takes one text, in and out, and replaces it
// with its converted form.
//
// ZenToHan and HanToZen map the whole text at once through the platform's width mapping
// (see widthmap.h). The eight table conversions apply every entry of their table pair
// (zenhantables.h) to the whole text in table order, each entry as one ReplaceAll, and after
// each entry call `pump` so that the caller can let pending window events run. The pump is
// called for every entry, also when the entry does not occur; an empty pump is not called.
namespace zenHanUtil {

// Lets the desktop process pending events; called between two table entries.
using EventPump = std::function<void()>;

void ZenToHan(std::u16string& text);
void HanToZen(std::u16string& text);

void HanKanaToZen(std::u16string& text, const EventPump& pump = {});
void HanNumToZen(std::u16string& text, const EventPump& pump = {});
void HanAlphaToZen(std::u16string& text, const EventPump& pump = {});
void HanSymToZen(std::u16string& text, const EventPump& pump = {});
void ZenKanaToHan(std::u16string& text, const EventPump& pump = {});
void ZenNumToHan(std::u16string& text, const EventPump& pump = {});
void ZenAlphaToHan(std::u16string& text, const EventPump& pump = {});
void ZenSymToHan(std::u16string& text, const EventPump& pump = {});

// The ten conversions by name, in the order of the menu.
enum class Conversion {
    ZenToHan,
    HanToZen,
    HanKanaToZen,
    HanNumToZen,
    HanAlphaToZen,
    HanSymToZen,
    ZenKanaToHan,
    ZenNumToHan,
    ZenAlphaToHan,
    ZenSymToHan,
};

inline constexpr std::array<Conversion, 10> AllConversions{
    Conversion::ZenToHan,     Conversion::HanToZen,      Conversion::HanKanaToZen,
    Conversion::HanNumToZen,  Conversion::HanAlphaToZen, Conversion::HanSymToZen,
    Conversion::ZenKanaToHan, Conversion::ZenNumToHan,   Conversion::ZenAlphaToHan,
    Conversion::ZenSymToHan,
};

// The function's name, e.g. u8"ZenKanaToHan".
[[nodiscard]] std::u8string_view conversionName(Conversion conversion);
// The conversion whose name is exactly `name` (case-sensitive); nullopt for any other name.
[[nodiscard]] std::optional<Conversion> conversionByName(std::u8string_view name);

// Applies `conversion` to `text`; `pump` is passed to the table conversions only.
void convert(Conversion conversion, std::u16string& text, const EventPump& pump = {});

} // namespace zenHanUtil
