// SPDX-License-Identifier: Apache-2.0

// The one pass that indexes a drawing's bytes: sections, header variables, records with their
// handles, and the entities of ENTITIES with their byte ranges.

#include "drawing/documentindexer.h"

#include "drawing/document.h"
#include "drawing/dxferror.h"
#include "drawing/filebuffer.h"
#include "drawing/handletable.h"
#include "drawing/pairreader.h"
#include "drawing/recordrules.h"

#include <array>
#include <atomic>
#include <limits>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace drawing {

namespace {

constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
// A UTF-8 byte order mark, which some writers put first, is kept but not read.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class Section { Header, Classes, Tables, Blocks, Entities, Objects, Other };

Section sectionOf(std::string_view name) {
    if (name == "HEADER") {
        return Section::Header;
    }
    if (name == "CLASSES") {
        return Section::Classes;
    }
    if (name == "TABLES") {
        return Section::Tables;
    }
    if (name == "BLOCKS") {
        return Section::Blocks;
    }
    if (name == "ENTITIES") {
        return Section::Entities;
    }
    if (name == "OBJECTS") {
        return Section::Objects;
    }
    return Section::Other;
}

// A number check cheap enough for every numeric pair of a file: the syntax alone, plus a
// full conversion when an exponent could overflow. end is the end of the bytes value is in.
bool isFiniteNumber(std::string_view value, const char* end) {
    if (end - value.data() >= 16 && looksLikePlainDecimal(value)) {
        return true;
    }
    bool hasExponent = false;
    if (!looksLikeNumber(value, hasExponent)) {
        return false;
    }
    return !hasExponent || parseReal(value).has_value();
}

constexpr std::size_t kTwoThreadsFrom = std::size_t{8} << 20;
std::atomic<std::size_t> twoThreadsFrom{kTwoThreadsFrom};
std::atomic<std::size_t> halvesTaken{0};

// The first "0 TYPE" pair at or after byte from (within some 64 KB) whose TYPE starts with a
// letter and is no section mark and no follower record; nullptr when there is none. Such a
// TYPE line cannot be a group code, so in a sound file the "0" line before it is a code
// line and the pair starts a record: the main pass checks that it reaches exactly there.
const char* recordStartAfter(std::string_view bytes, std::size_t from) {
    constexpr std::size_t kSearch = std::size_t{64} << 10;
    std::size_t lineStart = bytes.find('\n', from);
    const std::size_t searchEnd = std::min(bytes.size(), from + kSearch);
    while (lineStart != std::string_view::npos && lineStart + 1 < searchEnd) {
        const std::size_t codeBegin = lineStart + 1;
        const std::size_t codeEnd = bytes.find('\n', codeBegin);
        if (codeEnd == std::string_view::npos) {
            return nullptr;
        }
        const std::size_t valueEnd = bytes.find('\n', codeEnd + 1);
        if (valueEnd == std::string_view::npos) {
            return nullptr;
        }
        const std::string_view type = trimBlanks(bytes.substr(codeEnd + 1, valueEnd - codeEnd - 1));
        const char first = type.empty() ? '\0' : type.front();
        if (trimBlanks(bytes.substr(codeBegin, codeEnd - codeBegin)) == "0" &&
            ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) &&
            type != "SECTION" && type != "ENDSEC" && type != "EOF" && !isFollowerRecord(type)) {
            return bytes.data() + codeBegin;
        }
        lineStart = codeEnd;
    }
    return nullptr;
}

} // namespace

void indexWithTwoThreadsFrom(std::size_t bytes) noexcept {
    twoThreadsFrom = bytes != 0 ? bytes : kTwoThreadsFrom;
}

std::size_t indexHalvesTaken() noexcept {
    return halvesTaken;
}

// The state of the pass: the section, the record and the entity being read.
class Document::Indexer {
public:
    explicit Indexer(Document& document)
        : d(document), m_base(d.m_bytes.data()), m_end(m_base + d.m_bytes.size()),
          m_reader(d.m_bytes.substr(d.m_bytes.substr(0, 3) == kByteOrderMark ? 3 : 0), d.m_name) {}
    ~Indexer();

