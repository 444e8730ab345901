// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/display/geometry.h"
#include "drawing/entityview.h"
#include "drawing/filebuffer.h"
#include "drawing/point3.h"
#include "drawing/textcodec.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace drawing {

class HandleTable;

// Identifies an entity of the ENTITIES section within one Document. Ids of the entities
// read are their positions in the file (0, 1, ...); copies get the next free ids. An id
// stays valid for the document's life, also after its entity is erased.
using EntityId = std::uint32_t;

// An ASCII DXF drawing held in memory as the bytes read, plus an index of its sections,
// header variables, entities and handles, plus the edits made since reading.
//
// Nothing is lost: toBytes() and save() reproduce the bytes read exactly, except where an edit
// changed them (an edited entity's own lines, an erased entity's lines, a copy's lines
// after its source, and $HANDSEED when a copy took a handle).
//
// Reading is one pass over the bytes; entity contents are decoded only when a view asks.
// Its const members may be called from several threads at once (a display list is built on
// several); an edit must not run beside any other call (see setOnEditing).
class Document {
public:
    // Reads a drawing file. Throws DxfError (naming the file, the line and the reason)
    // for a missing, empty, binary, truncated or malformed file; see fromBytes.
    static Document open(const std::filesystem::path& path, FileAccess access = FileAccess::Read);

    // Reads a drawing from bytes; name stands for the file in error messages and is the
    // default target of save(). Throws DxfError when the bytes are not an ASCII DXF
    // drawing: a group code that is not an integer, a value that is not a finite number
    // where DXF stores a number, a truncated pair, a section not closed before the next
    // one or the end, a missing EOF, a malformed handle, a duplicate handle that cannot be
    // repaired safely (see handleRepairs), an LWPOLYLINE whose
    // group 90 does not match its vertices, an unknown code page, binary DXF, no bytes.
    // Bytes after "0 EOF" are kept as they are.
    static Document fromBytes(std::string bytes, std::string name);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    const std::string& name() const noexcept { return m_name; }
    // $ACADVER ("AC1009" .. "AC1032"), empty when the header has none.
    std::string_view acadVersion() const noexcept { return m_acadVersion; }
    const TextCodec& codec() const noexcept { return m_codec; }
    // The bytes of the first section with this name ("TABLES", "OBJECTS") as read, from its
    // "0 SECTION" pair through its "0 ENDSEC" pair, and the line they start on; nothing when
    // the drawing has no such section. A section a record was replaced in (replaceInSection)
    // reads with the change; the entities of ENTITIES and of block definitions change through
    // the edits below, which a section's bytes do not show.
    struct SectionText {
        std::string_view bytes;
        std::size_t firstLine = 0;
    };
    std::optional<SectionText> section(std::string_view name) const;
    // The first value of a header variable ("$DWGCODEPAGE") as read, or nothing. Edits
    // do not change it (the handle seed they move is handleSeed()).
    std::optional<std::string_view> headerValue(std::string_view variable) const;
    // The next free handle: $HANDSEED as read (or as moved by duplicate() or a repair), 0
    // when absent.
    std::int64_t handleSeed() const noexcept { return m_handleSeed; }

    // A handle that two records of the drawing shared and that reading gave the later record
    // a fresh one for, as a CAD's audit does: that record (its type and the line of its
    // "0 TYPE" pair), the handle it had and the one it has now. Where something refers to
    // the shared handle, the record it refers to keeps it; where that cannot be told, the
    // drawing is refused instead.
    struct HandleRepair {
        std::string type;
        std::size_t line = 0;
        std::int64_t from = 0;
        std::int64_t to = 0;
    };
    // The repairs made when reading, in file order. They live in memory until the drawing is
    // saved: a save writes the new handles (and $HANDSEED past them); they do not count as
    // edits (isModified).
    const std::vector<HandleRepair>& handleRepairs() const noexcept { return m_handleRepairs; }

