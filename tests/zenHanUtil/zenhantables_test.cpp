// SPDX-License-Identifier: Apache-2.0

#include "zenHanUtil/zenhantables.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace {

using namespace zenHanUtil;

// One zen table and its han partner as spans, entry i pairing with entry i, so every loop checks
// the four pairs alike.
struct TablePair {
    const char* name;
    std::span<const std::u16string_view> zen;
    std::span<const std::u16string_view> han;
};

const TablePair kPairs[] = {
    {"Kana", ZenKana, HanKana},
    {"Num", ZenNum, HanNum},
    {"Alpha", ZenAlpha, HanAlpha},
    {"Sym", ZenSym, HanSym},
};

// NFKC form through ICU, an independent reference for the pairs; the status is checked with
// EXPECT, so a failure marks the test and the comparison still runs.
std::u16string nfkc(std::u16string_view s) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCInstance(status);
    EXPECT_TRUE(U_SUCCESS(status));
    const icu::UnicodeString out =
        normalizer->normalize(icu::UnicodeString(s.data(), static_cast<int32_t>(s.size())), status);
    EXPECT_TRUE(U_SUCCESS(status));
    return {out.getBuffer(), static_cast<std::size_t>(out.length())};
}

// The four full-width symbols whose partner is not their NFKC form; the compatibility test skips
// and counts exactly these.
bool isSymbolOutsideCompatibility(std::u16string_view zen) {
    // The symbol table pairs these by appearance, not by Unicode compatibility.
    return zen == u"\u201D" || zen == u"\u2019" || zen == u"\u2018" || zen == u"\uFFE5";
}

// No entry occurs twice on either side, so no text has two partners in one direction.
TEST(ZenHanTables, SizesAndDistinctEntries) {
    EXPECT_EQ(ZenKana.size(), 84U);
    EXPECT_EQ(ZenNum.size(), 10U);
    EXPECT_EQ(ZenAlpha.size(), 52U);
    EXPECT_EQ(ZenSym.size(), 33U);
    for (const TablePair& pair : kPairs) {
        SCOPED_TRACE(pair.name);
        ASSERT_EQ(pair.zen.size(), pair.han.size());
        EXPECT_EQ(std::set(pair.zen.begin(), pair.zen.end()).size(), pair.zen.size());
        EXPECT_EQ(std::set(pair.han.begin(), pair.han.end()).size(), pair.han.size());
    }
}

// Unicode's compatibility mapping is an independent source for almost every pair: a
// half-width letter, a voiced pair like ｶﾞ, a full-width digit all fold to the same NFKC form
// as their partner.
TEST(ZenHanTables, PairsAgreeWithUnicodeCompatibilityMapping) {
    // Counted so that a fifth exception, or one of the four leaving the tables, breaks the final
    // check of 4.
    int exceptions = 0;
    for (const TablePair& pair : kPairs) {
        for (std::size_t i = 0; i < pair.zen.size(); ++i) {
            SCOPED_TRACE(std::string(pair.name) + " entry " + std::to_string(i));
            if (isSymbolOutsideCompatibility(pair.zen[i])) {
                ++exceptions;
                continue;
            }
            EXPECT_EQ(nfkc(pair.zen[i]), nfkc(pair.han[i]));
        }
    }
    EXPECT_EQ(exceptions, 4);
}

// Layout the conversions rely on: entries 0-20 are a letter plus U+FF9E, 21-25 a letter plus
// U+FF9F, 26-81 one unit in code point order from U+FF66, so i = 30 must be U+FF6A, and 82-83 are
// the corner brackets.
TEST(ZenHanTables, KanaShapesAndOrder) {
    for (std::size_t i = 0; i < ZenKana.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ZenKana[i].size(), 1U);
        if (i <= 20) {
            ASSERT_EQ(HanKana[i].size(), 2U);
            EXPECT_EQ(HanKana[i][1], u'\uFF9E');
        } else if (i <= 25) {
            ASSERT_EQ(HanKana[i].size(), 2U);
            EXPECT_EQ(HanKana[i][1], u'\uFF9F');
        } else if (i <= 81) {
            ASSERT_EQ(HanKana[i].size(), 1U);
            EXPECT_EQ(HanKana[i][0], char16_t(0xFF66 + (i - 26))); // code point order
        }
    }
    EXPECT_EQ(HanKana[82], u"\uFF62");
    EXPECT_EQ(HanKana[83], u"\uFF63");
    EXPECT_EQ(ZenKana[82], u"\u300C");
    EXPECT_EQ(ZenKana[83], u"\u300D");
}

TEST(ZenHanTables, SymbolsOutsideTheFullwidthBlock) {
    struct Entry {
        std::size_t index;
        char16_t zen;
        char16_t han;
    };
    // Five pairs at fixed indexes whose full-width side lies outside the fullwidth block; the next
    // loop checks that the fullwidth quotation mark, apostrophe, reverse solidus and grave accent
    // are in no zen entry.
    for (const Entry& e :
         {Entry{1, u'\u201D', u'"'}, Entry{6, u'\u2019', u'\''}, Entry{7, u'\u3000', u' '},
          Entry{27, u'\u2018', u'`'}, Entry{32, u'\uFFE5', u'\\'}}) {
        EXPECT_EQ(ZenSym[e.index], std::u16string(1, e.zen)) << e.index;
        EXPECT_EQ(HanSym[e.index], std::u16string(1, e.han)) << e.index;
    }
    for (char16_t absent : {u'\uFF02', u'\uFF07', u'\uFF3C', u'\uFF40'}) {
        EXPECT_EQ(std::count(ZenSym.begin(), ZenSym.end(), std::u16string(1, absent)), 0)
            << std::hex << int(absent);
    }
}

} // namespace
