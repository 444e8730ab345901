// SPDX-License-Identifier: Apache-2.0

#include "drawing/textcodec.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace drawing {
namespace {

TEST(TextCodec, MapsCodePageNamesToConverters) {
    const std::pair<const char*, const char*> cases[] = {
        {"ANSI_932", "windows-932"}, {"dos932", "windows-932"}, {"ansi_1252", "windows-1252"},
        {"ANSI_936", "windows-936"}, {"dos850", "ibm-850"},     {"iso8859-1", "ISO-8859-1"},
        {"big5", "windows-950"},     {"nonsense", ""},          {"ANSI_", ""},
    };
    for (const auto& [codePage, converter] : cases) {
        EXPECT_EQ(TextCodec::converterFor(codePage), converter) << codePage;
    }
    EXPECT_THROW(TextCodec("AC1015", "nonsense"), std::invalid_argument);
    EXPECT_THROW(TextCodec("AC1015", "dos37"), std::invalid_argument);     // EBCDIC
    EXPECT_THROW(TextCodec("AC1015", "ANSI_1200"), std::invalid_argument); // UTF-16
    // From AC1021 on the code page does not matter, not even an unknown one.
    EXPECT_EQ(TextCodec("AC1032", "nonsense").converterName(), "UTF-8");
    EXPECT_EQ(TextCodec("AC1015", "").converterName(), "windows-1252");
    EXPECT_EQ(TextCodec("", "").converterName(), "windows-1252");
}

TEST(TextCodec, Cp932IsMicrosoftsVariant) {
    const TextCodec codec("AC1015", "ANSI_932");
    // 0x5C and 0x7E stay backslash and tilde (strict Shift_JIS makes them yen and overline);
    // NEC specials and IBM extensions are there.
    EXPECT_EQ(codec.decode("\x5C\x7E"), u"\\~");
    EXPECT_EQ(codec.decode("\x87\x40"), u"①");
    EXPECT_EQ(codec.decode("\xFB\xFC"), u"髙");
    EXPECT_EQ(codec.decode("\xEE\xE0"), u"髙"); // the NEC-selected code of the same character
    EXPECT_EQ(codec.decode("\x81\x60\x81\x5F"), u"～＼");
    EXPECT_EQ(codec.encode(u"①\\~"), "\x87\x40\x5C\x7E");
    EXPECT_EQ(codec.decode(codec.encode(u"髙")), u"髙");
    EXPECT_EQ(codec.decode("\x95\x5C"), u"表"); // a trail byte 0x5C is no backslash
}

// One codec serves every thread that reads a drawing (the display list is built on several),
// and two codecs of different encodings may be used on one thread in turn.
TEST(TextCodec, ConvertsOnManyThreadsAtOnce) {
    const TextCodec sjis("AC1015", "ANSI_932");
    const TextCodec greek("AC1015", "ANSI_1253");
    const std::string table = "\x95\x5C\x82\xA0\x87\x40";
    const std::u16string expected = u"表あ①";
    std::atomic<int> wrong{0};
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 2000; ++i) {
                    if (sjis.decode(table) != expected || sjis.encode(expected) != table ||
                        greek.decode("\xE1") != u"α") {
                        ++wrong;
                    }
                }
            });
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(TextCodec, DecodesDxfEscapes) {
    const TextCodec ansi("AC1015", "ANSI_1252");
    const TextCodec utf8("AC1032", "ANSI_1252");
    const std::pair<const char*, std::u16string> cases[] = {
        {"\\U+03B1\\U+00fc", u"αü"},
        {"\\U+D83D\\U+DE00", u"\U0001F600"},
        {"\\M+1889F", u"亜"},
        {"a\\U+12", u"a\\U+12"},     // too short: kept as written
        {"\\M+9889F", u"\\M+9889F"}, // no such code page
        {"^J^I^@^ ", std::u16string(u"\n\t") + char16_t(0) + u"^"},
        {"2^3 ^", u"2^3 ^"},
        {"\\P", u"\\P"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(ansi.decode(bytes), text) << bytes;
        EXPECT_EQ(utf8.decode(bytes), text) << bytes;
    }
    EXPECT_EQ(ansi.decode("K\xE4se \x80"), u"Käse €");
    EXPECT_EQ(utf8.decode("K\xC3\xA4se"), u"Käse");
}

TEST(TextCodec, EncodesWhatTheCodePageLacksAsUnicodeEscapes) {
    const TextCodec ansi("AC1015", "ANSI_1252");
    EXPECT_EQ(ansi.encode(u"Käse €"), "K\xE4se \x80");
    EXPECT_EQ(ansi.encode(u"α①"), "\\U+03B1\\U+2460");
    EXPECT_EQ(ansi.encode(u"\U0001F600"), "\\U+D83D\\U+DE00");
    const TextCodec cp932("AC1015", "ANSI_932");
    EXPECT_EQ(cp932.encode(u"ü表"), "\\U+00FC\x95\x5C");
    const TextCodec utf8("AC1021", "");
    EXPECT_EQ(utf8.encode(u"αü①"), "\xCE\xB1\xC3\xBC\xE2\x91\xA0");
    EXPECT_EQ(utf8.encode(std::u16string(1, char16_t(0xD800))), "\\U+D800");
}

TEST(TextCodec, EveryTextSurvivesEncodeThenDecode) {
    const std::u16string texts[] = {
        u"plain",
        u"line\nbreak\r\ttab",
        u"caret ^J and ^ and ^^ and ^",
        u"\\U+0041 literal",
        u"\\M+1889F literal",
        u"α ü ① 髙 \\ ~ ￢ ～",
        u"\U0001F600",
        std::u16string(1, char16_t(0xDC00)),
        u"^\n",
        u"",
    };
    for (const char* version : {"AC1009", "AC1015", "AC1032"}) {
        for (const char* codePage : {"ANSI_1252", "ANSI_932"}) {
            const TextCodec codec(version, codePage);
            for (const std::u16string& text : texts) {
                const std::string bytes = codec.encode(text);
                EXPECT_EQ(bytes.find_first_of("\r\n"), std::string::npos);
                EXPECT_EQ(codec.decode(bytes), text) << version << " " << codePage << " " << bytes;
            }
        }
    }
}

} // namespace
} // namespace drawing