    // Every entity ever in the document (read or copied, erased ones included).
    std::size_t entityCount() const noexcept { return m_entities.size(); }
    // A view of a live entity, valid until that entity is next edited or the document is
    // moved or destroyed. Throws std::out_of_range for an unknown id and std::logic_error
    // for an erased one.
    EntityView entity(EntityId id) const;
    bool isErased(EntityId id) const;
    // A live entity's handle as the index read it (or as a copy was given), 0 when it has
    // none: entity(id).handle() without decoding the entity. Throws as entity() does.
    std::int64_t handleOf(EntityId id) const { return live(id).handle; }
    // True for an entity of the ENTITIES section without "67 1" (paper space).
    bool isModelSpace(EntityId id) const;
    // The live entity of the ENTITIES section with this handle; nothing for 0, for
    // handles of other objects (tables, blocks, VERTEX records, the entities of block
    // definitions) and for erased entities.
    std::optional<EntityId> findByHandle(std::int64_t handle) const;
    // The same, the entities of block definitions included (a layout's paper space is kept in
    // a block).
    std::optional<EntityId> findAnyByHandle(std::int64_t handle) const;
    // The live model-space entities in file order, copies right after their sources.
    std::vector<EntityId> modelSpaceEntities() const;
    // Calls visit(id) for each live model-space entity in that same order.
    template <class Visit>
    void forEachModelSpaceEntity(Visit visit) const;

    // Block definitions. The entities between a BLOCK and its ENDBLK are entities of the
    // document too: their ids follow those of the ENTITIES section, in file order, and the
    // edits above work on them as on any other.
    struct Block {
        std::string_view name; // group 2 as written
        Point3 base;           // group 10: what lands on a reference's insertion point
        std::int64_t handle = 0;
        std::int64_t recordHandle = 0; // group 330: the block's BLOCK_RECORD
        int flags = 0;                 // group 70
        EntityId first = 0;            // its entities as read: ids first to end - 1
        EntityId end = 0;
    };
    const std::vector<Block>& blocks() const noexcept { return m_blocks; }
    // The block of this name, ignoring ASCII case as a CAD does; nullptr when there is none.
    const Block* findBlock(std::string_view name) const;
    // The index into blocks() of the block definition an entity stands in (copies too);
    // nothing for an entity of the ENTITIES section.
    std::optional<std::size_t> blockOf(EntityId id) const;

    // Where entities stand: model space, the paper space kept in ENTITIES (the layout last
    // active, its entities marked "67 1"), or a block definition (the other layouts' paper
    // spaces are blocks).
    struct Space {
        enum class Kind : std::uint8_t { Model, Paper, Block };
        Kind kind = Kind::Model;
        std::size_t block = 0; // into blocks(), for Kind::Block
        friend bool operator==(const Space&, const Space&) = default;
    };
    // A paper-space layout (the OBJECTS section's LAYOUT records, "Model" left out).
    struct Layout {
        std::u16string name; // decoded
        int tabOrder = 0;
        Space space;
    };
    // The layouts in their tab order (file order among equals).
    std::vector<Layout> layouts() const;
    // Calls visit(id) for each live entity of space in file order, copies right after their
    // sources.
    template <class Visit>
    void forEachEntityIn(const Space& space, Visit visit) const;

    // Edits. Each throws std::out_of_range / std::logic_error for an unknown or erased id,
    // and DxfError when the entity's own data cannot be decoded; on a throw nothing changed.

