// SPDX-License-Identifier: Apache-2.0

// Block definitions and layouts: the entities of the BLOCKS section as entities of the
// document, and the paper-space layouts of the OBJECTS section with the spaces they show.

#include "drawing/document.h"
#include "drawing/dxferror.h"
#include "drawing/handletable.h"
#include "drawing/layertable.h"
#include "drawing/pairreader.h"
#include "drawing/recordrules.h"

#include <algorithm>

namespace drawing {

namespace {

// Turns a value that parseReal rejects into a DxfError naming the file, the pair's line plus one
// and the group code, so a bad base-point coordinate stops indexing instead of reading as zero the
// way bad flags or handles do.
double realOf(const Pair& pair, const std::string& file) {
    const std::optional<double> value = parseReal(pair.value);
    if (!value) {
        throw DxfError(file, pair.line + 1,
                       "group " + std::to_string(pair.code) + " needs a finite number");
    }
    return *value;
}

} // namespace

// Scans each BLOCKS section and appends the entities between BLOCK and ENDBLK to m_entities,
// marked inBlock. Each Block keeps the half-open id range [first, end) of its entities, so a
// block's entities always have consecutive ids. `in` says which record the pairs now read belong
// to: a block header, an entity, or a follower record that extends the entity before it. Lookup by
// name is built once all sections are read.
void Document::indexBlocks() {
    for (const SectionRange& range : m_sections) {
        if (range.name != "BLOCKS" || range.end <= range.begin) {
            continue;
        }
        // The reader sees only this section's bytes, but range.line keeps the line numbers it
        // reports those of the whole file.
        PairReader reader(m_bytes.substr(range.begin, range.end - range.begin), m_name, range.line);
        Pair pair;
        enum class In { Nothing, BlockHeader, Entity, Follower };
        In in = In::Nothing;
        bool inBlock = false;
        bool handleSeen = false;
        // Ends the newest entity's span at `end`, the start of the next 0 pair or the section end.
        // Follower records read since the entity began therefore fall inside its span, not into
        // spans of their own.
        auto closeEntity = [&](const char* end) {
            if (in == In::Entity || in == In::Follower) {
                const auto id = static_cast<EntityId>(m_entities.size() - 1);
                setSpan(id, m_entities.back().begin,
                        static_cast<std::size_t>(end - m_bytes.data()));
            }
        };
        while (reader.next(pair)) {
            if (pair.code == 0) {
                const std::string_view type = trimBlanks(pair.value);
                // A follower record (isFollowerRecord) is not pushed as an entity; its pairs are
                // skipped until the next 0 pair.
                if ((in == In::Entity || in == In::Follower) && isFollowerRecord(type)) {
                    in = In::Follower;
                    continue;
                }
                closeEntity(pair.begin);
                in = In::Nothing;
                if (type == "BLOCK") {
                    Block block;
                    // first == end at the start, so a block with no entities has an empty range.
                    block.first = block.end = static_cast<EntityId>(m_entities.size());
                    m_blocks.push_back(block);
                    inBlock = true;
                    in = In::BlockHeader;
                } else if (type == "ENDBLK" || type == "ENDSEC") {
                    // ENDSEC also closes a block, so a section cut short after BLOCK does not draw
                    // later records into that block.
                    inBlock = false;
                } else if (inBlock) {
                    // Only records inside a block become entities here; other types met outside
                    // one leave `in` at Nothing and their pairs are ignored.
                    EntityRecord record;
                    record.begin = static_cast<std::size_t>(pair.begin - m_bytes.data());
                    record.type = noteType(type);
                    record.inBlock = true;
                    m_entities.push_back(record);
                    const auto id = static_cast<EntityId>(m_entities.size() - 1);
                    setLine(id, pair.line);
                    // Each new entity moves the block's end one past itself, so the range always
                    // covers the entities pushed since its BLOCK.
                    m_blocks.back().end = id + 1;
                    in = In::Entity;
                }
                // Reset at every 0 pair, so only the first group 5 of each record is taken as its
                // handle.
                handleSeen = false;
                continue;
            }
            if (in == In::Entity) {
                if (pair.code == 5 && !handleSeen) {
                    handleSeen = true;
                    // A handle that does not parse is kept as 0.
                    const std::int64_t handle = parseHandle(pair.value).value_or(0);
                    const auto id = static_cast<EntityId>(m_entities.size() - 1);
                    m_entities.back().handle = handle;
                    // The index noted the handle as no entity's; a shared one stays with the
                    // record that had it first (a repair sorts that out).
                    const HandleTable::Entry* entry = m_handles->find(handle);
                    // The line check ties the table entry to this very record and not to another
                    // record that carries the same handle.
                    if (entry != nullptr && entry->value == kNotAnEntity &&
                        entry->line == lineOf(id)) {
                        m_handles->assign(handle, id);
                    }
                } else if (pair.code == 67) {
                    // Only a value of exactly 1 marks paper space; a missing or unparsable value
                    // reads as 0.
                    m_entities.back().paperSpace = parseInteger(pair.value).value_or(0) == 1;
                }
                continue;
            }
            // Pairs of follower records and pairs outside any record are skipped.
            if (in != In::BlockHeader) {
                continue;
            }
            Block& block = m_blocks.back();
            switch (pair.code) {
            case 2:
                // Only the first group 2 names the block.
                if (block.name.empty()) {
                    block.name = trimBlanks(pair.value);
                }
                break;
            case 5:
                block.handle = parseHandle(pair.value).value_or(0);
                break;
            case 330:
                block.recordHandle = parseHandle(pair.value).value_or(0);
                break;
            case 70:
                block.flags = static_cast<int>(parseInteger(pair.value).value_or(0));
                break;
            case 10:
                block.base.x = realOf(pair, m_name);
                break;
            case 20:
                block.base.y = realOf(pair, m_name);
                break;
            case 30:
                block.base.z = realOf(pair, m_name);
                break;
            default:
                break;
            }
        }
        // The last entity of a section has no following 0 pair, so its span ends at the section
        // end.
        closeEntity(m_bytes.data() + range.end);
    }
    m_blocksByName.reserve(m_blocks.size());
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        // emplace does not overwrite: when two blocks give the same tableKey, findBlock returns
        // the one read first.
        m_blocksByName.emplace(tableKey(m_blocks[i].name), i);
    }
}

