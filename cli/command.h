// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// Exit statuses of verinox-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // reading or writing a stream failed
inline constexpr int kExitUsage = 2;   // bad arguments or bad input

// One subcommand: its arguments (those after the subcommand's name) and the process's
// standard streams; returns the exit status. Messages go to `err`, results to `out`.
using CommandFn = int (*)(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                          std::ostream& err);

} // namespace cli
