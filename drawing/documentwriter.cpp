// SPDX-License-Identifier: Apache-2.0

// Writing a Document: the bytes read, with the edited ranges spliced in.

#include "drawing/atomicsave.h"
#include "drawing/document.h"
#include "drawing/pair.h"

#include <algorithm>
#include <cstdint>

namespace drawing {

std::vector<std::string_view> Document::pieces() const {
    // The bytes read, cut where an edit replaced a range by new pieces: the handle seed's
    // value, the handles a repair renumbered outside ENTITIES, and each entity edited, erased,
    // followed by copies or repaired. The entities read lie in the file in the order of their
    // ids; the header normally comes before them, but a file may order its sections otherwise.
    // Cuts never overlap.
    std::vector<std::string_view> out;
    std::size_t cursor = 0;
    auto cut = [&](std::size_t begin, std::size_t end) {
        if (begin > cursor) {
            out.push_back(m_bytes.substr(cursor, begin - cursor));
        }
        cursor = end;
    };
    // The value ranges outside ENTITIES, in file order.
    struct ValueCut {
        std::size_t begin;
        std::size_t end;
        std::string_view text;
    };
    std::vector<ValueCut> values;
    values.reserve(m_patches.size() + 1);
    for (const Patch& patch : m_patches) {
        values.push_back({patch.begin, patch.end, patch.text});
    }
    if (m_handleSeedMoved) {
        const std::string_view trimmed = trimBlanks(m_handleSeedValue);
        const auto begin = static_cast<std::size_t>(trimmed.data() - m_bytes.data());
        values.push_back({begin, begin + trimmed.size(), m_handleSeedText});
        std::sort(values.begin(), values.end(),
                  [](const ValueCut& a, const ValueCut& b) { return a.begin < b.begin; });
    }
    std::size_t nextValue = 0;
    auto valuesBefore = [&](std::size_t at) {
        for (; nextValue < values.size() && values[nextValue].begin < at; ++nextValue) {
            cut(values[nextValue].begin, values[nextValue].end);
            out.push_back(values[nextValue].text);
        }
    };
    // The entities changed, in file order: those of ENTITIES and those of block definitions
    // are two runs of ids, each in file order.
    std::vector<EntityId> changed;
    if (m_modified || m_entitiesRepaired) {
        for (EntityId id = 0; id < m_readEntityCount; ++id) {
            const EntityRecord& record = m_entities[id];
            if (record.replacement >= 0 || record.erased || record.hasCopies) {
                changed.push_back(id);
            }
        }
        std::stable_sort(changed.begin(), changed.end(), [&](EntityId a, EntityId b) {
            return m_entities[a].begin < m_entities[b].begin;
        });
    }
    for (const EntityId id : changed) {
        const EntityRecord& record = m_entities[id];
        valuesBefore(record.begin);
        cut(record.begin, endOf(id));
        if (!record.erased) {
            out.push_back(bytesOf(id));
        }
        if (record.hasCopies) {
            for (EntityId copyId : m_copiesAfter.at(id)) {
                if (!m_entities[copyId].erased) {
                    out.push_back(bytesOf(copyId));
                }
            }
        }
    }
    valuesBefore(m_bytes.size() + 1);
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
    const auto base = reinterpret_cast<std::uintptr_t>(m_bytes.data());
    const std::size_t size = m_bytes.size();
    std::size_t released = 0;
    // Long untouched ranges go in runs of a few megabytes, so that their pages are let go
    // as the save runs through them, and the next run's are brought back ahead of it when
    // they were let go before.
    constexpr std::size_t kRun = std::size_t{4} << 20;
    std::vector<std::string_view> parts;
    for (std::string_view piece : pieces()) {
        while (piece.size() > kRun) {
            parts.push_back(piece.substr(0, kRun));
            piece.remove_prefix(kRun);
        }
        parts.push_back(piece);
    }
    m_file.populatePages(0, kRun);
    atomicSave(path, parts, [&](std::span<const std::string_view> written) {
        // The pieces taken from the file run forward through it: every byte before the end
        // of the last one is written.
        for (auto it = written.rbegin(); it != written.rend(); ++it) {
            const auto at = reinterpret_cast<std::uintptr_t>(it->data());
            if (at >= base && at - base < size) {
                const std::size_t end = at - base + it->size();
                m_file.releasePages(released, end);
                m_file.populatePages(end, end + kRun);
                released = end;
                break;
            }
        }
    });
}

void Document::releaseFilePages() const noexcept {
    m_file.releasePages(0, m_bytes.size());
}

} // namespace drawing
