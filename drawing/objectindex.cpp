// SPDX-License-Identifier: Apache-2.0

#include "drawing/objectindex.h"

#include "drawing/pairreader.h"

namespace drawing {

// Each code-0 pair closes the record before it and opens the next. A record therefore runs from
// its "0 TYPE" pair to the first byte of the next one, and the last record ends at the section's
// end.
ObjectIndex::ObjectIndex(std::string_view section, std::size_t firstLine,
                         const std::string& fileName, const TextCodec& codec)
    : m_section(section), m_fileName(&fileName), m_codec(&codec) {
    PairReader reader(section, fileName, firstLine);
    Pair pair;
    // The record being read: where it begins, its line, and its handle once met.
    std::optional<Record> open;
    std::int64_t handle = 0;
    bool handleSeen = false;
    auto close = [&](std::size_t end) {
        if (open && handle != 0) {
            open->end = end;
            // Records without a group 5, or whose handle is empty or unreadable, are dropped.
            // try_emplace keeps the first record of a repeated handle.
            m_records.try_emplace(handle, *open);
        }
    };
    while (reader.next(pair)) {
        // Offsets into section rather than pointers, so find can cut the record back out as a
        // substring.
        const std::size_t at = static_cast<std::size_t>(pair.begin - section.data());
        if (pair.code == 0) {
            close(at);
            open = Record{at, at, pair.line};
            handle = 0;
            handleSeen = false;
        } else if (pair.code == 5 && open && !handleSeen) {
            handle = parseHandle(pair.value).value_or(0);
            handleSeen = true;
        }
    }
    close(section.size());
}

std::optional<EntityView> ObjectIndex::find(std::int64_t handle) const {
    if (handle == 0) {
        return std::nullopt;
    }
    const auto found = m_records.find(handle);
    if (found == m_records.end()) {
        return std::nullopt;
    }
    const Record& record = found->second;
    return EntityView(m_section.substr(record.begin, record.end - record.begin), record.line,
                      *m_fileName, *m_codec);
}

} // namespace drawing
