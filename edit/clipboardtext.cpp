// SPDX-License-Identifier: Apache-2.0

#include "edit/clipboardtext.h"

#include <algorithm>

namespace edit {

namespace {

constexpr char16_t kQuote = u'"';

// Reads a quoted field starting at text[at] == '"'. Returns the position just after the
// closing quote (the end of the text for a quote never closed).
std::size_t readQuoted(std::u16string_view text, std::size_t at, std::u16string& field) {
    // A doubled quote stands for one: the append keeps the first quote and from skips the second.
    // For the text "a""b" the field becomes a"b and 6 is returned.
    std::size_t from = at + 1;
    for (;;) {
        const std::size_t quote = text.find(kQuote, from);
        if (quote == std::u16string_view::npos) {
            field.append(text.substr(from));
            return text.size();
        }
        if (quote + 1 < text.size() && text[quote + 1] == kQuote) {
            field.append(text.substr(from, quote + 1 - from));
            from = quote + 2;
            continue;
        }
        field.append(text.substr(from, quote - from));
        return quote + 1;
    }
}

// Appends the text up to the next delimiter, or to the end, and returns the delimiter's position,
// not the position after it.
std::size_t readPlain(std::u16string_view text, std::size_t at, char16_t delimiter,
                      std::vector<std::u16string>& fields) {
    std::size_t end = text.find(delimiter, at);
    if (end == std::u16string_view::npos) {
        end = text.size();
    }
    fields.emplace_back(text.substr(at, end - at));
    return end;
}

} // namespace

std::vector<std::u16string> SplitText(std::u16string_view text, char16_t delimiter) {
    std::vector<std::u16string> fields;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == kQuote) {
            std::u16string field;
            at = readQuoted(text, at, field);
            fields.push_back(std::move(field));
            // Characters between a closing quote and the delimiter are read as one more field of
            // their own.
            if (at < text.size() && text[at] != delimiter) {
                at = readPlain(text, at, delimiter, fields);
            }
        } else {
            at = readPlain(text, at, delimiter, fields);
        }
        // A delimiter at the very end yields a trailing empty field: "a\tb\t" gives a, b and an
        // empty field, while an empty text gives no field at all.
        if (at < text.size()) {
            // text[at] is the delimiter after the field.
            ++at;
            if (at == text.size()) {
                fields.emplace_back();
            }
        }
    }
    return fields;
}

// True for the empty text too, as all_of holds on an empty range.
bool IsBlank(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= u' '; });
}

TextBlock PasteRows(std::u16string_view clipboardText) {
    std::u16string text(clipboardText);
    // CRs are dropped everywhere, so CR LF and a bare LF end lines alike.
    std::erase(text, u'\r');
    std::vector<std::u16string> lines = SplitText(text, u'\n');
    // Only the one last line is dropped when blank: "a\tb\r\n" splits into "a\tb" and "", leaving
    // one row with a and b.
    if (!lines.empty() && IsBlank(lines.back())) {
        lines.pop_back();
    }
    TextBlock rows;
    rows.reserve(lines.size());
    for (const std::u16string& line : lines) {
        rows.push_back(SplitText(line, u'\t'));
    }
    return rows;
}

TextBlock SpreadsheetRows(std::u16string_view text) {
    TextBlock rows;
    std::vector<std::u16string> row;
    std::u16string field;
    bool fieldStart = true; // nothing read yet of the current field
    bool rowStarted = false;
    // An empty line has rowStarted false and so becomes a row without fields, which PasteBlock
    // skips.
    auto endRow = [&] {
        if (rowStarted) {
            row.push_back(std::move(field));
        }
        rows.push_back(std::move(row));
        row.clear();
        field.clear();
        fieldStart = true;
        rowStarted = false;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        // A quote opens a quoted field only at a field's start; elsewhere it is an ordinary
        // character, and text after a closing quote is appended to the same field.
        if (c == kQuote && fieldStart) {
            fieldStart = false;
            rowStarted = true;
            i = readQuoted(text, i, field);
            // A line break inside the quotes: CR LF in the text, LF in the cell.
            std::size_t kept = 0;
            for (std::size_t k = 0; k < field.size(); ++k) {
                // Only a CR directly before an LF is dropped, compacting the field in place; a
                // lone CR stays.
                if (field[k] != u'\r' || k + 1 >= field.size() || field[k + 1] != u'\n') {
                    field[kept++] = field[k];
                }
            }
            field.resize(kept);
            continue;
        }
        if (c == u'\t') {
            row.push_back(std::move(field));
            field.clear();
            fieldStart = true;
            rowStarted = true;
        } else if (c == u'\n') {
            endRow();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // the LF that follows ends the row
        } else {
            // Everything else, a lone CR included, joins the field.
            field += c;
            fieldStart = false;
            rowStarted = true;
        }
        ++i;
    }
    // A last row without a line break still ends here; a text ending in a line break adds no empty
    // row.
    if (rowStarted) {
        endRow();
    }
    return rows;
}

namespace {

// The cells of rect as text, TAB and CR LF between; quoted where quoteCells asks and a cell
// holds a TAB, a line break or a quote.
std::u16string cellsText(const grid::StringGrid& grid, grid::CellRect rect, bool quoteCells) {
    // Reserve hint: each cell plus its TAB or CR, plus one per row for the LF; doubled quotes may
    // exceed it.
    std::size_t size = 0;
    for (std::int32_t r = rect.top; r <= rect.bottom; ++r) {
        for (std::int32_t c = rect.left; c <= rect.right; ++c) {
            size += grid.Cells(c, r).size() + 1;
        }
        ++size;
    }
    std::u16string text;
    text.reserve(size);
    for (std::int32_t r = rect.top; r <= rect.bottom; ++r) {
        for (std::int32_t c = rect.left; c <= rect.right; ++c) {
            const std::u16string& cell = grid.Cells(c, r);
            // Quotes inside a quoted cell are doubled, which readQuoted undoes.
            if (quoteCells && cell.find_first_of(u"\r\n\t\"") != std::u16string::npos) {
                text += kQuote;
                for (const char16_t ch : cell) {
                    text.append(ch == kQuote ? 2 : 1, ch);
                }
                text += kQuote;
            } else {
                text.append(cell);
            }
            text.append(c < rect.right ? u"\t" : u"\r\n");
        }
    }
    return text;
}

} // namespace

std::u16string SelectionText(const grid::StringGrid& grid, grid::CellRect rect) {
    // Raw cells: a cell holding a TAB or a line break is copied without quotes.
    return cellsText(grid, rect, false);
}

std::u16string SpreadsheetText(const grid::StringGrid& grid, grid::CellRect rect) {
    return cellsText(grid, rect, true);
}

} // namespace edit
