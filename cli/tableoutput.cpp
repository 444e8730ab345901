// SPDX-License-Identifier: Apache-2.0

#include "cli/tableoutput.h"

#include "cadlink/utf8.h"
#include "edit/blockedit.h"
#include "edit/clipboardtext.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <utility>

namespace cli {

CliHost::CliHost(std::ostream& err) {
    onMessage = [&err](const std::u16string& text) {
        err << "verinox-cli: " << cadlink::utf8FromUtf16(text) << '\n';
    };
}

namespace {

std::string jsonString(std::u16string_view text) {
    const std::string utf8 = cadlink::utf8FromUtf16(text);
    std::string out = "\"";
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Without a format argument, to_chars writes the shortest text that reads back to the same double,
// so 2.5 stays "2.5". If the buffer is too small, JSON null is written in place of the number.
std::string jsonNumber(double v) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : "null";
}

// Ids are written as upper-case hexadecimal without leading zeros; for example, 255 gives "FF".
std::string hexId(std::int64_t id) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(id));
    return buffer;
}

} // namespace

void writeJson(const app::TncadVNXForm& form, const std::u16string& drawingName,
               std::ostream& out) {
    // Row 0 and column 0 of the grid are headers. The cell loops below therefore start at 1, while
    // "rows" and "cols" report the full grid size, headers included.
    const grid::StringGrid& g = form.StringGrid1;
    out << "{\"drawing\": " << jsonString(drawingName) << ", \"log\": [";
    const auto lines = form.Memo1.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out << (i ? ", " : "") << jsonString(lines[i]);
    }
    out << "], \"tate\": [";
    for (std::size_t i = 0; i < form.Model.TateAry.size(); ++i) {
        out << (i ? ", " : "") << jsonNumber(form.Model.TateAry[i]);
    }
    out << "], \"yoko\": [";
    for (std::size_t i = 0; i < form.Model.YokoAry.size(); ++i) {
        out << (i ? ", " : "") << jsonNumber(form.Model.YokoAry[i]);
    }
    out << "], \"rows\": " << g.RowCount() << ", \"cols\": " << g.ColCount() << ", \"cells\": [";
    for (int r = 1; r < g.RowCount(); ++r) {
        out << (r > 1 ? ", " : "") << '[';
        for (int c = 1; c < g.ColCount(); ++c) {
            // An object id of 0 means no entity stands behind the cell, and it is written as JSON
            // null instead of a quoted hex string.
            const std::int64_t id = g.Objects(c, r);
            out << (c > 1 ? ", " : "") << "{\"text\": " << jsonString(g.Cells(c, r))
                << ", \"id\": " << (id != 0 ? '"' + hexId(id) + '"' : std::string("null")) << '}';
        }
        out << ']';
    }
    out << "]}\n";
}

void writeTsv(const grid::StringGrid& g, std::ostream& out, bool quoteCells) {
    // The header row and column are left out: the rectangle runs from cell 1,1 to the grid's last
    // column and last row.
    const grid::CellRect cells{1, 1, g.ColCount() - 1, g.RowCount() - 1};
    out << cadlink::utf8FromUtf16(quoteCells ? edit::SpreadsheetText(g, cells)
                                             : edit::SelectionText(g, cells));
}

std::u16string readEdits(const std::string& path) {
    // Binary mode keeps CR LF and every other byte as the file holds them, so the decoder's byte
    // offsets match the file.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw UsageError(path + ": cannot be read");
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // Only bad() counts as a failure here, because reaching the end of the file is expected.
    if (file.bad()) {
        throw UsageError(path + ": cannot be read");
    }
    std::u16string text;
    try {
        // A decoding error becomes a UsageError, so the command exits with status 2 and names the
        // byte offset.
        text = cadlink::utf16FromUtf8(bytes.str());
    } catch (const cadlink::InvalidUtf8& e) {
        throw UsageError(path + ": not valid UTF-8 at byte offset " +
                         std::to_string(e.byteOffset()));
    }
    // Spreadsheets often start their text exports with a byte order mark; it is no cell text.
    if (!text.empty() && text.front() == u'\xFEFF') {
        text.erase(0, 1);
    }
    return text;
}

// Any argument equal to --help or -h counts, wherever it stands among the arguments.
bool wantsHelp(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            return true;
        }
    }
    return false;
}

void pasteAndUpdate(app::TncadVNXForm& form, CliHost& host, std::u16string edits, std::ostream& out,
                    bool spreadsheet) {
    // Selecting the first data cell makes either kind of paste start at row 1, column 1.
    form.StringGrid1.SetSelection({1, 1, 1, 1});
    if (spreadsheet) {
        edit::PasteBlock(form.StringGrid1, edit::SpreadsheetRows(edits),
                         form.StringGrid1.Selection());
        // The spreadsheet path parses the rows and pastes them straight into the grid, then
        // releases the text before the update runs.
        edits = std::u16string();
    } else {
        // The plain path goes through the form's own paste, which reads the host's clipboard. The
        // edits are therefore placed there for that one call and cleared straight after it.
        host.clipboard = std::move(edits);
        form.PasteSelection(form.StringGrid1, form.StringGrid2);
        host.clipboard = std::u16string();
    }

    // The log is cleared first, so the loop below prints only the lines this update writes.
    form.Memo1.Clear();
    form.Button2Click();
    for (const auto& line : form.Memo1.Lines()) {
        out << cadlink::utf8FromUtf16(line) << '\n';
    }
}

} // namespace cli