    // Sets a TEXT's value (group 1), encoded in the drawing's encoding. Throws
    // std::logic_error when the entity is not a TEXT.
    void setTextValue(EntityId id, std::u16string_view value);
    // Sets an MTEXT's content (groups 3 and 1) to raw, formatting codes and all, encoded in
    // the drawing's encoding: chunks of 250 characters in groups 3, the rest in group 1, in
    // place of the old ones. Throws std::logic_error when the entity is not an MTEXT.
    void setMTextValue(EntityId id, std::u16string_view raw);
    // Moves a TEXT so that its insertion point (10/20/30) becomes point; its alignment
    // point (11/21/31), when present, moves by the same offset. An MTEXT moves its insertion
    // point alone (its group 11 is a direction).
    void setInsertionPoint(EntityId id, const Point3& point);
    // Moves a TEXT so that its alignment point becomes point (as read by
    // TextView::alignmentPoint); the insertion point moves by the same offset.
    void setAlignmentPoint(EntityId id, const Point3& point);
    // Removes an entity (with its VERTEX/ATTRIB/SEQEND records) from the drawing.
    void erase(EntityId id);
    // Copies an entity and places the copy right after it. The copy gets a fresh handle,
    // not below $HANDSEED and above every handle in the file, and $HANDSEED moves past it
    // (records belonging to it get fresh handles too). Reactor and extension dictionary
    // groups are left out of the copy; owner, layer, extended data and the rest are kept.
    EntityId duplicate(EntityId id);
    // Sets the value (group 1) of the attribute-th ATTRIB record (0 for the first) that follows
    // an INSERT, in the drawing's encoding. Throws std::out_of_range when there is no such
    // attribute.
    void setAttributeValue(EntityId id, std::size_t attribute, std::u16string_view value);
    // Places a new entity right after entity id, in its section and space: bytes hold one
    // record ("0 TYPE" and its pairs, no VERTEX/ATTRIB/SEQEND records after it). Its first group
    // 5 gets a fresh handle (one is added after the type pair when it has none and the
    // entity after which it stands has one), as a copy's does. Throws std::invalid_argument
    // for bytes that are not one record.
    EntityId insertAfter(EntityId id, std::string_view bytes);
    // Places a copy of a text (a TEXT, an MTEXT, or an attribute, which becomes a TEXT) that a
    // block reference shows, right after entity `after`, in its section and space: the copy
    // stands where toSpace (from the text's coordinates to the space's) puts the text, with its
    // height, width and rotation as placed; its owner and space are the anchor's. Throws
    // std::logic_error for an entity that is no text.
    EntityId insertPlacedText(EntityId after, const EntityView& text,
                              const display::Transform& toSpace);
    // Puts bytes in place of an entity's own (its record and its VERTEX/ATTRIB/SEQEND
    // records): a rewrite of the entity made elsewhere (a table object's). The bytes must be
    // one entity of the same type.
    void replaceEntityBytes(EntityId id, std::string bytes);
    // Puts newBytes in place of oldBytes, which must be a range of the text section(name)
    // gives now (a record of OBJECTS, say); the section then reads with the change, and a save
    // writes it. Not for HEADER, ENTITIES or BLOCKS, whose records change through the other
    // edits. Throws std::invalid_argument for such a section or a range outside the text.
    void replaceInSection(std::string_view name, std::string_view oldBytes, std::string newBytes);
    // True when an edit was made since reading.
    bool isModified() const noexcept { return m_modified; }
    // A number that every edit changes: equal revisions at two moments mean no edit in
    // between (a window compares it with the revision it last saved).
    std::uint64_t revision() const noexcept { return m_revision; }
    // Called after every edit above has completed (the revision has moved), on the thread
    // that made it; nullptr for none. The holder of the document (the drawing session) sets
    // it to tell the document's views. Moving the document moves it along.
    void setOnEdited(std::function<void()> onEdited) { m_onEdited = std::move(onEdited); }
    // Called before every edit above changes anything, on the thread that makes it; nullptr
    // for none. A holder whose readers run on other threads (a display list being built)
    // stops or waits for them here. Moving the document moves it along.
    void setOnEditing(std::function<void()> onEditing) { m_onEditing = std::move(onEditing); }

