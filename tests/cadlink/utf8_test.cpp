// SPDX-License-Identifier: Apache-2.0

#include "cadlink/utf8.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

TEST(Utf8, RoundTripsEveryLength) {
    const std::string text = "aé\xE3\x82\xAC\xF0\x9F\x98\x80"; // 1, 2, 3 and 4 bytes
    const std::u16string utf16 = cadlink::utf16FromUtf8(text);
    EXPECT_EQ(utf16, u"aéガ\U0001F600");
    EXPECT_EQ(cadlink::utf8FromUtf16(utf16), text);
}

TEST(Utf8, UnpairedSurrogateCannotBeWritten) {
    // A high surrogate with nothing after it has no UTF-8 form, so the strict conversion throws
    // invalid_argument.
    EXPECT_THROW((void)cadlink::utf8FromUtf16(u"a\xD800"), std::invalid_argument);
}

} // namespace

namespace {

// Every kind of ill-formed input is refused at the byte where its sequence starts.
TEST(Utf8, IllFormedSequencesReportWhereTheyStart) {
    // The offset is where the bad sequence begins, not where the error is seen. For "truncated
    // before ASCII", the 'a' at byte 2 ends the sequence begun at 0.
    const struct {
        const char* what;
        std::string bytes;
        std::size_t offset;
    } cases[] = {
        {"stray continuation byte", "ab\x80", 2},
        {"truncated at the end", "a\xE3\x82", 1},
        {"truncated before ASCII",
         "\xE3\x82"
         "a",
         0},
        {"overlong two bytes", "\xC0\xAF", 0},
        {"overlong three bytes", "x\xE0\x80\xAF", 1},
        {"encoded surrogate", "\xED\xA0\x80", 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"never a lead byte", "\xFF", 0},
    };
    for (const auto& c : cases) {
        try {
            (void)cadlink::utf16FromUtf8(c.bytes);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const cadlink::InvalidUtf8& e) {
            EXPECT_EQ(e.byteOffset(), c.offset) << c.what;
        }
    }
    // The highest code point and U+FFFF are accepted, so the range checks stop exactly at the
    // limits.
    EXPECT_EQ(cadlink::utf16FromUtf8("\xF4\x8F\xBF\xBF\xEF\xBF\xBF"), u"\U0010FFFF\uFFFF");
}

// Texts shown to a person: what cannot be decoded becomes U+FFFD and the rest stays.
TEST(Utf8Test, LossyConversionsReplaceWhatTheyCannotRead) {
    // Each bad sequence becomes one U+FFFD. The cut-off two-byte sequence before "c" yields a
    // single replacement, not two.
    EXPECT_EQ(cadlink::utf16FromUtf8Lossy("a\xFF"
                                          "b\xE6\x97"
                                          "c"),
              u"a\uFFFDb\uFFFDc");
    EXPECT_EQ(cadlink::utf16FromUtf8Lossy("\xE6\x97\xA5"), u"\u65E5");
    // In the other direction, an unpaired surrogate becomes the UTF-8 bytes of U+FFFD and the
    // letters around it stay.
    EXPECT_EQ(cadlink::utf8FromUtf16Lossy(u"x\xD800y"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(cadlink::utf8FromUtf16Lossy(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

} // namespace
