// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <array>
#include <string_view>

// The fixed tables of the eight table-driven width conversions, in four pairs. Entry i of one
// table of a pair corresponds to entry i of the other. Every entry is one UTF-16 code unit,
// except HanKana 0 to 25, which are a half-width letter followed by a half-width sound mark.
// The order is part of the behaviour: the conversions apply the entries one after the other,
// so the two-unit forms of HanKana must stand before the single letters they begin with.
namespace zenHanUtil {

// Katakana and the corner brackets 「」: voiced and semi-voiced letters first (0 to 25), then
// ヲ to ー (26 to 36) and ア to ン (37 to 81), which are U+FF66 to U+FF9D in half width.
// One line per group of entries: 0, 1-15, 16-20, 21-25, 26-36, 37-81 (three lines), 82-83.
// clang-format off
inline constexpr std::array<std::u16string_view, 84> ZenKana{
    u"ヴ",
    u"ガ", u"ギ", u"グ", u"ゲ", u"ゴ", u"ザ", u"ジ", u"ズ", u"ゼ", u"ゾ", u"ダ", u"ヂ", u"ヅ", u"デ", u"ド",
    u"バ", u"ビ", u"ブ", u"ベ", u"ボ",
    u"パ", u"ピ", u"プ", u"ペ", u"ポ",
    u"ヲ", u"ァ", u"ィ", u"ゥ", u"ェ", u"ォ", u"ャ", u"ュ", u"ョ", u"ッ", u"ー",
    u"ア", u"イ", u"ウ", u"エ", u"オ", u"カ", u"キ", u"ク", u"ケ", u"コ", u"サ", u"シ", u"ス", u"セ", u"ソ",
    u"タ", u"チ", u"ツ", u"テ", u"ト", u"ナ", u"ニ", u"ヌ", u"ネ", u"ノ", u"ハ", u"ヒ", u"フ", u"ヘ", u"ホ",
    u"マ", u"ミ", u"ム", u"メ", u"モ", u"ヤ", u"ユ", u"ヨ", u"ラ", u"リ", u"ル", u"レ", u"ロ", u"ワ", u"ン",
    u"「", u"」",
};
inline constexpr std::array<std::u16string_view, 84> HanKana{
    u"ｳﾞ",
    u"ｶﾞ", u"ｷﾞ", u"ｸﾞ", u"ｹﾞ", u"ｺﾞ", u"ｻﾞ", u"ｼﾞ", u"ｽﾞ", u"ｾﾞ", u"ｿﾞ", u"ﾀﾞ", u"ﾁﾞ", u"ﾂﾞ", u"ﾃﾞ", u"ﾄﾞ",
    u"ﾊﾞ", u"ﾋﾞ", u"ﾌﾞ", u"ﾍﾞ", u"ﾎﾞ",
    u"ﾊﾟ", u"ﾋﾟ", u"ﾌﾟ", u"ﾍﾟ", u"ﾎﾟ",
    u"ｦ", u"ｧ", u"ｨ", u"ｩ", u"ｪ", u"ｫ", u"ｬ", u"ｭ", u"ｮ", u"ｯ", u"ｰ",
    u"ｱ", u"ｲ", u"ｳ", u"ｴ", u"ｵ", u"ｶ", u"ｷ", u"ｸ", u"ｹ", u"ｺ", u"ｻ", u"ｼ", u"ｽ", u"ｾ", u"ｿ",
    u"ﾀ", u"ﾁ", u"ﾂ", u"ﾃ", u"ﾄ", u"ﾅ", u"ﾆ", u"ﾇ", u"ﾈ", u"ﾉ", u"ﾊ", u"ﾋ", u"ﾌ", u"ﾍ", u"ﾎ",
    u"ﾏ", u"ﾐ", u"ﾑ", u"ﾒ", u"ﾓ", u"ﾔ", u"ﾕ", u"ﾖ", u"ﾗ", u"ﾘ", u"ﾙ", u"ﾚ", u"ﾛ", u"ﾜ", u"ﾝ",
    u"｢", u"｣",
};
// clang-format on

// Digits ０ to ９ and 0 to 9.
inline constexpr std::array<std::u16string_view, 10> ZenNum{
    u"０", u"１", u"２", u"３", u"４", u"５", u"６", u"７", u"８", u"９",
};
inline constexpr std::array<std::u16string_view, 10> HanNum{
    u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9",
};

// Latin letters, capitals then small letters.
inline constexpr std::array<std::u16string_view, 52> ZenAlpha{
    u"Ａ", u"Ｂ", u"Ｃ", u"Ｄ", u"Ｅ", u"Ｆ", u"Ｇ", u"Ｈ", u"Ｉ", u"Ｊ", u"Ｋ", u"Ｌ", u"Ｍ",
    u"Ｎ", u"Ｏ", u"Ｐ", u"Ｑ", u"Ｒ", u"Ｓ", u"Ｔ", u"Ｕ", u"Ｖ", u"Ｗ", u"Ｘ", u"Ｙ", u"Ｚ",
    u"ａ", u"ｂ", u"ｃ", u"ｄ", u"ｅ", u"ｆ", u"ｇ", u"ｈ", u"ｉ", u"ｊ", u"ｋ", u"ｌ", u"ｍ",
    u"ｎ", u"ｏ", u"ｐ", u"ｑ", u"ｒ", u"ｓ", u"ｔ", u"ｕ", u"ｖ", u"ｗ", u"ｘ", u"ｙ", u"ｚ",
};
inline constexpr std::array<std::u16string_view, 52> HanAlpha{
    u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K", u"L", u"M",
    u"N", u"O", u"P", u"Q", u"R", u"S", u"T", u"U", u"V", u"W", u"X", u"Y", u"Z",
    u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k", u"l", u"m",
    u"n", u"o", u"p", u"q", u"r", u"s", u"t", u"u", u"v", u"w", u"x", u"y", u"z",
};

// Symbols. Not the fullwidth forms throughout: the double and single quotation marks map to
// U+201D, U+2019 and U+2018, the space to the ideographic space U+3000 and the reverse solidus
// to the fullwidth yen sign U+FFE5. U+FF02, U+FF07, U+FF3C and U+FF40 are in no table.
inline constexpr std::array<std::u16string_view, 33> ZenSym{
    u"\uFF01", u"\u201D", u"\uFF03", u"\uFF04", u"\uFF05", u"\uFF06", u"\u2019",
    u"\u3000", u"\uFF08", u"\uFF09", u"\uFF0A", u"\uFF0B", u"\uFF0C", u"\uFF0D",
    u"\uFF0E", u"\uFF0F", u"\uFF1A", u"\uFF1B", u"\uFF1C", u"\uFF1D", u"\uFF1E",
    u"\uFF1F", u"\uFF20", u"\uFF3B", u"\uFF3D", u"\uFF3E", u"\uFF3F", u"\u2018",
    u"\uFF5B", u"\uFF5D", u"\uFF5C", u"\uFF5E", u"\uFFE5",
};
inline constexpr std::array<std::u16string_view, 33> HanSym{
    u"!", u"\"", u"#", u"$", u"%", u"&", u"'", u" ", u"(", u")", u"*",
    u"+", u",",  u"-", u".", u"/", u":", u";", u"<", u"=", u">", u"?",
    u"@", u"[",  u"]", u"^", u"_", u"`", u"{", u"}", u"|", u"~", u"\\",
};

} // namespace zenHanUtil
