// SPDX-License-Identifier: Apache-2.0

#include "cli/command.h"
#include "cli/convertcommand.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One run's result: exit code and everything written to each stream.
struct Outcome {
    int rc;
    std::string out;
    std::string err;
};

// runConvert takes its streams as arguments, so the command runs in-process on strings.
Outcome convert(const std::vector<std::string>& args, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int rc = cli::runConvert(args, in, out, err);
    return {rc, out.str(), err.str()};
}

TEST(ConvertCommand, ConvertsStandardInput) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // Each case names one conversion. The ZenAlphaToHan case keeps a leading byte order mark and a
    // four-byte character unchanged.
    const Case cases[] = {
        {"HanKanaToZen", "ｶﾞｷﾞｸﾞ\nﾊﾟﾝ\r\n", "ガギグ\nパン\r\n"}, // line ends pass through
        {"ZenKanaToHan", "「ガ」漢字", "｢ｶﾞ｣漢字"},
        {"ZenToHan", "ＡＢＣ　１２３", "ABC 123"},
        {"HanToZen", "ｶﾞ A", "ガ　Ａ"},
        {"HanSymToZen", "a\\b", "a￥b"},
        {"ZenNumToHan", "", ""},
        {"ZenAlphaToHan", "\xEF\xBB\xBFＡ\xF0\xA0\xAE\x9F",
         "\xEF\xBB\xBF"
         "A\xF0\xA0\xAE\x9F"},
    };
    for (const Case& c : cases) {
        const Outcome run = convert({c.name}, c.input);
        // Success means kExitOk, the converted text on out and nothing on err.
        EXPECT_EQ(run.rc, cli::kExitOk) << c.name;
        EXPECT_EQ(run.out, c.expected) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
    }
}

TEST(ConvertCommand, RejectsBadArgumentsAndInputWithStatus2) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string message;
    };
    // Wrong argument counts, unknown names and ill-formed UTF-8 all give kExitUsage, with nothing
    // on out. The UTF-8 messages give the offset where the bad sequence starts.
    const Case cases[] = {
        {{}, "x", "expected exactly one conversion name"},
        {{"ZenToHan", "HanToZen"}, "x", "expected exactly one conversion name"},
        {{"zentohan"}, "x", "unknown conversion \"zentohan\""},
        {{"ZenToHan"}, "ok\xFF", "not valid UTF-8 (bad byte sequence at byte offset 2)"},
        {{"ZenToHan"}, "\xE3\x82", "byte offset 0"},         // truncated
        {{"ZenToHan"}, "a\xC0\xAF", "byte offset 1"},        // overlong '/'
        {{"ZenToHan"}, "ab\xED\xA0\x80", "byte offset 2"},   // encoded surrogate
        {{"ZenToHan"}, "\xF4\x90\x80\x80", "byte offset 0"}, // above U+10FFFF
    };
    for (const Case& c : cases) {
        const Outcome run = convert(c.args, c.input);
        EXPECT_EQ(run.rc, cli::kExitUsage) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        // Only containment is checked, so the error text may say more than the expected message.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // Every usage error names the valid conversions.
    EXPECT_NE(convert({"x"}, "").err.find("ZenKanaToHan"), std::string::npos);
}

} // namespace
