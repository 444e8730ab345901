// SPDX-License-Identifier: Apache-2.0

#include "edit/clipboardtext.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace edit {
namespace {

using Fields = std::vector<std::u16string>;

std::string show(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c == u'\t') {
            out += "\\t";
        } else if (c == u'\n') {
            out += "\\n";
        } else if (c == u'\r') {
            out += "\\r";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += "?";
        }
    }
    return out;
}

struct SplitCase {
    std::u16string text;
    char16_t delimiter;
    Fields fields;
};

TEST(SplitTextTest, FieldsQuotesAndDelimiters) {
    const SplitCase cases[] = {
        {u"", u'\t', {}},
        {u"a", u'\t', {u"a"}},
        {u"a\tb", u'\t', {u"a", u"b"}},
        {u"a\t", u'\t', {u"a", u""}}, // a final delimiter adds an empty field
        {u"\t", u'\t', {u"", u""}},   // one TAB: two fields
        {u"a\t\tb", u'\t', {u"a", u"", u"b"}},
        {u" a \t b", u'\t', {u" a ", u" b"}},     // nothing trimmed
        {u"\"a\tb\"\tc", u'\t', {u"a\tb", u"c"}}, // TAB inside quotes
        {u"\"say \"\"hi\"\"\"", u'\t', {u"say \"hi\""}},
        {u"\"ab\"cd\te", u'\t', {u"ab", u"cd", u"e"}}, // text after the closing quote
        {u"\"ab\"\t", u'\t', {u"ab", u""}},
        {u"\"unclosed\tx", u'\t', {u"unclosed\tx"}},
        {u"x\"y\"\tz", u'\t', {u"x\"y\"", u"z"}}, // a quote inside a field is plain text
        {u"\"\"", u'\t', {u""}},
        {u"a\nb\n", u'\n', {u"a", u"b", u""}},
        {u"\"l1\nl2\"\tx\ny", u'\n', {u"l1\nl2", u"\tx", u"y"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(SplitText(c.text, c.delimiter), c.fields) << show(c.text);
    }
}

TEST(PasteRowsTest, FinalLineBreakCrLfAndBlankLastLine) {
    struct Case {
        std::u16string text;
        TextBlock rows;
    };
    const Case cases[] = {
        {u"", {}},
        {u"a\tb\r\nc\td\r\n", {{u"a", u"b"}, {u"c", u"d"}}},
        {u"a\tb\r\nc\td", {{u"a", u"b"}, {u"c", u"d"}}},
        {u"a\tb\nc\td\n", {{u"a", u"b"}, {u"c", u"d"}}},
        {u"a\r\n\r\nb\r\n", {{u"a"}, {}, {u"b"}}}, // an empty line inside leaves its row
        {u"a\r\n\r\n", {{u"a"}, {}}},              // only the last blank line goes
        {u"a\r\n\t \t", {{u"a"}}},                 // a bottom row of empty cells is lost
        {u"a\r\n\u3000", {{u"a"}, {u"\u3000"}}},   // U+3000 is not blank
        {u"\t\r\n", {{u"", u""}}},
        // A quoted line keeps its LF; the text after its closing quote is a line of its own.
        {u"\"x\r\ny\"\tz\r\nw\r\n", {{u"x\ny"}, {u"", u"z"}, {u"w"}}},
        // Fields of a line that began with a quote: the TAB inside the quotes separates.
        {u"\"p\tq\"\r\n", {{u"p", u"q"}}},
        // A CR LF after a quoted line ends it as LF alone does: no empty line of its own that
        // would push the following lines one row down.
        {u"\"m\r\nl\"\r\nnext\r\n", {{u"m\nl"}, {u"next"}}},
        {u"\"m\nl\"\nnext", {{u"m\nl"}, {u"next"}}},
        {u"a\t\"b\tc\"d\r\n", {{u"a", u"b\tc", u"d"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PasteRows(c.text), c.rows) << show(c.text);
    }
}

TEST(SpreadsheetRowsTest, QuotedCellsHoldLineBreaksTabsAndQuotes) {
    struct Case {
        std::u16string text;
        TextBlock rows;
    };
    const Case cases[] = {
        {u"", {}},
        {u"a\tb\r\nc\td", {{u"a", u"b"}, {u"c", u"d"}}},
        {u"a\t\"x\r\ny\"\tb\r\n", {{u"a", u"x\ny", u"b"}}},
        {u"\"p\tq\"\"r\"\n", {{u"p\tq\"r"}}},
        {u"a\r\n\r\nb\n", {{u"a"}, {}, {u"b"}}}, // an empty line leaves its row
        {u"\t\n", {{u"", u""}}},
        {u"\"\"\tx\"y\"z\n", {{u"", u"x\"y\"z"}}}, // a quote inside a field is a quote
        {u"\"ab\"cd\te", {{u"abcd", u"e"}}},       // text after the closing quote stays
        {u"\"open\nend", {{u"open\nend"}}},        // a quote never closed runs to the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpreadsheetRows(c.text), c.rows) << show(c.text);
    }
}

TEST(SelectionTextTest, TabsBetweenCellsCrLfAfterEveryRow) {
    grid::StringGrid g;
    g.SetCells(1, 1, u"a");
    g.SetCells(2, 1, u"b\tc"); // unquoted
    g.SetCells(1, 2, u"\"q\"");
    EXPECT_EQ(SelectionText(g, {1, 1, 1, 1}), u"a\r\n");
    EXPECT_EQ(SelectionText(g, {3, 3, 4, 4}), u"\t\r\n\t\r\n");
    EXPECT_EQ(SelectionText(g, {1, 1, 2, 2}), u"a\tb\tc\r\n\"q\"\t\r\n");
}

TEST(SelectionTextTest, PlainTextsComeBackThroughThePaste) {
    grid::StringGrid g;
    g.SetColCount(4);
    g.SetRowCount(4);
    for (int r = 1; r < 4; ++r) {
        for (int c = 1; c < 4; ++c) {
            g.SetCells(c, r, r == 2 ? std::u16string() : std::u16string(1, u'a' + c) + u" x");
        }
    }
    g.SetCells(3, 3, u"");
    const TextBlock rows = PasteRows(SelectionText(g, {1, 1, 3, 3}));
    ASSERT_EQ(rows.size(), 3u);
    for (int r = 1; r < 4; ++r) {
        for (int c = 1; c < 4; ++c) {
            EXPECT_EQ(rows[r - 1][c - 1], g.Cells(c, r));
        }
    }
}

TEST(IsBlankTest, UpToU0020Only) {
    EXPECT_TRUE(IsBlank(u""));
    EXPECT_TRUE(IsBlank(u" \t\r\n\x01"));
    EXPECT_FALSE(IsBlank(u"\u3000"));
    EXPECT_FALSE(IsBlank(u" a "));
}

} // namespace
} // namespace edit
