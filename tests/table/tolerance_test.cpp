// SPDX-License-Identifier: Apache-2.0

#include "support/localescope.h"
#include "table/tolerance.h"
#include "tolerance_cases.h"

#include <gtest/gtest.h>
#include <string>
#include <unicode/locid.h>

namespace table {
namespace {

using support::LocaleScope;

// Each UTF-16 unit outside printable ASCII becomes '?', so a failing case's text stays readable in
// the test log.
std::string printable(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        out += c >= u' ' && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return out;
}

TEST(ToleranceTest, ReadsTheSameRuleWithTheLocalesSeparator) {
    for (const test::ToleranceCase& c : test::kToleranceCases) {
        // Each case gets a locale with its own decimal separator. The assertion stops the run if
        // UserDecimalSeparator does not report that separator, before the parse is judged.
        LocaleScope scope(c.separator == u',' ? "de_DE" : "en_US");
        ASSERT_EQ(UserDecimalSeparator(), std::u16string(1, c.separator));
        EXPECT_DOUBLE_EQ(ParseTolerance(c.text), c.expected)
            << "\"" << printable(c.text) << "\" with separator " << char(c.separator);
    }
}

TEST(ToleranceTest, JapaneseLocaleUsesTheFullStop) {
    // ja_JP is expected to read the full stop as its separator.
    LocaleScope scope("ja_JP");
    EXPECT_DOUBLE_EQ(ParseTolerance(u"0.3"), 0.3);
}

} // namespace
} // namespace table
