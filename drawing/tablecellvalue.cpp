// SPDX-License-Identifier: Apache-2.0

#include "drawing/tablecellvalue.h"

#include "drawing/dxferror.h"
#include "drawing/pairsplice.h"
#include "drawing/textcodec.h"

#include <algorithm>

namespace drawing {

std::u16string TableCellValue::text(const TextCodec& codec) const {
    std::u16string result;
    for (const Pair& pair : textPairs) {
        result += codec.decode(pair.value);
    }
    return result;
}

std::u16string TableCellValue::shown(const TextCodec& codec) const {
    return shownPair ? codec.decode(shownPair->value) : std::u16string();
}

std::u16string TableCellValue::cellText(const TextCodec& codec) const {
    // Falls back to group 302 only when no text pair was read; a value whose text pairs are all
    // empty still reads as empty, not as its shown value.
    return textPairs.empty() ? shown(codec) : text(codec);
}

TableCellValue readTableCellValue(PairReader& reader, const std::string& fileName,
                                  std::size_t openLine) {
    TableCellValue value;
    value.line = openLine;
    // Only the first group 90 of a block sets dataType, since later 90s belong to a value of
    // another type.
    bool typeSeen = false;
    // A bad number is reported at the pair's own line, while the errors for an unfinished block
    // name openLine.
    auto integer = [&](const Pair& pair) {
        const std::optional<std::int64_t> number = parseInteger(pair.value);
        if (!number) {
            throw DxfError(fileName, pair.line,
                           "table cell value: group " + std::to_string(pair.code) +
                               " needs an integer");
        }
        return *number;
    };
    Pair pair;
    while (reader.next(pair)) {
        switch (pair.code) {
        // The reader stops just past the end marker, so a caller reading the enclosing object goes
        // on with the pair after it.
        case 304:
            return value;
        case 0:
            throw DxfError(fileName, openLine,
                           "table cell value: no ACVALUE_END before the record ends");
        case 93:
            value.flags = integer(pair);
            break;
        case 90:
            // The first one is the data type; a later one belongs to a value of another type.
            if (!typeSeen) {
                value.dataType = integer(pair);
                typeSeen = true;
            }
            break;
        // Groups 1, 2 and 3 are kept in file order whatever their mix; rewriteTableCellValue
        // copies the style of the first one and replaces all of them.
        case 1:
        case 2:
        case 3:
            value.textPairs.push_back(pair);
            break;
        // When a block holds several 302 pairs, the last one wins.
        case 302:
            value.shownPair = pair;
            break;
        // Flags aside, groups such as unit type (94) and format (300) are not kept; they stay
        // untouched in the bytes.
        default:
            break;
        }
    }
    throw DxfError(fileName, openLine, "table cell value: no ACVALUE_END before the drawing ends");
}

// The first pair that is not group 1 gives the continuation code, and the block counts as
// chunks-first when the string does not open with group 1. For example, pairs 3, 3, 1 give {3,
// true}, and pairs 1, 2 give {2, false}. No text pairs, or only group-1 pairs, give nothing.
std::optional<TextChunking> chunkingOf(const TableCellValue& value) {
    for (const Pair& pair : value.textPairs) {
        if (pair.code != 1) {
            return TextChunking{pair.code, value.textPairs.front().code != 1};
        }
    }
    return std::nullopt;
}

namespace {

// raw cut into the parts its pairs hold, in text order, never inside a surrogate pair.
std::vector<std::u16string_view> partsOf(std::u16string_view raw, bool chunksFirst) {
    // Only called while rest is longer than kTableTextChunk, so unit 249 exists. If that unit is a
    // high surrogate, the chunk shrinks to 249 units so that the surrogate pair stays whole in the
    // next part.
    auto cut = [&](std::u16string_view rest) {
        std::size_t length = kTableTextChunk;
        if (rest[length - 1] >= 0xD800 && rest[length - 1] <= 0xDBFF) {
            --length;
        }
        return length;
    };
    std::vector<std::u16string_view> parts;
    if (chunksFirst) {
        // Full chunks, then the rest (at most a chunk) in group 1.
        while (raw.size() > kTableTextChunk) {
            const std::size_t length = cut(raw);
            parts.push_back(raw.substr(0, length));
            raw.remove_prefix(length);
        }
        parts.push_back(raw);
    } else {
        // Group 1 holds the first chunk, the continuation the rest.
        do {
            const std::size_t length = raw.size() > kTableTextChunk ? cut(raw) : raw.size();
            parts.push_back(raw.substr(0, length));
            raw.remove_prefix(length);
        } while (!raw.empty());
    }
    return parts;
}

} // namespace

std::vector<Splice> rewriteTableCellValue(std::string_view recordBytes, const TableCellValue& value,
                                          std::u16string_view raw, const TextCodec& codec,
                                          TextChunking chunking) {
    std::vector<Splice> splices;
    // value must hold at least one text pair: front() gives the template for every new pair's
    // layout.
    const Pair& like = value.textPairs.front();
    const std::vector<std::u16string_view> parts = partsOf(raw, chunking.chunksFirst);
    if (parts.size() == 1 && value.textPairs.size() == 1) {
        // The common case: one value line changes, its code line and line end stay.
        const std::size_t begin = offsetIn(recordBytes, like.value.data());
        splices.push_back({begin, begin + like.value.size(), codec.encode(raw)});
    } else {
        std::string text;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // For example, three parts with chunking {3, true} are written as groups 3, 3, 1,
            // while with {2, false} they are written as 1, 2, 2.
            const bool groupOne = chunking.chunksFirst ? i + 1 == parts.size() : i == 0;
            text += pairLineLike(like, groupOne ? 1 : chunking.code, codec.encode(parts[i]));
        }
        // The new pairs stand where the first old one stood; the others go.
        for (std::size_t i = 0; i < value.textPairs.size(); ++i) {
            const Pair& pair = value.textPairs[i];
            // Each old pair is cut out from its begin to its end offset; the first cut is replaced
            // by the whole new run and the rest by nothing.
            splices.push_back({offsetIn(recordBytes, pair.begin), offsetIn(recordBytes, pair.end),
                               i == 0 ? text : std::string()});
        }
    }
    if (value.shownPair) {
        const Pair& shown = *value.shownPair;
        // A blank 302 next to a non-empty string is left blank, so a file whose writer leaves 302
        // empty stays so. With no text pairs, any_of is false and 302 is rewritten.
        const bool leftEmpty = trimBlanks(shown.value).empty() &&
                               std::any_of(value.textPairs.begin(), value.textPairs.end(),
                                           [](const Pair& p) { return !p.value.empty(); });
        if (!leftEmpty) {
            const std::size_t begin = offsetIn(recordBytes, shown.value.data());
            // The shown value takes raw whole in its single line, unchunked.
            splices.push_back({begin, begin + shown.value.size(), codec.encode(raw)});
        }
    }
    return splices;
}

} // namespace drawing
