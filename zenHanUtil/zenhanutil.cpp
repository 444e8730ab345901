// SPDX-License-Identifier: Apache-2.0

#include "zenHanUtil/zenhanutil.h"

#include "zenHanUtil/replaceall.h"
#include "zenHanUtil/widthmap.h"
#include "zenHanUtil/zenhantables.h"

#include <cstddef>

namespace zenHanUtil {

namespace {

// Both arrays share the template's N, so a table pair of unequal length does not compile. The pump
// runs N times per call, for example 84 times for the kana tables.
template <std::size_t N>
void applyTable(std::u16string& text, const std::array<std::u16string_view, N>& from,
                const std::array<std::u16string_view, N>& to, const EventPump& pump) {
    // Entry by entry over the whole text, never one pass with a combined lookup: HanKanaToZen
    // relies on the two-unit entries being replaced before the single letters they start with.
    for (std::size_t i = 0; i < N; ++i) {
        // Each entry works on the text as the entries before it left it.
        ReplaceAll(text, from[i], to[i]);
        // An empty std::function tests false, so the default {} argument skips the call.
        if (pump) {
            pump();
        }
    }
}

} // namespace

void ZenToHan(std::u16string& text) {
    // Converts whatever the platform maps to half width, not only the characters in the tables,
    // and takes no pump.
    mapWidth(text, Width::Half);
}
void HanToZen(std::u16string& text) {
    mapWidth(text, Width::Full);
}

void HanKanaToZen(std::u16string& text, const EventPump& pump) {
    // Entries 0 to 25 are two units long. ｶﾞ becomes ガ at entry 1, whereas replacing ｶ first at
    // entry 42 would give カ followed by a lone ﾞ.
    applyTable(text, HanKana, ZenKana, pump);
}
void HanNumToZen(std::u16string& text, const EventPump& pump) {
    applyTable(text, HanNum, ZenNum, pump);
}
void HanAlphaToZen(std::u16string& text, const EventPump& pump) {
    applyTable(text, HanAlpha, ZenAlpha, pump);
}
void HanSymToZen(std::u16string& text, const EventPump& pump) {
    applyTable(text, HanSym, ZenSym, pump);
}
void ZenKanaToHan(std::u16string& text, const EventPump& pump) {
    // The result may grow: ガ at entry 1 becomes the two units ｶﾞ.
    applyTable(text, ZenKana, HanKana, pump);
}
void ZenNumToHan(std::u16string& text, const EventPump& pump) {
    applyTable(text, ZenNum, HanNum, pump);
}
void ZenAlphaToHan(std::u16string& text, const EventPump& pump) {
    applyTable(text, ZenAlpha, HanAlpha, pump);
}
void ZenSymToHan(std::u16string& text, const EventPump& pump) {
    applyTable(text, ZenSym, HanSym, pump);
}

std::u8string_view conversionName(Conversion conversion) {
    switch (conversion) {
    case Conversion::ZenToHan:
        return u8"ZenToHan";
    case Conversion::HanToZen:
        return u8"HanToZen";
    case Conversion::HanKanaToZen:
        return u8"HanKanaToZen";
    case Conversion::HanNumToZen:
        return u8"HanNumToZen";
    case Conversion::HanAlphaToZen:
        return u8"HanAlphaToZen";
    case Conversion::HanSymToZen:
        return u8"HanSymToZen";
    case Conversion::ZenKanaToHan:
        return u8"ZenKanaToHan";
    case Conversion::ZenNumToHan:
        return u8"ZenNumToHan";
    case Conversion::ZenAlphaToHan:
        return u8"ZenAlphaToHan";
    case Conversion::ZenSymToHan:
        return u8"ZenSymToHan";
    }
    // Reached only for a value outside the enumerators, for example one cast from an int. The
    // empty view then equals no conversion's name.
    return {};
}

std::optional<Conversion> conversionByName(std::u8string_view name) {
    // A linear search over the ten names with exact comparison, so u8"zentohan" or an empty name
    // yields nullopt.
    for (Conversion c : AllConversions) {
        if (conversionName(c) == name) {
            return c;
        }
    }
    return std::nullopt;
}

void convert(Conversion conversion, std::u16string& text, const EventPump& pump) {
    // Exceptions from mapWidth pass through. A value outside the enumerators falls out of the
    // switch and leaves `text` unchanged.
    switch (conversion) {
    case Conversion::ZenToHan:
        return ZenToHan(text);
    case Conversion::HanToZen:
        return HanToZen(text);
    case Conversion::HanKanaToZen:
        return HanKanaToZen(text, pump);
    case Conversion::HanNumToZen:
        return HanNumToZen(text, pump);
    case Conversion::HanAlphaToZen:
        return HanAlphaToZen(text, pump);
    case Conversion::HanSymToZen:
        return HanSymToZen(text, pump);
    case Conversion::ZenKanaToHan:
        return ZenKanaToHan(text, pump);
    case Conversion::ZenNumToHan:
        return ZenNumToHan(text, pump);
    case Conversion::ZenAlphaToHan:
        return ZenAlphaToHan(text, pump);
    case Conversion::ZenSymToHan:
        return ZenSymToHan(text, pump);
    }
}

} // namespace zenHanUtil