    void run();

private:
    // A large drawing's ENTITIES section is read by two threads: a second one indexes the
    // records from a record start halfway through the file up to the section's ENDSEC
    // into a document of its own (lines counted from that start), while this one reads up
    // to there; then its records join this document's in order. Whenever the second
    // thread's half is not what this pass finds (the start is no pair start of ENTITIES
    // here, or that half has an error) its work is dropped and this pass reads the half
    // itself, so that errors and everything else come out as from one pass.
    struct LoggedHandle {
        std::int64_t handle;
        std::uint32_t value;
        std::size_t line;
        std::string_view type;
    };
    struct Tail;
    // The indexer of the second thread, reading from byte from of document (which views
    // the same bytes) with the pair there on line 0.
    Indexer(Document& document, std::size_t from, std::vector<LoggedHandle>& handleLog);
    void startTail();
    // The second thread's pass, up to the ENDSEC pair; false when it found something else
    // than records of ENTITIES (or was asked to stop).
    bool runTail(const std::stop_token& stop, const char*& endsec, std::size_t& endsecLine);
    // At the pair where the tail starts: takes the tail's records when it can, and then
    // moves on to the ENDSEC pair the tail ended at.
    void takeTail(Pair& pair);
    void insertHandle(std::int64_t handle, std::uint32_t value, std::size_t line,
                      std::string_view type);

    std::size_t offsetOf(const char* p) const { return static_cast<std::size_t>(p - m_base); }
    // The first pair: a file that does not start as DXF is no DXF file.
    bool firstPair(Pair& pair);
    // A "0 TYPE" pair: a section starts or ends, the file ends, or a record starts. False at
    // EOF.
    bool recordStart(const Pair& pair);
    void startSection(const Pair& pair);
    void startRecord(std::string_view type, const Pair& pair);
    // Any other pair: checked, and read where the index needs it.
    void group(const Pair& pair);
    void closeRecord();
    void closeEntity(const char* end);
    [[noreturn]] void sectionNotClosed(std::size_t line, const std::string& found) const;
    [[noreturn]] void endedWithoutEof() const;

    Document& d;
    const char* const m_base;
    const char* const m_end;
    PairReader m_reader;

    bool m_inSection = false;
    Section m_section = Section::Other;
    std::string_view m_sectionName;
    std::size_t m_sectionLine = 0;

    // What is open where the pass stands; a taken half hands its own over in one piece.
    struct Open {
        // The record (entity, table entry, object ...) being read.
        bool inRecord = false;
        std::string_view type;
        std::size_t line = 0;
        int handleCode = 5;
        std::int64_t handle = 0;
        bool handleSeen = false;
        bool isFollower = false;

        // The entity of ENTITIES being read (its followers extend it).
        bool inEntity = false;
        bool isLwPolyline = false;
        std::int64_t declaredVertices = -1;
        std::size_t declaredVerticesLine = 0;
        std::int64_t vertices = 0;
    };
    Open m_open;

    // The second thread's half, until it is taken or dropped, and the offset where it starts
    // (none: past every pair). Kept here, not read from the Tail: the pass compares every
    // pair with it, and the second thread keeps writing next to the Tail's own copy.
    std::unique_ptr<Tail> m_tail;
    std::size_t m_tailAt = std::numeric_limits<std::size_t>::max();
    // In the second thread's indexer: where closed records' handles go, in file order, to
    // enter this document's handle table when the half is taken.
    std::vector<LoggedHandle>* m_handleLog = nullptr;
};

struct Document::Indexer::Tail {
    const char* start = nullptr; // the "0 TYPE" pair the half starts with
    std::unique_ptr<Document> half;
    std::vector<LoggedHandle> handles;
    std::unique_ptr<Indexer> indexer;
    bool done = false;            // the half reached ENDSEC without an error
    const char* endsec = nullptr; // its ENDSEC pair
    std::size_t endsecLine = 0;
    // Last, so that it is joined before the rest goes: a dropped half is asked to stop.
    std::jthread thread;
};

Document::Indexer::Indexer(Document& document, std::size_t from,
                           std::vector<LoggedHandle>& handleLog)
    : d(document), m_base(d.m_bytes.data()), m_end(m_base + d.m_bytes.size()),
      m_reader(d.m_bytes.substr(from), d.m_name, 0), m_inSection(true),
      m_section(Section::Entities), m_sectionName("ENTITIES"), m_handleLog(&handleLog) {}

Document::Indexer::~Indexer() = default;

void Document::index() {
    if (m_bytes.empty()) {
        throw DxfError(m_name, 0, "the file is empty");
    }
    if (m_bytes.substr(0, kBinarySentinel.size()) == kBinarySentinel) {
        throw DxfError(m_name, 0, "binary DXF is not supported; save the drawing as ASCII DXF");
    }
    // Generous estimates from the size (an object takes at least some 40 bytes): the
    // reserved memory is only touched as far as it is used, and growing the tables
    // copied as many bytes as the file holds.
    m_entities.reserve(m_bytes.size() / 40 + 16);
    adviseHugePages(m_entities.data(), m_entities.capacity() * sizeof(EntityRecord));
    m_handles = std::make_unique<HandleTable>(m_bytes.size() / 40);

    Indexer(*this).run();
    m_sectionEntityCount = m_entities.size();
    indexBlocks();
    m_readEntityCount = m_entities.size();
    readHeaderVariables();
    if (!m_duplicateHandles.empty()) {
        repairDuplicateHandles();
    }
}

