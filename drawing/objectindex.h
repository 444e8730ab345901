// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/entityview.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace drawing {

class TextCodec;

// The records of a drawing's OBJECTS section by handle, read once: what the entities of the
// drawing point at (dictionaries, records of extended data, a table's contents, fields). Views
// look at the section's bytes and stay valid while they do.
class ObjectIndex {
public:
    // section: the OBJECTS section's bytes (from its "0 SECTION" pair through "0 ENDSEC", as
    // Document::section gives them) and the line they start on. fileName and codec must outlive
    // the index. Throws DxfError when the bytes do not split into pairs.
    ObjectIndex(std::string_view section, std::size_t firstLine, const std::string& fileName,
                const TextCodec& codec);

    // The record with this handle (group 5), from its "0 TYPE" pair up to the next record;
    // nothing for 0 and for handles no record holds. Where two records hold one handle, the
    // first.
    std::optional<EntityView> find(std::int64_t handle) const;
    std::size_t size() const noexcept { return m_records.size(); }

private:
    struct Record {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t line = 0;
    };
    std::string_view m_section;
    const std::string* m_fileName;
    const TextCodec* m_codec;
    std::unordered_map<std::int64_t, Record> m_records;
};

} // namespace drawing
