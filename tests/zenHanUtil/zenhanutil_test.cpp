// SPDX-License-Identifier: Apache-2.0

#include "zenHanUtil/zenhantables.h"
#include "zenHanUtil/zenhanutil.h"

#include <gtest/gtest.h>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zenHanUtil;

// conversionName gives UTF-8 as char8_t; copying the units into std::string makes it streamable
// into gtest messages.
std::string nameOf(Conversion c) {
    const std::u8string_view name = conversionName(c);
    return {name.begin(), name.end()};
}

struct Case {
    Conversion conversion;
    const char16_t* text;
    const char16_t* expected;
};

TEST(TableConversions, Cases) {
    // Each table conversion leaves characters outside its own table alone: ZenNumToHan turns
    // "１２３ＡＢＣ" into "123ＡＢＣ", and HanKanaToZen keeps the lone sound marks and ｡､･.
    const Case cases[] = {
        // Two-unit forms are replaced before the single letters they start with.
        {Conversion::HanKanaToZen, u"ｶﾞｷﾞｸﾞ", u"ガギグ"},
        {Conversion::HanKanaToZen, u"ﾊﾟﾝ", u"パン"},
        {Conversion::HanKanaToZen, u"ｳﾞ", u"ヴ"},
        {Conversion::HanKanaToZen, u"ｶﾞｶﾟ", u"ガカ\uFF9F"}, // no カ with a semi-voiced mark
        {Conversion::HanKanaToZen, u"\uFF9E\uFF9F｡､･", u"\uFF9E\uFF9F｡､･"}, // not in the table
        {Conversion::HanKanaToZen, u"｢ｱｲ｣ ABC", u"「アイ」 ABC"},
        {Conversion::ZenKanaToHan, u"ガ", u"ｶﾞ"},
        {Conversion::ZenKanaToHan, u"ヴ", u"ｳﾞ"},
        {Conversion::ZenKanaToHan, u"「ア」", u"｢ｱ｣"},
        {Conversion::ZenKanaToHan, u"ひらがな漢字ヰヱヵヶ・", u"ひらがな漢字ヰヱヵヶ・"},
        {Conversion::ZenKanaToHan, u"コーヒー", u"ｺｰﾋｰ"},
        {Conversion::HanNumToZen, u"-1,234.5+6", u"-１,２３４.５+６"},
        {Conversion::ZenNumToHan, u"１２３ＡＢＣ", u"123ＡＢＣ"},
        {Conversion::HanAlphaToZen, u"Az1", u"Ａｚ1"},
        {Conversion::ZenAlphaToHan, u"ＡｚＡ１", u"AzA１"},
        {Conversion::HanSymToZen, u" \"'`\\", u"\u3000\u201D\u2019\u2018\uFFE5"},
        {Conversion::HanSymToZen, u"a!b~c", u"a\uFF01b\uFF5Ec"},
        {Conversion::ZenSymToHan, u"\u3000\u201D\u2019\u2018\uFFE5", u" \"'`\\"},
        {Conversion::ZenSymToHan, u"\uFF02\uFF07\uFF3C\uFF40\u201C",
         u"\uFF02\uFF07\uFF3C\uFF40\u201C"},
        {Conversion::ZenSymToHan, u"（ａ）", u"(ａ)"},
    };
    // Each case starts from a fresh copy, so one row's result never feeds the next.
    for (const Case& c : cases) {
        std::u16string text = c.text;
        convert(c.conversion, text);
        EXPECT_EQ(text, c.expected)
            << nameOf(c.conversion) << " on " << testing::PrintToString(std::u16string(c.text));
    }
}

// Entries joined with no separator, so each conversion must find every entry inside running text
// next to its neighbours.
std::u16string join(std::span<const std::u16string_view> entries) {
    std::u16string out;
    for (std::u16string_view e : entries) {
        out += e;
    }
    return out;
}

