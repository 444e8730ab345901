// SPDX-License-Identifier: Apache-2.0

// Duplicate handles, repaired as a CAD's audit repairs them: every record but one of those
// sharing a handle gets a fresh one. Which record keeps the handle matters only where
// something refers to it: pointers in DXF come in pairs (an owner lists what it owns and each
// owned record names its owner; a reactor points back at what it reacts to), so a pointer to a
// shared handle is taken to mean the one record among those sharing it that points back at
// the pointer's own record. Where no such single record exists, the drawing is refused.

#include "drawing/document.h"
#include "drawing/dxferror.h"
#include "drawing/handletable.h"
#include "drawing/pairreader.h"
#include "drawing/recordrules.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace drawing {

namespace {

// Group codes whose values are handles of other records: arbitrary, soft and hard pointers and
// owners, the handles of extended data.
bool isPointerCode(int code) {
    return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 ||
           code == 481 || code == 1005;
}

// A record that holds a duplicated handle or refers to one.
struct Record {
    std::string_view type;
    std::size_t line = 0;
    std::size_t begin = 0;      // of its "0 TYPE" pair
    bool inEntityBytes = false; // in ENTITIES or a block definition: an entity's bytes hold it
    std::int64_t handle = 0;
    std::size_t handleBegin = 0, handleEnd = 0; // its handle's digits
    std::vector<std::int64_t> pointers;
    std::vector<std::size_t> pointerLines;
};

struct Pointer {
    const Record* from = nullptr; // nullptr: a header variable
    std::size_t line = 0;
};

} // namespace

