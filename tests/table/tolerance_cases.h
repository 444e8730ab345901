// SPDX-License-Identifier: Apache-2.0

#pragma once

// The cases that pin how the tolerance box is read. The same table runs in the Linux build
// (the separator set through ICU's default locale) and in the Windows build (through the
// regional settings), so that both read every text alike.

#include <string_view>

namespace table::test {

struct ToleranceCase {
    char16_t separator; // the user's decimal separator
    std::u16string_view text;
    double expected; // 0.1 where the text is no number
};

inline constexpr ToleranceCase kToleranceCases[] = {
    // plain numbers
    {u'.', u"0.1", 0.1},
    {u'.', u"0.25", 0.25},
    {u'.', u"2", 2.0},
    {u'.', u"007", 7.0},
    {u'.', u"-1.5", -1.5},
    {u'.', u"+0.2", 0.2},
    {u'.', u"0", 0.0},
    {u'.', u".5", 0.5},
    {u'.', u"5.", 5.0},
    // blanks around the number are ignored, blanks inside are not
    {u'.', u" 0.5", 0.5},
    {u'.', u"0.5 ", 0.5},
    {u'.', u"\t 0.5  ", 0.5},
    {u'.', u"- 1", 0.1},
    {u'.', u"0. 5", 0.1},
    {u'.', u"\u30000.5", 0.1}, // an ideographic space is no blank
    // no number
    {u'.', u"", 0.1},
    {u'.', u"   ", 0.1},
    {u'.', u"abc", 0.1},
    {u'.', u"-", 0.1},
    {u'.', u"+", 0.1},
    {u'.', u".", 0.1},
    {u'.', u"+-1", 0.1},
    {u'.', u"0.5x", 0.1},
    {u'.', u"0.5.1", 0.1},
    {u'.', u"1e-2", 0.1},
    {u'.', u"1E2", 0.1},
    {u'.', u"0x1A", 0.1},
    {u'.', u"\uFF10.\uFF15", 0.1}, // full-width digits
    {u'.', u"NaN", 0.1},
    {u'.', u"inf", 0.1},
    {u'.', u"\u221E", 0.1},
    {u'.',
     u"1000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     u"0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     u"0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     u"0000000000000000000000000000000000000000000000000000000000000000000000000000000000",
     0.1}, // beyond a double
    // the separator is the user's, and a grouping separator makes no number
    {u'.', u"0,5", 0.1},
    {u'.', u"1,000", 0.1},
    {u',', u"0,5", 0.5},
    {u',', u" -2,25 ", -2.25},
    {u',', u"1.000", 0.1},
    {u',', u"0.5", 0.1},
};

} // namespace table::test