const Document::Block* Document::findBlock(std::string_view name) const {
    const auto it = m_blocksByName.find(tableKey(name));
    return it == m_blocksByName.end() ? nullptr : &m_blocks[it->second];
}

// Finds the index of the block that holds an entity. A copy is looked up by the read entity it was
// placed after, since copies have ids past every block's range.
std::optional<std::size_t> Document::blockOf(EntityId id) const {
    if (id >= m_entities.size() || !m_entities[id].inBlock) {
        return std::nullopt;
    }
    const EntityId read = m_entities[id].copy ? m_copyAnchors[id - m_readEntityCount] : id;
    // Relies on m_blocks being ordered by `first`, as indexBlocks pushes them. upper_bound lands
    // on the first block starting after `read`, and the one before it is the last block starting
    // at or before it. Example: A [0,2), B [2,2) empty, C [2,5); entity 2 lands past C, so C is
    // taken and B is passed over.
    const auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), read,
                                     [](EntityId at, const Block& b) { return at < b.first; });
    if (it == m_blocks.begin()) {
        return std::nullopt;
    }
    const auto block = static_cast<std::size_t>(it - m_blocks.begin() - 1);
    // The entity lies past the end of the last block that starts before it, so no block holds it.
    if (read >= m_blocks[block].end) {
        return std::nullopt;
    }
    return block;
}