void Document::repairDuplicateHandles() {
    std::unordered_set<std::int64_t> duplicated;
    for (const DuplicateHandle& duplicate : m_duplicateHandles) {
        duplicated.insert(duplicate.handle);
    }

    // One more pass over the records, the way the index reads them, keeping those that hold
    // a duplicated handle or point at one.
    std::vector<Record> records;
    std::vector<Pointer> headerPointers;
    std::vector<std::int64_t> headerPointerHandles;
    {
        PairReader reader(m_bytes, m_name);
        Pair pair;
        std::string_view section;
        bool inSection = false;
        bool open = false;
        bool handleSeen = false;
        int handleCode = 5;
        Record current;
        auto close = [&] {
            if (open && (duplicated.contains(current.handle) ||
                         std::any_of(current.pointers.begin(), current.pointers.end(),
                                     [&](std::int64_t h) { return duplicated.contains(h); }))) {
                records.push_back(std::move(current));
            }
            open = false;
        };
        while (reader.next(pair)) {
            if (pair.code == 0) {
                close();
                const std::string_view type = trimBlanks(pair.value);
                if (type == "SECTION") {
                    Pair name;
                    if (reader.next(name)) {
                        section = trimBlanks(name.value);
                    }
                    inSection = true;
                } else if (type == "ENDSEC") {
                    inSection = false;
                } else if (type == "EOF") {
                    break;
                } else if (inSection && (section == "TABLES" || section == "BLOCKS" ||
                                         section == "ENTITIES" || section == "OBJECTS")) {
                    current = Record{};
                    current.type = type;
                    current.line = pair.line;
                    current.begin = static_cast<std::size_t>(pair.begin - m_bytes.data());
                    current.inEntityBytes = section == "ENTITIES" || section == "BLOCKS";
                    handleCode = type == "DIMSTYLE" ? 105 : 5;
                    handleSeen = false;
                    open = true;
                }
                continue;
            }
            if (!isPointerCode(pair.code) && !(open && pair.code == handleCode && !handleSeen)) {
                continue;
            }
            const std::optional<std::int64_t> handle = parseHandle(pair.value);
            if (!open) {
                if (inSection && section == "HEADER" && handle && duplicated.contains(*handle)) {
                    headerPointers.push_back({nullptr, pair.line + 1});
                    headerPointerHandles.push_back(*handle);
                }
                continue;
            }
            if (pair.code == handleCode && !handleSeen) {
                handleSeen = true;
                const std::string_view digits = trimBlanks(pair.value);
                current.handle = handle.value_or(0);
                current.handleBegin = static_cast<std::size_t>(digits.data() - m_bytes.data());
                current.handleEnd = current.handleBegin + digits.size();
            } else if (handle) {
                current.pointers.push_back(*handle);
                current.pointerLines.push_back(pair.line + 1);
            }
        }
        close();
    }

    // The entity whose bytes hold a record (itself, or the one it follows), by the record's
    // offset: the entities read, in file order.
    std::vector<EntityId> byOffset(m_readEntityCount);
    for (EntityId id = 0; id < m_readEntityCount; ++id) {
        byOffset[id] = id;
    }
    std::sort(byOffset.begin(), byOffset.end(),
              [&](EntityId a, EntityId b) { return m_entities[a].begin < m_entities[b].begin; });
    auto entityHolding = [&](const Record& record) -> std::optional<EntityId> {
        if (!record.inEntityBytes) {
            return std::nullopt;
        }
        auto it = std::upper_bound(
            byOffset.begin(), byOffset.end(), record.begin,
            [&](std::size_t at, EntityId id) { return at < m_entities[id].begin; });
        if (it == byOffset.begin()) {
            return std::nullopt;
        }
        const EntityId id = *--it;
        if (record.begin >= endOf(id)) {
            return std::nullopt; // a BLOCK or ENDBLK record
        }
        return id;
    };

    // Each duplicated handle in the order it was first met again.
    std::unordered_set<std::int64_t> done;
    struct Renumber {
        const Record* record;
        std::int64_t from;
    };
    std::vector<Renumber> renumbered;
    for (const DuplicateHandle& duplicate : m_duplicateHandles) {
        const std::int64_t shared = duplicate.handle;
        if (!done.insert(shared).second) {
            continue;
        }
        std::vector<const Record*> holders;
        for (const Record& record : records) {
            if (record.handle == shared) {
                holders.push_back(&record);
            }
        }
        if (holders.size() < 2) {
            continue; // cannot happen: the index met it twice
        }
        auto refuse = [&](std::size_t line, const std::string& why) {
            throw DxfError(m_name, line,
                           "duplicate handle " + printable(holders[1]->type) + " " +
                               handleText(shared, "") + " (already used at line " +
                               std::to_string(holders[0]->line) + " by " +
                               printable(holders[0]->type) + "): " + why);
        };
        std::vector<Pointer> pointers;
        for (std::size_t i = 0; i < headerPointers.size(); ++i) {
            if (headerPointerHandles[i] == shared) {
                pointers.push_back(headerPointers[i]);
            }
        }
        for (const Record& record : records) {
            for (std::size_t i = 0; i < record.pointers.size(); ++i) {
                if (record.pointers[i] == shared) {
                    pointers.push_back({&record, record.pointerLines[i]});
                }
            }
        }
        const Record* keeper = nullptr;
        for (const Pointer& pointer : pointers) {
            const std::string cannotTell = "the pointer at line " + std::to_string(pointer.line) +
                                           " refers to it, and which of the records it means "
                                           "cannot be told";
            if (pointer.from == nullptr || pointer.from->handle == 0 ||
                pointer.from->handle == shared) {
                refuse(pointer.line, cannotTell);
            }
            const Record* meant = nullptr;
            for (const Record* holder : holders) {
                const auto& back = holder->pointers;
                if (std::find(back.begin(), back.end(), pointer.from->handle) != back.end()) {
                    if (meant != nullptr) {
                        refuse(pointer.line, cannotTell);
                    }
                    meant = holder;
                }
            }
            if (meant == nullptr || (keeper != nullptr && keeper != meant)) {
                refuse(pointer.line, cannotTell);
            }
            keeper = meant;
        }
        if (keeper == nullptr) {
            keeper = holders.front();
        }
        for (const Record* holder : holders) {
            if (holder != keeper) {
                renumbered.push_back({holder, shared});
            }
        }
        // The handle table holds the first record met with the handle: the keeper's now.
        if (keeper != holders.front()) {
            std::uint32_t value = kNotAnEntity;
            if (const auto id = entityHolding(*keeper);
                id && m_entities[*id].begin == keeper->begin) {
                value = *id;
            }
            m_handles->assign(shared, value);
        }
    }

    // Fresh handles in file order, each written where the old one stood.
    std::sort(renumbered.begin(), renumbered.end(), [](const Renumber& a, const Renumber& b) {
        return a.record->begin < b.record->begin;
    });
    std::unordered_map<EntityId, std::vector<Patch>> entityPatches;
    std::vector<EntityId> patchedEntities;
    for (const Renumber& r : renumbered) {
        const Record& record = *r.record;
        const std::int64_t fresh = takeFreshHandle();
        Patch patch{record.handleBegin, record.handleEnd,
                    handleText(fresh, m_bytes.substr(record.handleBegin,
                                                     record.handleEnd - record.handleBegin))};
        std::uint32_t value = kNotAnEntity;
        if (const auto id = entityHolding(record)) {
            if (m_entities[*id].begin == record.begin) {
                m_entities[*id].handle = fresh;
                value = *id;
            }
            if (entityPatches.find(*id) == entityPatches.end()) {
                patchedEntities.push_back(*id);
            }
            entityPatches[*id].push_back(std::move(patch));
        } else {
            m_patches.push_back(std::move(patch));
        }
        m_handles->insert(fresh, value, record.line);
        m_handleRepairs.push_back({std::string(record.type), record.line, r.from, fresh});
    }
    for (const EntityId id : patchedEntities) {
        const std::size_t begin = m_entities[id].begin;
        const std::string_view bytes = bytesOf(id);
        std::string text;
        std::size_t cursor = 0;
        for (const Patch& patch : entityPatches[id]) {
            text.append(bytes.substr(cursor, patch.begin - begin - cursor));
            text.append(patch.text);
            cursor = patch.end - begin;
        }
        text.append(bytes.substr(cursor));
        m_entities[id].replacement = static_cast<std::int32_t>(m_replacements.size());
        m_replacements.push_back(std::move(text));
        m_entitiesRepaired = true;
    }
    m_duplicateHandles.clear();
    m_duplicateHandles.shrink_to_fit();
}

} // namespace drawing