    // The drawing's bytes with the edits applied.
    std::string toBytes() const;
    // Writes toBytes() to path atomically (see atomicsave.h), keeping the file that was
    // there as its .bak. Throws SaveError; on failure the target is untouched.
    void save(const std::filesystem::path& path) const;
    // save(name()).
    void save() const { save(std::filesystem::path(m_name)); }
    // For a document mapped from its file (FileAccess::Map): lets the system take the file's
    // pages out of this process's memory until they are read again. A command that has read
    // what it needs calls it before it edits and saves, which then hold far fewer pages at
    // once (a save also lets go of each run of pages once written). Nothing changes for a
    // document read into memory.
    void releaseFilePages() const noexcept;

private:
    // 32 bytes an entity: a drawing holds hundreds of thousands of them.
    struct EntityRecord {
        std::size_t begin = 0; // byte range in the bytes read (for copies: the source's)
        std::int64_t handle = 0;
        std::uint32_t size = 0;        // of the byte range; kWide: see m_wide
        std::uint32_t line = 0;        // of the "0 TYPE" pair; kWide: see m_wide
        std::int32_t replacement = -1; // index into m_replacements, or -1
        // Index into m_typeNames, or kTypeNotNoted.
        std::uint16_t type = kTypeNotNoted;
        bool paperSpace : 1 = false;
        bool erased : 1 = false;
        bool copy : 1 = false; // its entity read from the file is in m_copyAnchors
        bool hasCopies : 1 = false;
        bool inBlock : 1 = false; // an entity of a block definition
    };
    static_assert(sizeof(EntityRecord) <= 32);
    // A size or line beyond 32 bits (a drawing of gigabytes) is kept beside the record.
    static constexpr std::uint32_t kWide = 0xFFFFFFFFu;
    struct WideSpan {
        std::size_t size = 0;
        std::size_t line = 0;
    };
    void setSpan(EntityId id, std::size_t begin, std::size_t end);
    void setLine(EntityId id, std::size_t line);
    std::size_t endOf(EntityId id) const;
    std::size_t lineOf(EntityId id) const;
    // A drawing holds few entity types; the first ones met are noted once, so that a view
    // knows its type without reading it again. Types beyond the first few are read when
    // asked.
    static constexpr std::uint16_t kTypeNotNoted = 0xFFFF;
    static constexpr std::size_t kNotedTypes = 64;
    std::uint16_t noteType(std::string_view type);
    struct HeaderVariable {
        std::string_view name;
        std::string_view firstValue;
        std::size_t line = 0; // line of the first value's code line
        int firstCode = 0;
        bool hasValue = false;
    };
    // The handle table's value for a record that is no entity of ENTITIES.
    static constexpr std::uint32_t kNotAnEntity = 0xFFFFFFFFu;
    struct SectionRange {
        std::string_view name;
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t line = 0;
    };

    Document(FileBuffer file, std::string name);
    // Indexes the bytes read: sections, header variables, records, entities and handles.
    void index();
    // The header's code page and handle seed, once the header variables are indexed.
    void readHeaderVariables();
    // Makes the entities of the BLOCKS section's block definitions entities of the document,
    // after those of ENTITIES.
    void indexBlocks();
    // Gives each record whose handle an earlier record holds a fresh handle, or throws
    // DxfError when what refers to such a handle does not tell which record it means.
    void repairDuplicateHandles();
    struct DuplicateHandle {
        std::int64_t handle = 0;
        std::size_t line = 0;
        std::string type;
    };
    class Indexer;
    const EntityRecord& live(EntityId id) const;
    EntityRecord& live(EntityId id);
    std::string_view bytesOf(EntityId id) const;
    // Puts bytes in place of an entity's and tells the listeners, before and after.
    void replaceBytes(EntityId id, std::string bytes);
    // The same without telling: for a copy, which tells once it is in place.
    void storeBytes(EntityId id, std::string bytes);
    void movePoint(EntityId id, const Point3& point, bool byAlignment);
    // Registers bytes as a new entity placed right after entity id (like id in section and
    // space), with handle as its handle; does not tell the listeners.
    EntityId placeAfter(EntityId id, std::string bytes, std::int64_t handle);
    // Tells the listener of setOnEditing that an edit begins, and the one of setOnEdited that
    // it completed.
    void editing() const;
    void edited() const;
    std::int64_t takeFreshHandle();
    std::string handleText(std::int64_t handle, std::string_view like) const;
    std::vector<std::string_view> pieces() const;

