// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "grid/cellpos.h"
#include "grid/stringgrid.h"

#include <string>
#include <string_view>
#include <vector>

// The text form of a block of cells, as the clipboard carries it between the grid and other
// programs (spreadsheets, editors) and as an edits file gives it to the command line.
namespace edit {

// Rows of fields: what a pasted text holds.
using TextBlock = std::vector<std::vector<std::u16string>>;

// Splits `text` at `delimiter` (LF for lines, TAB for fields), honouring double quotes:
//  - an empty text gives no field;
//  - a field that starts with " runs to the next " that is not one of a doubled pair; each
//    doubled pair stands for one ", the enclosing quotes are left out, and a quote never
//    closed runs to the end of the text. Text right after the closing quote, up to the next
//    delimiter, becomes a field of its own;
//  - any other field runs to the next delimiter or the end;
//  - one delimiter after a field is skipped, nothing is trimmed, and a delimiter that ends
//    the text adds one empty field.
// So "a\t" gives {"a", ""}, "\"x\ty\"z" with TAB gives {"x\ty", "z"}.
[[nodiscard]] std::vector<std::u16string> SplitText(std::u16string_view text, char16_t delimiter);

// The rows of fields of a clipboard text, as a paste reads it: every CR removed; lines split
// at LF by SplitText; a last line that is blank (nothing but code units up to U+0020) dropped,
// once; each line split at TAB by SplitText. An empty line gives a row of no fields.
// The CRs go before the line split, so that a CR LF after a quoted line ends that line like a
// lone LF instead of leaving a line of its own: a text with CR LF line breaks, with LF ones and
// without a final line break gives the same rows.
[[nodiscard]] TextBlock PasteRows(std::u16string_view clipboardText);

// The rows of fields of tab-separated text as spreadsheets write it, where a field may hold
// line breaks: rows end at LF or CR LF, fields at TAB; a field that starts with " runs to the
// next " that is not one of a doubled pair and keeps the TABs and line breaks between (a CR LF
// there becomes LF), each doubled pair standing for one "; text after the closing quote up to
// the next TAB or line end is added to the field. An empty line gives a row of no fields; the
// line break that ends the text adds no row.
[[nodiscard]] TextBlock SpreadsheetRows(std::u16string_view text);

// The clipboard text of the cells of `rect` (ordered, inside the grid): rows from top to
// bottom, cells from left to right, a TAB after every cell but the last of its row and CR LF
// after the last, also of the last row. Cell texts go out unchanged, unquoted.
[[nodiscard]] std::u16string SelectionText(const grid::StringGrid& grid, grid::CellRect rect);

// The same text in the form SpreadsheetRows reads: a cell holding a TAB, a line break or a "
// goes out between quotes, each of its " doubled.
[[nodiscard]] std::u16string SpreadsheetText(const grid::StringGrid& grid, grid::CellRect rect);

// True for a text that is empty once the code units up to U+0020 (blanks and control
// characters) are removed from both ends. An ideographic space U+3000 is not blank.
[[nodiscard]] bool IsBlank(std::u16string_view text);

} // namespace edit
