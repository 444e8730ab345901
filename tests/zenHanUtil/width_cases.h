// SPDX-License-Identifier: Apache-2.0

#pragma once

// What the whole-text width conversions (ZenToHan, HanToZen) do on every platform: ICU's width
// transliterators and Windows' LCMapStringW (also under Wine) agree on these. Each platform's
// test adds the cases where they differ.

namespace widthcases {

struct WidthCase {
    const char* what;
    const char16_t* text;
    const char16_t* half; // ZenToHan
    const char16_t* full; // HanToZen
};

inline constexpr WidthCase kCommon[] = {
    {"voiced katakana take two units in half width", u"ガパヴ", u"ｶﾞﾊﾟｳﾞ", u"ガパヴ"},
    {"half-width voiced katakana join", u"ｶﾞﾊﾟｳﾞ", u"ｶﾞﾊﾟｳﾞ", u"ガパヴ"},
    {"brackets, middle dot, long vowel", u"「ア・ー」", u"｢ｱ･ｰ｣", u"「ア・ー」"},
    {"ideographic punctuation", u"。、", u"｡､", u"。、"},
    {"hiragana, kanji and kana without half forms stay", u"ひら漢ヰヱヵヶ", u"ひら漢ヰヱヵヶ",
     u"ひら漢ヰヱヵヶ"},
    {"ideographic space", u"\u3000", u" ", u"\u3000"},
    {"space", u" ", u" ", u"\u3000"},
    {"letters, digits, signs", u"Ａｚ１-~", u"Az1-~", u"Ａｚ１－～"},
    {"mixed", u"東京都ﾁﾖﾀﾞ区１－２ ABC", u"東京都ﾁﾖﾀﾞ区1-2 ABC",
     u"東京都チヨダ区１－２\u3000ＡＢＣ"},
    {"empty", u"", u"", u""},
};

} // namespace widthcases