    std::string m_name;
    FileBuffer m_file;
    std::string_view m_bytes; // m_file's bytes
    std::string m_acadVersion;
    TextCodec m_codec;
    std::vector<HeaderVariable> m_header;
    std::vector<SectionRange> m_sections;
    std::vector<EntityRecord> m_entities;
    std::vector<std::string_view> m_typeNames;
    std::size_t m_readEntityCount = 0;
    // Of those, the entities of the ENTITIES section: ids 0 to this - 1.
    std::size_t m_sectionEntityCount = 0;
    std::vector<Block> m_blocks;
    std::unordered_map<std::string, std::size_t> m_blocksByName;
    std::unique_ptr<HandleTable> m_handles;
    std::int64_t m_maxHandle = 0;
    std::int64_t m_handleSeed = 0;
    std::string_view m_handleSeedValue;
    bool m_handleSeedMoved = false;
    std::string m_handleSeedText;
    // Handles met a second time while indexing, until they are repaired.
    std::vector<DuplicateHandle> m_duplicateHandles;
    std::vector<HandleRepair> m_handleRepairs;
    // What repairs changed outside ENTITIES: value ranges of the bytes read and their new
    // text, in file order. Repairs inside ENTITIES replace the entity's bytes instead.
    struct Patch {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::string text;
    };
    std::vector<Patch> m_patches;
    // Sections a record was replaced in: their whole text now, by index into m_sections.
    std::unordered_map<std::size_t, std::string> m_sectionEdits;
    bool m_entitiesRepaired = false;
    // Bytes of edited entities and copies; a deque keeps them in place as it grows.
    std::deque<std::string> m_replacements;
    std::unordered_map<EntityId, WideSpan> m_wide;
    // For each copy (by id less m_readEntityCount): the entity read from the file it follows.
    std::vector<EntityId> m_copyAnchors;
    // Copies placed after an entity read from the file, in order.
    std::unordered_map<EntityId, std::vector<EntityId>> m_copiesAfter;
    bool m_modified = false;
    std::uint64_t m_revision = 0;
    std::function<void()> m_onEdited;
    std::function<void()> m_onEditing;
};

template <class Visit>
void Document::forEachModelSpaceEntity(Visit visit) const {
    forEachEntityIn(Space{}, visit);
}

template <class Visit>
void Document::forEachEntityIn(const Space& space, Visit visit) const {
    EntityId first = 0;
    EntityId end = static_cast<EntityId>(m_sectionEntityCount);
    if (space.kind == Space::Kind::Block) {
        if (space.block >= m_blocks.size()) {
            return;
        }
        first = m_blocks[space.block].first;
        end = m_blocks[space.block].end;
    }
    // In a block every entity belongs; in ENTITIES those of the space asked for.
    const bool paper = space.kind == Space::Kind::Paper;
    const bool inBlock = space.kind == Space::Kind::Block;
    auto belongs = [&](const EntityRecord& record) {
        return !record.erased && (inBlock || record.paperSpace == paper);
    };
    for (EntityId id = first; id < end; ++id) {
        const EntityRecord& record = m_entities[id];
        if (belongs(record)) {
            visit(id);
        }
        if (record.hasCopies) {
            for (EntityId copyId : m_copiesAfter.at(id)) {
                if (belongs(m_entities[copyId])) {
                    visit(copyId);
                }
            }
        }
    }
}

} // namespace drawing
