// SPDX-License-Identifier: Apache-2.0

#pragma once

// What extract and apply share, whether they read a drawing file or the running CAD: the
// command line's form host, the output formats and the edits file.

#include "app/headlesshost.h"
#include "app/tncadvnxform.h"
#include "grid/stringgrid.h"

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

// Bad arguments or a bad edits file: exit status 2 with the command's usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The desktop's services as a command line has them: messages go to standard error.
class CliHost : public app::HeadlessHost {
public:
    explicit CliHost(std::ostream& err);
};

// One object with the drawing's name, the log, the boundaries, the grid size and every data
// cell's text and id.
void writeJson(const app::TncadVNXForm& form, const std::u16string& drawingName, std::ostream& out);
// The data cells as clipboard text: TAB between cells, CR LF after every row. With
// `quoteCells`, a cell holding a line break, a TAB or a double quote goes out in double quotes
// with its quotes doubled, as spreadsheets write it.
void writeTsv(const grid::StringGrid& g, std::ostream& out, bool quoteCells = false);
// The edits file as UTF-16, a leading byte order mark dropped; throws UsageError when it can't
// be read or is not UTF-8.
[[nodiscard]] std::u16string readEdits(const std::string& path);
[[nodiscard]] bool wantsHelp(const std::vector<std::string>& args);

// "更新" of `edits` on a form that has acquired its table: the edits land as a paste with the
// first data cell selected, then the update runs and its log lines go to `out`. With
// `spreadsheet`, the edits are read as spreadsheets write tab-separated text (quoted cells may
// hold line breaks) instead of by the paste's split rule. The edits' text is let go once
// pasted, before the update.
void pasteAndUpdate(app::TncadVNXForm& form, CliHost& host, std::u16string edits, std::ostream& out,
                    bool spreadsheet = false);

} // namespace cli