void Document::Indexer::run() {
    Pair pair;
    if (!firstPair(pair)) {
        endedWithoutEof();
    }
    startTail();
    do {
        if (offsetOf(pair.begin) >= m_tailAt) {
            takeTail(pair);
        }
        if (pair.code == 0) {
            if (!recordStart(pair)) {
                return;
            }
        } else {
            group(pair);
        }
    } while (m_reader.next(pair));
    endedWithoutEof();
}

bool Document::Indexer::firstPair(Pair& pair) {
    try {
        if (!m_reader.next(pair)) {
            return false;
        }
    } catch (const DxfError& error) {
        throw DxfError(d.m_name, error.line(), "not a DXF file: " + error.reason());
    }
    if (pair.code != 0 && pair.code != 999) {
        throw DxfError(d.m_name, pair.line,
                       "not a DXF file: it starts with group code " + std::to_string(pair.code) +
                           ", not 0 or 999");
    }
    return true;
}

bool Document::Indexer::recordStart(const Pair& pair) {
    closeRecord();
    const std::string_view type = trimBlanks(pair.value);
    if (type == "SECTION") {
        startSection(pair);
        return true;
    }
    if (type == "ENDSEC") {
        if (!m_inSection) {
            throw DxfError(d.m_name, pair.line, "ENDSEC without a SECTION before it");
        }
        closeEntity(pair.begin);
        m_inSection = false;
        d.m_sections.back().end = offsetOf(pair.end);
        return true;
    }
    if (type == "EOF") {
        if (m_inSection) {
            sectionNotClosed(pair.line, "EOF");
        }
        return false;
    }
    if (!m_inSection) {
        throw DxfError(d.m_name, pair.line,
                       "expected SECTION or EOF, found \"" + printable(type) + "\"");
    }
    if (m_section != Section::Header && m_section != Section::Classes &&
        m_section != Section::Other) {
        startRecord(type, pair);
    }
    return true;
}

void Document::Indexer::startSection(const Pair& pair) {
    if (m_inSection) {
        sectionNotClosed(pair.line, "SECTION");
    }
    Pair namePair;
    if (!m_reader.next(namePair) || namePair.code != 2) {
        throw DxfError(d.m_name, pair.line + 2,
                       "expected group 2 with the section name after SECTION");
    }
    m_inSection = true;
    m_sectionName = trimBlanks(namePair.value);
    m_sectionLine = pair.line;
    m_section = sectionOf(m_sectionName);
    d.m_sections.push_back(SectionRange{m_sectionName, offsetOf(pair.begin), 0, pair.line});
}

void Document::Indexer::startRecord(std::string_view type, const Pair& pair) {
    m_open.inRecord = true;
    m_open.type = type;
    m_open.line = pair.line;
    m_open.handle = 0;
    m_open.handleSeen = false;
    // DIMSTYLE keeps its handle in group 105; its group 5 is an old block name.
    m_open.handleCode = type == "DIMSTYLE" ? 105 : 5;
    m_open.isFollower = false;
    if (m_section != Section::Entities) {
        return;
    }
    if (m_open.inEntity && isFollowerRecord(type)) {
        m_open.isFollower = true;
        return;
    }
    closeEntity(pair.begin);
    EntityRecord record;
    record.begin = offsetOf(pair.begin);
    record.type = d.noteType(type);
    d.m_entities.push_back(record);
    d.setLine(static_cast<EntityId>(d.m_entities.size() - 1), pair.line);
    m_open.inEntity = true;
    m_open.isLwPolyline = type == "LWPOLYLINE";
    m_open.declaredVertices = -1;
    m_open.vertices = 0;
}

