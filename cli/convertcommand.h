// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// `verinox-cli convert NAME`: reads all of `in` as one UTF-8 text, applies the conversion
// NAME (one of the ten names of zenHanUtil::conversionByName, e.g. ZenKanaToHan) and writes
// the result as UTF-8 to `out`. `args` are the arguments after "convert".
//
// Returns kExitOk; kExitUsage with a message on `err` (and nothing on `out`) when the
// arguments are not exactly one known name or the input is not UTF-8; kExitFailure when a
// stream fails.
int runConvert(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err);

// The synopsis line shown by `verinox-cli --help`.
inline constexpr const char* kConvertSynopsis =
    "convert NAME   convert standard input (UTF-8) with the conversion NAME";

} // namespace cli
