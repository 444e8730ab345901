// SPDX-License-Identifier: Apache-2.0

#include "drawing/dxferror.h"
#include "drawing/pairreader.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>

namespace drawing {
namespace {

// One pair copied into owning strings so it outlives the reader's bytes; bytes is the pair's whole
// text from the code line through the value's line end, and line is the code's 1-based line.
struct ReadPair {
    int code;
    std::string value;
    std::string bytes;
    std::size_t line;
    // All four fields take part, so a wrong span or line fails a test as much as a wrong value.
    friend bool operator==(const ReadPair&, const ReadPair&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ReadPair& p) {
        return out << p.code << "/\"" << p.value << "\"@" << p.line;
    }
};

// Reads until next() returns false; a DxfError from next() reaches the caller, and every expected
// message below starts with this file name.
std::vector<ReadPair> readAll(std::string_view bytes) {
    static const std::string name = "pairs.dxf";
    PairReader reader(bytes, name);
    std::vector<ReadPair> pairs;
    Pair pair;
    while (reader.next(pair)) {
        // begin and end delimit the pair's text, so their difference is its length.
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
    // "12345678" has too many digits to be a code, "1 0" has text after the digits, and a code
    // whose line end is followed by nothing reads with an empty value instead of as a cut-off
    // pair.
    const std::vector<Case> cases = {
        {"0\nLINE\nX\n1\n", "pairs.dxf:3: expected a group code (an integer), found \"X\""},
        {"0\nLINE\n\n1\n", "pairs.dxf:3: expected a group code"},
        {"0\nLINE\n1 0\n1\n", "pairs.dxf:3: expected a group code"},
        {"12345678\nx\n", "pairs.dxf:1: expected a group code"},
        {"0\nLINE\n10", "pairs.dxf:3: the file ends after group code \"10\""},
        {"0\nLINE\n10\n", ""},
    };
    for (const Case& c : cases) {
        // An empty message marks the one case that must read.
        if (c.message.empty()) {
            EXPECT_EQ(readAll(c.bytes).back().value, "");
            continue;
        }
        EXPECT_THAT([&] { readAll(c.bytes); },
                    ::testing::ThrowsMessage<DxfError>(::testing::HasSubstr(c.message)))
            << c.bytes;
    }
}

// The reader finds line ends 16 bytes at a time where it can and a word at a time near the
// end of the bytes; on random streams of short and long lines, LF and CR LF, good and bad
// codes, it reads what a plain line-by-line reading gives, and fails on the same line.
TEST(PairReader, ReadsRandomStreamsAsAPlainLineSplitDoes) {
    struct Reading {
        std::vector<ReadPair> pairs;
        std::size_t failedAt = 0; // line of the DxfError, 0 for none
    };
    // The reference splits on LF and takes lines two at a time as code and value.
    auto plain = [](const std::string& bytes) {
        Reading reading;
        std::vector<std::pair<std::size_t, std::size_t>> lines; // begin, end (before LF)
        for (std::size_t begin = 0; begin < bytes.size();) {
            const std::size_t lf = bytes.find('\n', begin);
            const std::size_t end = lf == std::string::npos ? bytes.size() : lf;
            lines.emplace_back(begin, end);
            begin = lf == std::string::npos ? bytes.size() : lf + 1;
        }
        for (std::size_t i = 0; i < lines.size(); i += 2) {
            const std::string code = bytes.substr(lines[i].first, lines[i].second - lines[i].first);
            // A code is optional spaces or tabs, an optional minus, 1 to 6 digits, then only
            // spaces, tabs or CR: " 10" gives 10 and "8\r" gives 8, while "1234567", "" and "x"
            // fail.
            std::size_t k = code.find_first_not_of(" \t");
            k = k == std::string::npos ? code.size() : k;
            const bool negative = k < code.size() && code[k] == '-';
            const std::size_t digits = k + (negative ? 1 : 0);
            const std::size_t last = code.find_first_not_of("0123456789", digits);
            const std::size_t digitsEnd = last == std::string::npos ? code.size() : last;
            if (digitsEnd == digits || digitsEnd - digits > 6 ||
                code.find_first_not_of(" \t\r", digitsEnd) != std::string::npos) {
                // failedAt is the 1-based line of the code, matching DxfError::line().
                reading.failedAt = i + 1;
                return reading;
            }
            // Truncated only when the code line has no LF; "10\n" has lines {(0,2)}, and 2 is not
            // the size 3, so it reads with an empty value.
            if (i + 1 == lines.size() && lines[i].second == bytes.size()) {
                reading.failedAt = i + 1; // no line end after the code: truncated
                return reading;
            }
            const int value = std::stoi(code.substr(digits, digitsEnd - digits));
            const std::size_t valueBegin = lines[i].second + 1;
            std::size_t valueEnd = i + 1 < lines.size() ? lines[i + 1].second : bytes.size();
            // The pair includes its value's LF except when the bytes end first.
            const std::size_t pairEnd = std::min(valueEnd + 1, bytes.size());
            // Dropping one CR makes CR LF and LF lines give the same value.
            if (valueEnd > valueBegin && bytes[valueEnd - 1] == '\r') {
                --valueEnd;
            }
            reading.pairs.push_back(
                {negative ? -value : value, bytes.substr(valueBegin, valueEnd - valueBegin),
                 bytes.substr(lines[i].first, pairEnd - lines[i].first), i + 1});
        }
        return reading;
    };
    auto read = [](const std::string& bytes) {
        Reading reading;
        try {
            reading.pairs = readAll(bytes);
        } catch (const DxfError& error) {
            reading.failedAt = error.line();
        }
        return reading;
    };
    // A fixed seed makes each run of the 3000 rounds the same.
    std::mt19937 rng(21);
    const std::vector<std::string> codes = {"0",  "  0", " 10",     "330", "1071", "-1", "\t5",
                                            "5 ", "8\r", "1234567", "",    "x",    "1 0"};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const std::size_t pairs = rng() % 12;
        for (std::size_t i = 0; i < pairs; ++i) {
            const bool crlf = rng() % 3 == 0;
            // Mostly good codes, now and then one of the others.
            bytes += codes[rng() % 8 != 0 ? rng() % 5 : rng() % codes.size()];
            bytes += crlf ? "\r\n" : "\n";
            // Values of 0 to 40 bytes: some pairs fit in 16 bytes, some do not.
            const std::size_t length = rng() % 4 == 0 ? rng() % 41 : rng() % 9;
            for (std::size_t k = 0; k < length; ++k) {
                // Values may hold spaces and lone CRs, so the CR stripping is exercised.
                bytes += "AZ09.- \r"[rng() % 8];
            }
            // Half the time the last value has no line end, to test bytes that stop mid-line.
            if (i + 1 < pairs || rng() % 2 == 0) {
                bytes += crlf ? "\r\n" : "\n";
            }
        }
        const Reading expected = plain(bytes);
        const Reading got = read(bytes);
        ASSERT_EQ(got.failedAt, expected.failedAt) << bytes;
        // Pairs are compared only without a failure, since a throwing reader gives none.
        if (expected.failedAt == 0) {
            ASSERT_EQ(got.pairs, expected.pairs) << bytes;
        }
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
    // Overflow is refused while underflow reads as zero.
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
        // Non-finite results are refused, as parseReal refuses overflow.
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
            // Bits are compared, so "-0" must give negative zero in both routes, not just a value
            // equal to zero.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*expected))
                << '"' << text << '"';
        }
    }
}

// The index checks numbers 16 bytes at a time; where that check says yes, the byte-by-byte
// syntax check says yes too, and it says yes for the plain decimals drawings hold.
TEST(PairNumbers, PlainDecimalCheckAgreesWithTheSyntaxCheck) {
    for (const char* plainDecimal :
         {"0", "0.0000", "-16000.0000", "   256", "+.5", "5.", "\t1\r"}) {
        std::string buffer(plainDecimal);
        // Padding with 'x' to 32 bytes puts non-digits right after the view, which a 16-byte check
        // may read but must not count.
        buffer.resize(32, 'x');
        EXPECT_TRUE(
            looksLikePlainDecimal(std::string_view(buffer).substr(0, std::strlen(plainDecimal))))
            << plainDecimal;
    }
    std::mt19937 rng(12);
    const std::string alphabet = "0123456789.-+ \t\rex\n";
    int agreed = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string buffer;
        const std::size_t length = rng() % 19;
        // The buffer is always 32 bytes while the view takes its first 0 to 18.
        for (std::size_t k = 0; k < 32; ++k) {
            buffer += rng() % 3 != 0 ? alphabet[rng() % 10] : alphabet[rng() % alphabet.size()];
        }
        const std::string_view text = std::string_view(buffer).substr(0, length);
        // Only one direction is checked: a plain-decimal yes implies a syntax yes, while the plain
        // check may turn down numbers the syntax check accepts.
        if (looksLikePlainDecimal(text)) {
            ASSERT_TRUE(looksLikeNumber(text)) << '"' << text << '"';
            ++agreed;
        }
    }
    // Ensures enough random texts reach the yes branch for the agreement to mean something.
    EXPECT_GT(agreed, 10000);
}

TEST(PairNumbers, HandlesAreUpTo16HexDigits) {
    // Empty reads as 0; at most 16 hex digits count even with leading zeros, so
    // "00000000000000001" is refused though its value is 1; values above INT64_MAX are refused.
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