void Document::Indexer::group(const Pair& pair) {
    if (isNumericCode(pair.code) && !isFiniteNumber(pair.value, m_end)) {
        throw DxfError(d.m_name, pair.line + 1,
                       "group " + std::to_string(pair.code) + " needs a finite number, found \"" +
                           printable(pair.value) + "\"");
    }
    if (!m_inSection) {
        if (pair.code == 999) {
            return;
        }
        throw DxfError(d.m_name, pair.line,
                       "expected 0 SECTION, found group code " + std::to_string(pair.code));
    }
    if (m_section == Section::Header) {
        std::vector<HeaderVariable>& header = d.m_header;
        if (pair.code == 9) {
            header.push_back(HeaderVariable{trimBlanks(pair.value), {}, 0, 0, false});
        } else if (!header.empty() && !header.back().hasValue) {
            header.back().firstValue = pair.value;
            header.back().line = pair.line;
            header.back().firstCode = pair.code;
            header.back().hasValue = true;
        }
        return;
    }
    if (!m_open.inRecord) {
        return;
    }
    if (pair.code == m_open.handleCode && !m_open.handleSeen) {
        m_open.handleSeen = true;
        const std::optional<std::int64_t> handle = parseHandle(pair.value);
        if (!handle) {
            throw DxfError(d.m_name, pair.line + 1,
                           "handle \"" + printable(pair.value) +
                               "\" is not 1 to 16 hexadecimal digits");
        }
        m_open.handle = *handle;
        return;
    }
    if (m_section != Section::Entities || m_open.isFollower) {
        return;
    }
    if (pair.code == 67) {
        d.m_entities.back().paperSpace = parseInteger(pair.value).value_or(0) == 1;
    } else if (m_open.isLwPolyline) {
        if (pair.code == 10) {
            ++m_open.vertices;
        } else if (pair.code == 90 && m_open.declaredVertices < 0) {
            const std::optional<std::int64_t> count = parseInteger(pair.value);
            if (!count || *count < 0) {
                throw DxfError(d.m_name, pair.line + 1,
                               "LWPOLYLINE: group 90 needs a vertex count, found \"" +
                                   printable(pair.value) + "\"");
            }
            m_open.declaredVertices = *count;
            m_open.declaredVerticesLine = pair.line;
        }
    }
}

void Document::Indexer::closeRecord() {
    if (!m_open.inRecord) {
        return;
    }
    m_open.inRecord = false;
    if (m_open.handle == 0) {
        return;
    }
    const bool isEntity = m_section == Section::Entities && !m_open.isFollower;
    const std::uint32_t value =
        isEntity ? static_cast<std::uint32_t>(d.m_entities.size() - 1) : kNotAnEntity;
    if (m_handleLog != nullptr) {
        m_handleLog->push_back(LoggedHandle{m_open.handle, value, m_open.line, m_open.type});
    } else {
        insertHandle(m_open.handle, value, m_open.line, m_open.type);
    }
    if (isEntity) {
        d.m_entities.back().handle = m_open.handle;
    }
}

void Document::Indexer::insertHandle(std::int64_t handle, std::uint32_t value, std::size_t line,
                                     std::string_view type) {
    if (d.m_handles->insert(handle, value, line) != nullptr) {
        // Repaired, or refused, once the whole file is indexed (see repairDuplicateHandles):
        // which of the records keeps the handle depends on what refers to it.
        d.m_duplicateHandles.push_back(DuplicateHandle{handle, line, std::string(type)});
        return;
    }
    if (handle > d.m_maxHandle) {
        d.m_maxHandle = handle;
    }
}

void Document::Indexer::startTail() {
    const std::size_t size = d.m_bytes.size();
    static const bool twoCores = std::thread::hardware_concurrency() > 1;
    if (size < twoThreadsFrom || (!twoCores && twoThreadsFrom == kTwoThreadsFrom)) {
        return;
    }
    const char* start = recordStartAfter(d.m_bytes, size / 2);
    if (start == nullptr) {
        return;
    }
    auto tail = std::make_unique<Tail>();
    tail->start = start;
    tail->half.reset(new Document(FileBuffer(), d.m_name));
    Document& half = *tail->half;
    half.m_bytes = d.m_bytes;
    // Reserved as for the whole file in index(): growing these while the first thread runs
    // would unmap their old memory, which interrupts the other core too.
    const std::size_t expected = (size - offsetOf(start)) / 40 + 16;
    half.m_entities.reserve(expected);
    adviseHugePages(half.m_entities.data(), expected * sizeof(EntityRecord));
    tail->handles.reserve(expected);
    adviseHugePages(tail->handles.data(), expected * sizeof(LoggedHandle));
    tail->indexer.reset(new Indexer(half, offsetOf(start), tail->handles));
    try {
        tail->thread = std::jthread([&t = *tail](const std::stop_token& stop) {
            try {
                t.done = t.indexer->runTail(stop, t.endsec, t.endsecLine);
            } catch (...) {
                t.done = false; // this pass reads the half itself and meets the error there
            }
        });
    } catch (const std::system_error&) {
        return; // no thread to be had: this pass reads the whole file
    }
    m_tailAt = offsetOf(start);
    m_tail = std::move(tail);
}

