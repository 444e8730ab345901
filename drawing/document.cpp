// SPDX-License-Identifier: Apache-2.0

#include "drawing/document.h"

#include "drawing/dxferror.h"
#include "drawing/handletable.h"
#include "drawing/recordrules.h"

#include <stdexcept>
#include <utility>

namespace drawing {

// m_bytes is taken from m_file, which is declared and so built before it. The codec starts with no
// version and no code page until readHeaderVariables replaces it.
Document::Document(FileBuffer file, std::string name)
    : m_name(std::move(name)), m_file(std::move(file)), m_bytes(m_file.bytes()), m_codec("", ""),
      m_handles(std::make_unique<HandleTable>()) {}

Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

// index() runs on the local document before it is returned, so a DxfError from indexing leaves no
// Document behind for the caller.
Document Document::fromBytes(std::string bytes, std::string name) {
    Document document(FileBuffer::copyOf(bytes), std::move(name));
    document.index();
    return document;
}

// The path's text is both the name in error messages and the default target of save().
Document Document::open(const std::filesystem::path& path, FileAccess access) {
    std::string name = path.string();
    FileBuffer file = FileBuffer::read(path, access, name);
    Document document(std::move(file), std::move(name));
    document.index();
    return document;
}

void Document::readHeaderVariables() {
    const std::optional<std::string_view> version = headerValue("$ACADVER");
    m_acadVersion = version ? std::string(trimBlanks(*version)) : std::string();
    const std::optional<std::string_view> codePage = headerValue("$DWGCODEPAGE");
    try {
        m_codec = TextCodec(m_acadVersion, codePage ? trimBlanks(*codePage) : std::string_view());
    } catch (const std::invalid_argument& error) {
        std::size_t line = 0;
        for (const HeaderVariable& variable : m_header) {
            if (variable.name == "$DWGCODEPAGE") {
                line = variable.line + 1;
            }
        }
        throw DxfError(m_name, line, error.what());
    }
    // Only the first $HANDSEED that has a value counts; the loop stops there.
    for (const HeaderVariable& variable : m_header) {
        if (variable.name == "$HANDSEED" && variable.hasValue) {
            // The seed is rewritten when copies take fresh handles: it must be the handle
            // group, or the rewrite would put a handle where a number belongs.
            if (variable.firstCode != 5) {
                std::string reason = "$HANDSEED is given in group ";
                reason += std::to_string(variable.firstCode);
                reason += ", not in group 5";
                throw DxfError(m_name, variable.line, reason);
            }
            // A value that is not hexadecimal is reported on its own line, one after the code line
            // stored in the entry.
            const std::optional<std::int64_t> seed = parseHandle(variable.firstValue);
            if (!seed) {
                throw DxfError(m_name, variable.line + 1,
                               "$HANDSEED \"" + printable(variable.firstValue) +
                                   "\" is not a hexadecimal handle");
            }
            m_handleSeed = *seed;
            m_handleSeedValue = variable.firstValue;
            break;
        }
    }
}

// Returns the index of type in m_typeNames, adding it while fewer than kNotedTypes are noted. For
// a run of LINE entities the last entity's type matches at once and the list is not scanned. The
// static_assert keeps every index that can be noted distinct from the kTypeNotNoted marker.
std::uint16_t Document::noteType(std::string_view type) {
    // Entities of one type often come in runs: try the last one first.
    static_assert(kNotedTypes < kTypeNotNoted);
    if (!m_entities.empty()) {
        const std::uint16_t last = m_entities.back().type;
        if (last != kTypeNotNoted && m_typeNames[last] == type) {
            return last;
        }
    }
    for (std::size_t i = 0; i < m_typeNames.size(); ++i) {
        if (m_typeNames[i] == type) {
            return static_cast<std::uint16_t>(i);
        }
    }
    // An empty type is never noted, and once 64 types are noted any further type gets
    // kTypeNotNoted, so its view reads the type from the bytes.
    if (type.empty() || m_typeNames.size() == kNotedTypes) {
        return kTypeNotNoted;
    }
    m_typeNames.push_back(type);
    return static_cast<std::uint16_t>(m_typeNames.size() - 1);
}

// Entries without a value are passed over, so a later entry of the same name with a value can
// answer.
std::optional<std::string_view> Document::headerValue(std::string_view variable) const {
    for (const HeaderVariable& entry : m_header) {
        if (entry.name == variable && entry.hasValue) {
            return entry.firstValue;
        }
    }
    return std::nullopt;
}

std::optional<Document::SectionText> Document::section(std::string_view name) const {
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        const SectionRange& range = m_sections[i];
        if (range.name == name) {
            // An edited section answers with its whole new text but keeps the line it started on
            // when read.
            if (const auto edited = m_sectionEdits.find(i); edited != m_sectionEdits.end()) {
                return SectionText{edited->second, range.line};
            }
            return SectionText{m_bytes.substr(range.begin, range.end - range.begin), range.line};
        }
    }
    return std::nullopt;
}