// Every entry of a table, side by side in one text, turns into its partner in both directions.
TEST(TableConversions, WholeTablesBothWays) {
    struct Pair {
        std::span<const std::u16string_view> zen;
        std::span<const std::u16string_view> han;
        Conversion toHan;
        Conversion toZen;
    };
    const Pair pairs[] = {
        {ZenKana, HanKana, Conversion::ZenKanaToHan, Conversion::HanKanaToZen},
        {ZenNum, HanNum, Conversion::ZenNumToHan, Conversion::HanNumToZen},
        {ZenAlpha, HanAlpha, Conversion::ZenAlphaToHan, Conversion::HanAlphaToZen},
        {ZenSym, HanSym, Conversion::ZenSymToHan, Conversion::HanSymToZen},
    };
    // Round trip over joined tables: with two-unit han kana like ｶﾞ next to single letters like ｶ,
    // HanKanaToZen restores the zen side only because two-unit forms are replaced before the
    // letters they start with.
    for (const Pair& p : pairs) {
        std::u16string text = join(p.zen);
        convert(p.toHan, text);
        EXPECT_EQ(text, join(p.han)) << nameOf(p.toHan);
        convert(p.toZen, text);
        EXPECT_EQ(text, join(p.zen)) << nameOf(p.toZen);
    }
}

// Every conversion, the whole-text ones included, maps an empty string to an empty one.
TEST(Conversions, EmptyStaysEmpty) {
    for (Conversion c : AllConversions) {
        std::u16string text;
        convert(c, text);
        EXPECT_EQ(text, u"") << nameOf(c);
    }
}

// The pump runs once per table entry, also for entries that do not occur and on empty text;
// the whole-text conversions never run it.
TEST(Conversions, PumpRunsOncePerTableEntry) {
    // Table conversions call the pump once per entry, 84, 10, 52 and 33 as the table sizes,
    // whether the text is empty or has matches; ZenToHan and HanToZen never call it.
    const std::pair<Conversion, std::size_t> expected[] = {
        {Conversion::ZenToHan, 0},       {Conversion::HanToZen, 0},
        {Conversion::HanKanaToZen, 84},  {Conversion::HanNumToZen, 10},
        {Conversion::HanAlphaToZen, 52}, {Conversion::HanSymToZen, 33},
        {Conversion::ZenKanaToHan, 84},  {Conversion::ZenNumToHan, 10},
        {Conversion::ZenAlphaToHan, 52}, {Conversion::ZenSymToHan, 33},
    };
    for (const auto& [conversion, count] : expected) {
        for (const char16_t* source : {u"", u"ｶﾞ１Ａ!"}) {
            std::u16string text = source;
            std::size_t calls = 0;
            // The pump is passed as a third argument here; the other tests call convert without
            // one.
            convert(conversion, text, [&calls] { ++calls; });
            EXPECT_EQ(calls, count) << nameOf(conversion);
        }
    }
}

// The pump sees each entry's replacement already written: the desktop repaints between them.
TEST(Conversions, PumpSeesTheTextAfterEachEntry) {
    // The pump runs after each entry: ｳﾞ is entry 0 and ｶﾞ entry 1, so the second call already
    // sees ガ, while ｱ and ｶ change only at entries 37 and 42; the calls after 42 see the final
    // text.
    std::u16string text = u"ｱｶﾞｶ";
    std::vector<std::u16string> seen;
    HanKanaToZen(text, [&] { seen.push_back(text); });
    ASSERT_EQ(seen.size(), 84U);
    EXPECT_EQ(seen[0], u"ｱｶﾞｶ");    // after ｳﾞ
    EXPECT_EQ(seen[1], u"ｱガｶ");    // after ｶﾞ
    EXPECT_EQ(seen[37], u"アガｶ");  // after ｱ
    EXPECT_EQ(seen[42], u"アガカ"); // after ｶ
    EXPECT_EQ(seen.back(), u"アガカ");
}

// Names round-trip for every conversion, and lookup is exact: an empty name, another case or a
// trailing space gives nullopt.
TEST(Conversions, ByName) {
    for (Conversion c : AllConversions) {
        EXPECT_EQ(conversionByName(conversionName(c)), c) << nameOf(c);
    }
    EXPECT_EQ(conversionByName(u8"ZenKanaToHan"), Conversion::ZenKanaToHan);
    for (std::u8string_view bad : {u8"", u8"zenkanatohan", u8"ZenKanaToHan ", u8"N16"}) {
        EXPECT_EQ(conversionByName(bad), std::nullopt);
    }
}

} // namespace
