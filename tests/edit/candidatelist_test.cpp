// SPDX-License-Identifier: Apache-2.0

#include "edit/candidatelist.h"
#include "support/localescope.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unicode/locid.h>
#include <vector>

namespace edit {
namespace {

using Texts = std::vector<std::u16string>;

// Writes the texts down column 2 from row 1 on, leaving row 0 as the header. fixedRows decides how
// many rows count as frozen.
grid::StringGrid columnOf(const Texts& texts, int fixedRows = 1) {
    grid::StringGrid g;
    g.SetRowCount(static_cast<int>(texts.size()) + 1);
    g.SetFixedRows(fixedRows);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        g.SetCells(2, static_cast<int>(i) + 1, texts[i]);
    }
    return g;
}

TEST(CollectCandidatesTest, DistinctNonBlankTextsAsStored) {
    const grid::StringGrid g =
        columnOf({u"A", u" A", u"", u"  \t", u"abc", u"ABC", u"A", u"\u3000", u"abc", u" A"});
    // Texts are compared exactly, so " A" and "A", and "abc" and "ABC", stay apart, and they come
    // out in order of first appearance. Blank means every code unit is at most U+0020, so U+3000
    // is kept. Column 1 holds nothing and gives an empty list.
    EXPECT_EQ(CollectCandidates(g, 2), (Texts{u"A", u" A", u"abc", u"ABC", u"\u3000"}));
    EXPECT_EQ(CollectCandidates(g, 1), Texts{});
}

TEST(CollectCandidatesTest, FrozenRowsAreNotCandidates) {
    // With two fixed rows, row 1 ("head") is frozen along with row 0, so only x and y count.
    const grid::StringGrid g = columnOf({u"head", u"x", u"y"}, 2);
    EXPECT_EQ(CollectCandidates(g, 2), (Texts{u"x", u"y"}));
}

// The set-based scan against the literal one: compare with every entry so far.
TEST(CollectCandidatesTest, AgreesWithComparingEveryEntry) {
    // A fixed seed gives the same 500 texts on every run, so a failure can be reproduced.
    std::mt19937 rng(3);
    const Texts pool{u"a", u"A", u" a", u"a ", u"", u" ", u"b", u"\u3000", u"ｂ"};
    Texts texts;
    for (int i = 0; i < 500; ++i) {
        texts.push_back(pool[rng() % pool.size()]);
    }
    Texts literal;
    for (const auto& t : texts) {
        // Uses the same blank rule as the function under test: every code unit ≤ U+0020.
        const bool blank = std::all_of(t.begin(), t.end(), [](char16_t c) { return c <= 0x20; });
        if (!blank && std::find(literal.begin(), literal.end(), t) == literal.end()) {
            literal.push_back(t);
        }
    }
    EXPECT_EQ(CollectCandidates(columnOf(texts), 2), literal);
}

using support::LocaleScope;

TEST(SortCandidatesTest, IgnoresCaseOnlyAndIsDeterministic) {
    // The same expectations have to hold whatever locale is set for the pass.
    for (const char* locale : {"en_US_POSIX", "ja_JP", "en_US"}) {
        LocaleScope scope(locale);
        Texts texts{u"b", u"ABC", u"B", u"a", u"abc", u"Ab"};
        SortCandidates(texts);
        // Case-insensitive order: a < ab < abc < b, whatever the code points say.
        ASSERT_EQ(texts.size(), 6u);
        EXPECT_EQ(texts[0], u"a") << locale;
        EXPECT_EQ(texts[1], u"Ab") << locale;
        // "abc" and "ABC" differ only in case, so either order is accepted here. The shuffled run
        // below then requires the tie to be broken the same way every time.
        EXPECT_TRUE((texts[2] == u"abc" && texts[3] == u"ABC") ||
                    (texts[2] == u"ABC" && texts[3] == u"abc"))
            << locale;
        // Same input set in any order: the same output.
        Texts shuffled{u"Ab", u"abc", u"a", u"B", u"ABC", u"b"};
        SortCandidates(shuffled);
        EXPECT_EQ(shuffled, texts) << locale;
    }
}

TEST(SortCandidatesTest, WidthAndKanaStillOrderDeterministically) {
    LocaleScope scope("ja_JP");
    // The same six texts in reverse order: the sort must not depend on input order, even when
    // widths and kana differ.
    Texts a{u"ｱ", u"ア", u"あ", u"Ａ", u"A", u"a"};
    Texts b{u"a", u"A", u"Ａ", u"あ", u"ア", u"ｱ"};
    SortCandidates(a);
    SortCandidates(b);
    EXPECT_EQ(a, b);
    // The Latin letters sort before the kana.
    EXPECT_TRUE(a[0] == u"a" || a[0] == u"A" || a[0] == u"Ａ");
}

} // namespace
} // namespace edit
