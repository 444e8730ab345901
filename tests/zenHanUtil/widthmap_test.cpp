// SPDX-License-Identifier: Apache-2.0

#include "width_cases.h"
#include "zenHanUtil/widthmap.h"
#include "zenHanUtil/zenhanutil.h"

#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

using zenHanUtil::HanToZen;
using zenHanUtil::ZenToHan;

using widthcases::WidthCase;

// What the whole-text conversions do on this platform (ICU's width transliterators) beyond the
// cases every platform shares. Unlike the symbol table they follow Unicode's width pairs: the
// quotation marks U+2018, U+2019 and U+201D stay, ￥ narrows to U+00A5 rather than to the
// reverse solidus, and the reverse solidus and the ASCII quotation marks widen to U+FF3C,
// U+FF02 and U+FF07.
const WidthCase kWidthCases[] = {
    {"half-width voiced katakana join, also ﾜﾞ", u"ｶﾞﾊﾟｳﾞﾜﾞ", u"ｶﾞﾊﾟｳﾞﾜﾞ", u"ガパヴヷ"},
    {"ヷ and ヺ split", u"ヷヺ", u"ﾜﾞｦﾞ", u"ヷヺ"},
    {"lone half-width sound marks become combining marks", u"\uFF9E\uFF9F", u"\uFF9E\uFF9F",
     u"\u3099\u309A"},
    {"spacing sound marks stay", u"\u309B\u309C", u"\u309B\u309C", u"\u309B\u309C"},
    {"fullwidth yen sign", u"\uFFE5", u"\u00A5", u"\uFFE5"},
    {"yen sign", u"\u00A5", u"\u00A5", u"\uFFE5"},
    {"reverse solidus", u"\\", u"\\", u"\uFF3C"},
    {"fullwidth reverse solidus", u"\uFF3C", u"\\", u"\uFF3C"},
    {"quotation mark", u"\"", u"\"", u"\uFF02"},
    {"fullwidth quotation mark", u"\uFF02", u"\"", u"\uFF02"},
    {"apostrophe", u"'", u"'", u"\uFF07"},
    {"grave accent", u"`", u"`", u"\uFF40"},
    {"curly quotation marks stay", u"\u2018\u2019\u201C\u201D", u"\u2018\u2019\u201C\u201D",
     u"\u2018\u2019\u201C\u201D"},
    {"wave dash stays", u"\u301C", u"\u301C", u"\u301C"},
    {"outside the BMP", u"\U00020B9F", u"\U00020B9F", u"\U00020B9F"},
};

TEST(WidthMap, WhatItDoes) {
    std::vector<WidthCase> cases(std::begin(widthcases::kCommon), std::end(widthcases::kCommon));
    cases.insert(cases.end(), std::begin(kWidthCases), std::end(kWidthCases));
    for (const WidthCase& c : cases) {
        std::u16string half = c.text;
        ZenToHan(half);
        EXPECT_EQ(half, c.half) << "ZenToHan: " << c.what;
        std::u16string full = c.text;
        HanToZen(full);
        EXPECT_EQ(full, c.full) << "HanToZen: " << c.what;
    }
}

TEST(WidthMap, WholeTextOfMixedCharacters) {
    std::u16string text = u"東京都ﾁﾖﾀﾞ区１－２ ABC";
    zenHanUtil::mapWidth(text, zenHanUtil::Width::Full);
    EXPECT_EQ(text, u"東京都チヨダ区１－２\u3000ＡＢＣ");
    zenHanUtil::mapWidth(text, zenHanUtil::Width::Half);
    EXPECT_EQ(text, u"東京都ﾁﾖﾀﾞ区1-2 ABC");
}

} // namespace