// Lists the paper layouts. It first maps each BLOCK_RECORD handle in TABLES to the record's name.
// It then reads the LAYOUT objects in OBJECTS and follows each one's record handle to
// "*PAPER_SPACE" or to a block of that name. Layouts named "Model", and those whose record or
// block is not found, are left out.
std::vector<Document::Layout> Document::layouts() const {
    // The block records: which name each handle stands for.
    std::unordered_map<std::int64_t, std::string_view> recordNames;
    if (const std::optional<SectionText> tables = section("TABLES")) {
        PairReader reader(tables->bytes, m_name, tables->firstLine);
        Pair pair;
        bool inRecord = false;
        std::int64_t handle = 0;
        std::string_view name;
        auto close = [&] {
            // A record with no handle, or one that does not parse, is not noted.
            if (inRecord && handle != 0) {
                recordNames.emplace(handle, name);
            }
        };
        while (reader.next(pair)) {
            if (pair.code == 0) {
                close();
                // Every 0 pair ends the record before it, so the last BLOCK_RECORD is closed after
                // the loop.
                inRecord = trimBlanks(pair.value) == "BLOCK_RECORD";
                handle = 0;
                name = {};
            } else if (inRecord && pair.code == 5 && handle == 0) {
                handle = parseHandle(pair.value).value_or(0);
            } else if (inRecord && pair.code == 2 && name.empty()) {
                name = trimBlanks(pair.value);
            }
        }
        close();
    }
    std::vector<Layout> layouts;
    const std::optional<SectionText> objects = section("OBJECTS");
    if (!objects) {
        return layouts;
    }
    PairReader reader(objects->bytes, m_name, objects->firstLine);
    Pair pair;
    bool inLayout = false;
    bool layoutData = false; // past "100 AcDbLayout": groups 1, 71 and 330 are the layout's
    std::string_view name;
    int tabOrder = 0;
    std::int64_t record = 0;
    auto close = [&] {
        // The name is compared as read, after trimming and without case folding.
        if (!inLayout || trimBlanks(name) == "Model") {
            return;
        }
        const auto it = recordNames.find(record);
        if (it == recordNames.end()) {
            return;
        }
        Layout layout;
        // Layout names are text from the file, so they are decoded with the drawing's codec.
        layout.name = m_codec.decode(name);
        layout.tabOrder = tabOrder;
        if (tableKey(it->second) == "*PAPER_SPACE") {
            layout.space.kind = Space::Kind::Paper;
        } else if (const auto found = m_blocksByName.find(tableKey(it->second));
                   found != m_blocksByName.end()) {
            layout.space.kind = Space::Kind::Block;
            layout.space.block = found->second;
        } else {
            return;
        }
        layouts.push_back(std::move(layout));
    };
    while (reader.next(pair)) {
        if (pair.code == 0) {
            close();
            inLayout = trimBlanks(pair.value) == "LAYOUT";
            layoutData = false;
            name = {};
            tabOrder = 0;
            record = 0;
            continue;
        }
        if (!inLayout) {
            continue;
        }
        if (pair.code == 100) {
            // Any other subclass marker turns layoutData off, so groups 1, 71 and 330 of the
            // object's other subclasses are not taken. The 330 that comes before the marker is
            // left out too.
            layoutData = trimBlanks(pair.value) == "AcDbLayout";
        } else if (layoutData && pair.code == 1) {
            name = pair.value;
        } else if (layoutData && pair.code == 71) {
            tabOrder = static_cast<int>(parseInteger(pair.value).value_or(0));
        } else if (layoutData && pair.code == 330 && record == 0) {
            // Only the first 330 after the marker counts as the block record.
            record = parseHandle(pair.value).value_or(0);
        }
    }
    close();
    // stable_sort keeps file order among layouts with the same tab order.
    std::stable_sort(layouts.begin(), layouts.end(),
                     [](const Layout& a, const Layout& b) { return a.tabOrder < b.tabOrder; });
    return layouts;
}

} // namespace drawing