bool Document::Indexer::runTail(const std::stop_token& stop, const char*& endsec,
                                std::size_t& endsecLine) {
    Pair pair;
    std::size_t pairs = 0;
    while (m_reader.next(pair)) {
        if ((++pairs & 0xFFF) == 0 && stop.stop_requested()) {
            return false;
        }
        if (pair.code != 0) {
            group(pair);
            continue;
        }
        // What recordStart does within ENTITIES, up to its ENDSEC.
        const std::string_view type = trimBlanks(pair.value);
        if (type == "ENDSEC") {
            endsec = pair.begin;
            endsecLine = pair.line;
            return true;
        }
        if (type == "SECTION" || type == "EOF") {
            return false;
        }
        closeRecord();
        startRecord(type, pair);
    }
    return false;
}

void Document::Indexer::takeTail(Pair& pair) {
    const std::unique_ptr<Tail> tail = std::move(m_tail);
    m_tailAt = std::numeric_limits<std::size_t>::max();
    if (pair.begin != tail->start || !m_inSection || m_section != Section::Entities) {
        return;
    }
    tail->thread.join();
    if (!tail->done) {
        return;
    }
    // The half's first record is an entity, no follower: what recordStart and startRecord
    // do before it starts.
    closeRecord();
    closeEntity(pair.begin);
    const std::size_t base = pair.line;
    const Document& half = *tail->half;
    const auto first = static_cast<EntityId>(d.m_entities.size());
    const std::size_t count = half.m_entities.size();
    // The types as this document notes them, asked in file order: at each type's first entity
    // in the half, as one pass would (later ones cannot change what the first got).
    std::array<std::uint16_t, kNotedTypes> typeOf;
    std::array<bool, kNotedTypes> typeKnown{};
    for (std::size_t k = 0; k < count; ++k) {
        EntityRecord record = half.m_entities[k];
        const auto halfId = static_cast<EntityId>(k);
        if (record.type == kTypeNotNoted) {
            Pair typePair;
            PairReader(d.m_bytes.substr(record.begin), d.m_name).next(typePair);
            record.type = d.noteType(trimBlanks(typePair.value));
        } else {
            if (!typeKnown[record.type]) {
                typeOf[record.type] = d.noteType(half.m_typeNames[record.type]);
                typeKnown[record.type] = true;
            }
            record.type = typeOf[record.type];
        }
        record.size = 0;
        record.line = 0;
        d.m_entities.push_back(record);
        const auto id = static_cast<EntityId>(first + k);
        d.setLine(id, base + half.lineOf(halfId));
        if (k + 1 < count) {
            d.setSpan(id, record.begin, half.endOf(halfId));
        }
    }
    for (const LoggedHandle& logged : tail->handles) {
        insertHandle(logged.handle,
                     logged.value == kNotAnEntity ? kNotAnEntity : first + logged.value,
                     base + logged.line, logged.type);
    }
    // The half's last record is still open: this pass goes on with it.
    const Indexer& b = *tail->indexer;
    m_open = b.m_open;
    m_open.line += base;
    m_open.declaredVerticesLine += base;
    m_reader =
        PairReader(d.m_bytes.substr(offsetOf(tail->endsec)), d.m_name, base + tail->endsecLine);
    m_reader.next(pair);
    ++halvesTaken;
}

void Document::Indexer::closeEntity(const char* end) {
    if (!m_open.inEntity) {
        return;
    }
    m_open.inEntity = false;
    const auto id = static_cast<EntityId>(d.m_entities.size() - 1);
    d.setSpan(id, d.m_entities.back().begin, offsetOf(end));
    if (m_open.isLwPolyline && m_open.declaredVertices >= 0 &&
        m_open.declaredVertices != m_open.vertices) {
        throw DxfError(d.m_name, m_open.declaredVerticesLine,
                       "LWPOLYLINE: group 90 gives " + std::to_string(m_open.declaredVertices) +
                           " vertices but " + std::to_string(m_open.vertices) + " follow");
    }
}

void Document::Indexer::sectionNotClosed(std::size_t line, const std::string& found) const {
    throw DxfError(d.m_name, line,
                   found + " inside section " + printable(m_sectionName) + " (opened at line " +
                       std::to_string(m_sectionLine) + "): that section is not closed by ENDSEC");
}

void Document::Indexer::endedWithoutEof() const {
    const std::size_t lastLine = m_reader.line() > 1 ? m_reader.line() - 1 : 1;
    if (m_inSection) {
        sectionNotClosed(lastLine, "the end of the file");
    }
    throw DxfError(d.m_name, lastLine, "the file ends without \"0 EOF\" (truncated file?)");
}

} // namespace drawing
