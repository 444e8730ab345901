/*
 * Checks that UTF-8 text with code points one to four bytes long survives conversion to UTF-16 and
 * back, and that an unpaired surrogate makes the reverse conversion throw.
 */
#include "cli/utf8.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

TEST(Utf8, RoundTripsEveryLength) {
    const std::string text = "aé\xE3\x82\xAC\xF0\x9F\x98\x80"; // 1, 2, 3 and 4 bytes
    const std::u16string utf16 = cli::utf16FromUtf8(text);
    EXPECT_EQ(utf16, u"aéガ\U0001F600");
    EXPECT_EQ(cli::utf8FromUtf16(utf16), text);
}

TEST(Utf8, UnpairedSurrogateCannotBeWritten) {
    EXPECT_THROW((void)cli::utf8FromUtf16(u"a\xD800"), std::invalid_argument);
}

} // namespace
