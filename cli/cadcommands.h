// SPDX-License-Identifier: Apache-2.0

#pragma once

// extract and apply against the CAD running on Windows (--cad), reached through COM
// automation: the user picks the table in the CAD's window, and "更新" changes the drawing in
// the CAD, which keeps (and saves) it. Output and exit statuses are those of the same
// commands on a DXF drawing; "no CAD is running" is exit 2, and a CAD that fails or goes away
// during the command is exit 1 with the failing call's name and HRESULT.

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// Whether the arguments ask for the running CAD.
[[nodiscard]] bool hasCadOption(const std::vector<std::string>& args);

// `verinox-cli extract --cad [--tolerance T] [--json]`
int runExtractCad(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);

// `verinox-cli apply --cad EDITS.tsv [--tolerance T]`
int runApplyCad(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err);

inline constexpr const char* kExtractCadSynopsis =
    "extract --cad [--tolerance T] [--json]\n"
    "                 print the table picked in the running CAD as tab-separated text or JSON";
inline constexpr const char* kApplyCadSynopsis =
    "apply --cad EDITS.tsv [--tolerance T]\n"
    "                 write the cells of EDITS.tsv into the table picked in the running CAD";

} // namespace cli
