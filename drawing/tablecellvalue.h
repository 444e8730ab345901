// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/pair.h"
#include "drawing/pairreader.h"
#include "drawing/pairsplice.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drawing {

class TextCodec;

// A value that a table object keeps for a cell, as pairs viewed in the bytes read. Newer files
// write it as a block from a marker ("301 CELL_VALUE" in the entity, "300 VALUE" in the
// table-content object) up to "304 ACVALUE_END": flags (93), data type (90), the value in the
// groups its type uses (a string in group 1, a long one continued in groups 2 or 3), unit type
// (94), format (300) and the value as shown (302). Older files keep only a text cell's string,
// in the cell's own groups 1, 2 and 3.
struct TableCellValue {
    // Data types (group 90) as the CAD's value type numbers them.
    static constexpr std::int64_t kUnknown = 0;
    static constexpr std::int64_t kLong = 1;
    static constexpr std::int64_t kDouble = 2;
    static constexpr std::int64_t kString = 4;
    static constexpr std::int64_t kDate = 8;

    std::int64_t flags = 0;
    std::int64_t dataType = kUnknown;
    // The string's pairs in file order: group 1 and the continuation groups of a long string.
    std::vector<Pair> textPairs;
    // Group 302, the value as shown, when present.
    std::optional<Pair> shownPair;
    // The line of the marker that opened the block, or of the first text pair.
    std::size_t line = 0;

    bool isString() const noexcept { return dataType == kString; }
    // The string: the text pairs decoded, each on its own (a writer encodes each alone), and
    // joined in file order.
    std::u16string text(const TextCodec& codec) const;
    // Group 302 decoded; empty when absent.
    std::u16string shown(const TextCodec& codec) const;
    // What a cell holding this value reads as: its string, or what it shows when it holds no
    // string (a number, a date).
    std::u16string cellText(const TextCodec& codec) const;
};

// Reads a value block from reader, which stands just after the block's opening marker (on line
// openLine), through its "304 ACVALUE_END" pair. Throws DxfError naming the file and openLine
// when the record ends first, and when a number does not read.
TableCellValue readTableCellValue(PairReader& reader, const std::string& fileName,
                                  std::size_t openLine);

// How a long string is spread over pairs: the code of its continuation pairs, and whether they
// come first with group 1 holding the last part (as MTEXT does) or group 1 holds the first part.
struct TextChunking {
    int code = 2;
    bool chunksFirst = true;
    friend bool operator==(const TextChunking&, const TextChunking&) = default;
};
// The chunking value shows, or nothing when its string stands in one pair.
std::optional<TextChunking> chunkingOf(const TableCellValue& value);

// Characters a string pair holds at most before a long string continues in the next one.
inline constexpr std::size_t kTableTextChunk = 250;
// Bytes a value line may hold (DXF's limit for long strings since release 2000).
inline constexpr std::size_t kMaxValueLineBytes = 2049;

// The splices that make value (read from recordBytes, which must hold text pairs) hold raw: its
// text pairs give way to new ones (one group 1, or chunks as chunking says for a string longer
// than kTableTextChunk) in the style of its first text pair, and its group 302 takes raw too,
// unless it was empty beside a string that was not (a writer that leaves it empty). Each pair
// is encoded on its own with codec.
std::vector<Splice> rewriteTableCellValue(std::string_view recordBytes, const TableCellValue& value,
                                          std::u16string_view raw, const TextCodec& codec,
                                          TextChunking chunking);

} // namespace drawing
