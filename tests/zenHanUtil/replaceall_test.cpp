// SPDX-License-Identifier: Apache-2.0

#include "zenHanUtil/replaceall.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zenHanUtil::ReplaceAll;

struct Case {
    const char16_t* text;
    const char16_t* search;
    const char16_t* replacement;
    const char16_t* expected;
};

TEST(ReplaceAll, Cases) {
    const Case cases[] = {
        {u"abcabc", u"bc", u"X", u"aXaX"},
        {u"aabb", u"ab", u"", u"ab"},     // the output of a replacement is not scanned again
        {u"aA", u"A", u"x", u"ax"},       // case-sensitive
        {u"aaa", u"aa", u"b", u"ba"},     // non-overlapping, leftmost first
        {u"aaaa", u"aa", u"a", u"aa"},    // shrinking replacement is not rescanned
        {u"aa", u"a", u"aa", u"aaaa"},    // replacement containing the search string
        {u"xyz", u"q", u"Q", u"xyz"},     // no occurrence
        {u"abc", u"", u"X", u"abc"},      // empty search string
        {u"", u"a", u"X", u""},           // empty text
        {u"abc", u"abc", u"", u""},       // whole text removed
        {u"ｶﾞｶﾞ", u"ｶﾞ", u"ガ", u"ガガ"}, // two units to one
        {u"ガカ", u"ガ", u"ｶﾞ", u"ｶﾞカ"}, // one unit to two
        {u"\U0001F600x\U0001F600", u"\U0001F600", u"y",
         u"yxy"}, // surrogate pairs compared as units
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        ReplaceAll(text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected)
            << "text " << testing::PrintToString(std::u16string(c.text)) << " search "
            << testing::PrintToString(std::u16string(c.search));
    }
}

// The scan written the obvious way: walk the text, copy or replace, never look back.
std::u16string referenceReplaceAll(const std::u16string& text, const std::u16string& search,
                                   const std::u16string& replacement) {
    if (search.empty()) {
        return text;
    }
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, search.size(), search) == 0) {
            out += replacement;
            i += search.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::vector<std::u16string> allStrings(std::size_t maxLength) {
    std::vector<std::u16string> result{u""};
    for (std::size_t begin = 0, len = 1; len <= maxLength; ++len) {
        const std::size_t end = result.size();
        for (std::size_t i = begin; i < end; ++i) {
            result.push_back(result[i] + u'a');
            result.push_back(result[i] + u'b');
        }
        begin = end;
    }
    return result;
}

// The in-place path (equal lengths) and the copying path must both agree with the plain scan.
TEST(ReplaceAll, AgreesWithPlainScanOnAllShortTexts) {
    const std::vector<std::u16string> texts = allStrings(7);
    const std::vector<std::u16string> patterns = allStrings(3);
    for (const std::u16string& search : patterns) {
        for (const std::u16string& replacement : {std::u16string(), std::u16string(u"b"),
                                                  std::u16string(u"ba"), std::u16string(u"xyz")}) {
            for (const std::u16string& source : texts) {
                std::u16string text = source;
                ReplaceAll(text, search, replacement);
                ASSERT_EQ(text, referenceReplaceAll(source, search, replacement))
                    << testing::PrintToString(source) << " " << testing::PrintToString(search)
                    << " -> " << testing::PrintToString(replacement);
            }
        }
    }
}

TEST(ReplaceAll, LeavesTheBufferAloneWhenNothingOccursOrLengthsMatch) {
    std::u16string text(1000, u'a');
    text += u"ｶﾞ";
    const char16_t* const buffer = text.data();

    ReplaceAll(text, u"b", u"cc");
    ReplaceAll(text, u"ﾞｶ", u"");
    EXPECT_EQ(text.data(), buffer);

    ReplaceAll(text, u"a", u"b");
    EXPECT_EQ(text.data(), buffer);
    EXPECT_EQ(text, std::u16string(1000, u'b') + u"ｶﾞ");
}

} // namespace
