// SPDX-License-Identifier: Apache-2.0

#include "cli/convertcommand.h"

#include "cadlink/utf8.h"
#include "cli/command.h"
#include "zenHanUtil/zenhanutil.h"

#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string_view>

namespace cli {

namespace {

void printNames(std::ostream& err) {
    err << "NAME is one of:";
    // The names are UTF-8 char8_t views; the cast writes their bytes unchanged to the narrow
    // stream.
    for (zenHanUtil::Conversion c : zenHanUtil::AllConversions) {
        const std::u8string_view name = zenHanUtil::conversionName(c);
        err << ' ' << std::string_view(reinterpret_cast<const char*>(name.data()), name.size());
    }
    err << '\n';
}

} // namespace

int runConvert(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err) {
    if (args.size() != 1) {
        err << "verinox-cli convert: expected exactly one conversion name\n"
               "usage: verinox-cli convert NAME < input > output\n";
        printNames(err);
        return kExitUsage;
    }
    const std::string& name = args.front();
    const std::optional<zenHanUtil::Conversion> conversion =
        zenHanUtil::conversionByName(std::u8string(name.begin(), name.end()));
    if (!conversion) {
        err << "verinox-cli convert: unknown conversion \"" << name << "\"\n";
        printNames(err);
        return kExitUsage;
    }

    // The whole input is read before any conversion. Reaching end of file is normal; only bad() is
    // treated as a read failure.
    const std::string input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        err << "verinox-cli convert: cannot read standard input\n";
        return kExitFailure;
    }

    std::u16string text;
    try {
        // Input that is not UTF-8 returns exit 2 before anything is written to `out`.
        text = cadlink::utf16FromUtf8(input);
    } catch (const cadlink::InvalidUtf8& e) {
        err << "verinox-cli convert: " << e.what() << '\n';
        return kExitUsage;
    }

    zenHanUtil::convert(*conversion, text);

    const std::string result = cadlink::utf8FromUtf16(text);
    out.write(result.data(), static_cast<std::streamsize>(result.size()));
    // The flush makes a write error show in the stream's state before it is checked.
    out.flush();
    if (!out) {
        err << "verinox-cli convert: cannot write standard output\n";
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace cli