const Document::EntityRecord& Document::live(EntityId id) const {
    if (id >= m_entities.size()) {
        throw std::out_of_range("no entity " + std::to_string(id) + " in " + m_name);
    }
    const EntityRecord& record = m_entities[id];
    if (record.erased) {
        throw std::logic_error("entity " + std::to_string(id) + " of " + m_name + " was erased");
    }
    return record;
}

Document::EntityRecord& Document::live(EntityId id) {
    // Shares the const overload's checks, so both throw alike for an unknown or erased id.
    return const_cast<EntityRecord&>(std::as_const(*this).live(id));
}

void Document::setSpan(EntityId id, std::size_t begin, std::size_t end) {
    EntityRecord& record = m_entities[id];
    record.begin = begin;
    const std::size_t size = end - begin;
    // kWide itself is the marker, so only sizes below it fit in the record; a size of exactly
    // 0xFFFFFFFF is kept in m_wide too, and operator[] adds that entry.
    if (size < kWide) {
        record.size = static_cast<std::uint32_t>(size);
    } else {
        record.size = kWide;
        m_wide[id].size = size;
    }
}

void Document::setLine(EntityId id, std::size_t line) {
    EntityRecord& record = m_entities[id];
    if (line < kWide) {
        record.line = static_cast<std::uint32_t>(line);
    } else {
        record.line = kWide;
        m_wide[id].line = line;
    }
}

std::size_t Document::endOf(EntityId id) const {
    const EntityRecord& record = m_entities[id];
    // at() throws when a record carries the kWide marker but m_wide has no entry for it.
    return record.begin + (record.size != kWide ? record.size : m_wide.at(id).size);
}

std::size_t Document::lineOf(EntityId id) const {
    const EntityRecord& record = m_entities[id];
    return record.line != kWide ? record.line : m_wide.at(id).line;
}

std::string_view Document::bytesOf(EntityId id) const {
    const EntityRecord& record = m_entities[id];
    // An edited entity or a copy reads from its own stored bytes; otherwise the range is a slice
    // of the bytes read.
    if (record.replacement >= 0) {
        return m_replacements[static_cast<std::size_t>(record.replacement)];
    }
    return m_bytes.substr(record.begin, endOf(id) - record.begin);
}

EntityView Document::entity(EntityId id) const {
    const EntityRecord& record = live(id);
    // An empty type name stands for one that was not noted.
    return EntityView(bytesOf(id), lineOf(id), m_name, m_codec,
                      record.type != kTypeNotNoted ? m_typeNames[record.type] : std::string_view());
}

bool Document::isErased(EntityId id) const {
    if (id >= m_entities.size()) {
        throw std::out_of_range("no entity " + std::to_string(id) + " in " + m_name);
    }
    return m_entities[id].erased;
}

bool Document::isModelSpace(EntityId id) const {
    if (id >= m_entities.size()) {
        throw std::out_of_range("no entity " + std::to_string(id) + " in " + m_name);
    }
    // Does not look at erased, so it answers for erased entities too.
    return !m_entities[id].paperSpace && !m_entities[id].inBlock;
}

std::optional<EntityId> Document::findByHandle(std::int64_t handle) const {
    // The table maps a handle to an EntityId, or to kNotAnEntity for records outside ENTITIES;
    // entities of block definitions are refused here but accepted by findAnyByHandle.
    const HandleTable::Entry* entry = m_handles->find(handle);
    if (!entry || entry->value == kNotAnEntity || m_entities[entry->value].erased ||
        m_entities[entry->value].inBlock) {
        return std::nullopt;
    }
    return entry->value;
}

std::optional<EntityId> Document::findAnyByHandle(std::int64_t handle) const {
    const HandleTable::Entry* entry = m_handles->find(handle);
    if (!entry || entry->value == kNotAnEntity || m_entities[entry->value].erased) {
        return std::nullopt;
    }
    return entry->value;
}

std::vector<EntityId> Document::modelSpaceEntities() const {
    std::vector<EntityId> ids;
    // Reserves for every entity, erased and block entities included, so the vector never regrows
    // while it is filled.
    ids.reserve(m_entities.size());
    forEachModelSpaceEntity([&](EntityId id) { ids.push_back(id); });
    return ids;
}

} // namespace drawing
