// Writing a Document: the bytes read, with the edited ranges spliced in.

#include "drawing/atomicsave.h"
#include "drawing/document.h"
#include "drawing/pair.h"

#include <algorithm>

namespace drawing {

std::vector<std::string_view> Document::pieces() const {
    // Each cut replaces a byte range of the file read by new pieces; cuts never overlap.
    struct Cut {
        std::size_t begin;
        std::size_t end;
        std::vector<std::string_view> with;
    };
    std::vector<Cut> cuts;
    if (m_handleSeedMoved) {
        const std::string_view trimmed = trimBlanks(m_handleSeedValue);
        const auto begin = static_cast<std::size_t>(trimmed.data() - m_bytes.data());
        cuts.push_back({begin, begin + trimmed.size(), {m_handleSeedText}});
    }
    if (m_modified) {
        for (EntityId id = 0; id < m_readEntityCount; ++id) {
            const EntityRecord& record = m_entities[id];
            if (record.replacement < 0 && !record.erased && !record.hasCopies) {
                continue;
            }
            Cut cut{record.begin, endOf(id), {}};
            if (!record.erased) {
                cut.with.push_back(bytesOf(id));
            }
            if (record.hasCopies) {
                for (EntityId copyId : m_copiesAfter.at(id)) {
                    if (!m_entities[copyId].erased) {
                        cut.with.push_back(bytesOf(copyId));
                    }
                }
            }
            cuts.push_back(std::move(cut));
        }
    }
    // The header normally comes first, but a file may order its sections otherwise.
    std::sort(cuts.begin(), cuts.end(),
              [](const Cut& a, const Cut& b) { return a.begin < b.begin; });

    std::vector<std::string_view> out;
    std::size_t cursor = 0;
    for (const Cut& cut : cuts) {
        if (cut.begin > cursor) {
            out.push_back(m_bytes.substr(cursor, cut.begin - cursor));
        }
        out.insert(out.end(), cut.with.begin(), cut.with.end());
        cursor = cut.end;
    }
    if (cursor < m_bytes.size()) {
        out.push_back(m_bytes.substr(cursor));
    }
    return out;
}

std::string Document::toBytes() const {
    std::string bytes;
    const std::vector<std::string_view> parts = pieces();
    std::size_t size = 0;
    for (std::string_view part : parts) {
        size += part.size();
    }
    bytes.reserve(size);
    for (std::string_view part : parts) {
        bytes.append(part);
    }
    return bytes;
}

void Document::save(const std::filesystem::path& path) const {
    atomicSave(path, pieces());
}

} // namespace drawing
