// SPDX-License-Identifier: Apache-2.0

#pragma once

// Splicing new values into a record's pairs, so that every other byte of the record (padding,
// line ends, the pairs not touched) stays as read: the edits of a drawing and the rewrites of
// a table object's cells both work this way.

#include "drawing/pair.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace drawing {

// A change to a record's bytes: replace [begin, end) (offsets into the bytes) by text.
struct Splice {
    std::size_t begin;
    std::size_t end;
    std::string text;
};

// bytes with the splices (which must not overlap) applied, in an exactly sized string.
std::string applySplices(std::string_view bytes, std::vector<Splice> splices);

// The offset of p, which points into bytes.
std::size_t offsetIn(std::string_view bytes, const char* p);

// The range of a value within bytes without the blanks around it, so that padding is kept.
std::pair<std::size_t, std::size_t> trimmedValueRange(std::string_view bytes, const Pair& pair);

// A real as DXF writers write them: the shortest text that reads back as the same double,
// always with a decimal point or exponent so that it reads as a real.
std::string formatReal(double value);

// A code line for code in the style of like's code line (padding, right alignment, line end).
std::string codeLineLike(const Pair& like, int code);

// The line end of a pair's value line ("\n" when it had none: the last line of a file).
std::string_view lineEndOf(const Pair& pair);

// A whole pair (code line and value line) for code and value, in the style of like's lines.
std::string pairLineLike(const Pair& like, int code, std::string_view value);

} // namespace drawing
