#include "drawing/dxferror.h"
#include "drawing/pairreader.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>

namespace drawing {
namespace {

struct ReadPair {
    int code;
    std::string value;
    std::string bytes;
    std::size_t line;
    friend bool operator==(const ReadPair&, const ReadPair&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ReadPair& p) {
        return out << p.code << "/\"" << p.value << "\"@" << p.line;
    }
};

std::vector<ReadPair> readAll(std::string_view bytes) {
    static const std::string name = "pairs.dxf";
    PairReader reader(bytes, name);
    std::vector<ReadPair> pairs;
    Pair pair;
    while (reader.next(pair)) {
        pairs.push_back({pair.code, std::string(pair.value),
                         std::string(pair.begin, static_cast<std::size_t>(pair.end - pair.begin)),
                         pair.line});
    }
    return pairs;
}

TEST(PairReader, KeepsEveryByteOfEachPair) {
    struct Case {
        std::string bytes;
        std::vector<ReadPair> pairs;
    };
    const std::vector<Case> cases = {
        {"0\nLINE\n", {{0, "LINE", "0\nLINE\n", 1}}},
        {"  0\r\nLINE\r\n 10\r\n1.5 \r\n",
         {{0, "LINE", "  0\r\nLINE\r\n", 1}, {10, "1.5 ", " 10\r\n1.5 \r\n", 3}}},
        // The last line may lack its line end; a value may be empty or hold a lone CR.
        {"0\nEOF", {{0, "EOF", "0\nEOF", 1}}},
        {"1\n\n1\n\r\r\n", {{1, "", "1\n\n", 1}, {1, "\r", "1\n\r\r\n", 3}}},
        {"\t999 \ncomment\n", {{999, "comment", "\t999 \ncomment\n", 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readAll(c.bytes), c.pairs) << c.bytes;
    }
}

TEST(PairReader, RefusesBadCodesAndCutOffPairs) {
    struct Case {
        std::string bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"0\nLINE\nX\n1\n", "pairs.dxf:3: expected a group code (an integer), found \"X\""},
        {"0\nLINE\n\n1\n", "pairs.dxf:3: expected a group code"},
        {"0\nLINE\n1 0\n1\n", "pairs.dxf:3: expected a group code"},
        {"12345678\nx\n", "pairs.dxf:1: expected a group code"},
        {"0\nLINE\n10", "pairs.dxf:3: the file ends after group code \"10\""},
        {"0\nLINE\n10\n", ""},
    };
    for (const Case& c : cases) {
        if (c.message.empty()) {
            EXPECT_EQ(readAll(c.bytes).back().value, "");
            continue;
        }
        EXPECT_THAT([&] { readAll(c.bytes); },
                    ::testing::ThrowsMessage<DxfError>(::testing::HasSubstr(c.message)))
            << c.bytes;
    }
}

TEST(PairNumbers, AcceptOnlyFiniteDecimalNumbers) {
    for (const char* good : {"0", " -1.5 ", "+3", ".5", "5.", "1e-05", "1.E+20", "  12\r"}) {
        EXPECT_TRUE(looksLikeNumber(good)) << good;
        EXPECT_TRUE(parseReal(good).has_value()) << good;
    }
    for (const char* bad :
         {"", " ", "nan", "inf", "-inf", "1,5", "1e", "e5", ".", "--1", "0x10", "1.5.5"}) {
        EXPECT_FALSE(looksLikeNumber(bad)) << bad;
    }
    EXPECT_FALSE(parseReal("1e999").has_value());
    EXPECT_EQ(parseReal("1e-999"), 0.0);
    EXPECT_EQ(parseInteger("   105"), 105);
    EXPECT_FALSE(parseInteger("1.0"));
}

// parseReal reads short decimals without from_chars; random texts near that case, read by
// parseReal and by the general route (syntax check, then strtod), give the same bits.
TEST(PairNumbers, ShortDecimalsReadAsTheGeneralConversionReadsThem) {
    std::mt19937 rng(16);
    const std::string alphabet = "0123456789.-+ e";
    auto reference = [](const std::string& text) -> std::optional<double> {
        if (!looksLikeNumber(text)) {
            return std::nullopt;
        }
        const double value = std::strtod(text.c_str(), nullptr);
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    };
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        const std::size_t length = 1 + rng() % 20;
        for (std::size_t k = 0; k < length; ++k) {
            // Mostly digits, so that most texts are numbers of 1 to 20 digits.
            text += rng() % 4 != 0 ? alphabet[rng() % 10] : alphabet[rng() % alphabet.size()];
        }
        const std::optional<double> expected = reference(text);
        const std::optional<double> got = parseReal(text);
        ASSERT_EQ(got.has_value(), expected.has_value()) << '"' << text << '"';
        if (got) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*expected))
                << '"' << text << '"';
        }
    }
}

TEST(PairNumbers, HandlesAreUpTo16HexDigits) {
    EXPECT_EQ(parseHandle("1A"), 0x1A);
    EXPECT_EQ(parseHandle("7c5"), 0x7C5);
    EXPECT_EQ(parseHandle(""), 0);
    EXPECT_EQ(parseHandle("7FFFFFFFFFFFFFFF"), INT64_MAX);
    EXPECT_FALSE(parseHandle("8000000000000000"));
    EXPECT_FALSE(parseHandle("00000000000000001"));
    EXPECT_FALSE(parseHandle("1G"));
}

} // namespace
} // namespace drawing
