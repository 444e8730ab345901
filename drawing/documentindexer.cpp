// The one pass that indexes a drawing's bytes: sections, header variables, records with their
// handles, and the entities of ENTITIES with their byte ranges.

#include "drawing/document.h"
#include "drawing/dxferror.h"
#include "drawing/handletable.h"
#include "drawing/pairreader.h"
#include "drawing/recordrules.h"

#include <string>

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

} // namespace

// The state of the pass: the section, the record and the entity being read.
class Document::Indexer {
public:
    explicit Indexer(Document& document)
        : d(document), m_base(d.m_bytes.data()), m_end(m_base + d.m_bytes.size()),
          m_reader(d.m_bytes.substr(d.m_bytes.substr(0, 3) == kByteOrderMark ? 3 : 0), d.m_name) {}

    void run();

private:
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

    // The record (entity, table entry, object ...) being read.
    bool m_inRecord = false;
    std::string_view m_recordType;
    std::size_t m_recordLine = 0;
    int m_handleCode = 5;
    std::int64_t m_recordHandle = 0;
    bool m_recordHandleSeen = false;
    bool m_recordIsFollower = false;

    // The entity of ENTITIES being read (its followers extend it).
    bool m_inEntity = false;
    bool m_entityIsLwPolyline = false;
    std::int64_t m_declaredVertices = -1;
    std::size_t m_declaredVerticesLine = 0;
    std::int64_t m_vertices = 0;
};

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
    m_handles = std::make_unique<HandleTable>(m_bytes.size() / 40);

    Indexer(*this).run();
    m_readEntityCount = m_entities.size();
    readHeaderVariables();
}

void Document::Indexer::run() {
    Pair pair;
    if (!firstPair(pair)) {
        endedWithoutEof();
    }
    do {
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
    m_inRecord = true;
    m_recordType = type;
    m_recordLine = pair.line;
    m_recordHandle = 0;
    m_recordHandleSeen = false;
    // DIMSTYLE keeps its handle in group 105; its group 5 is an old block name.
    m_handleCode = type == "DIMSTYLE" ? 105 : 5;
    m_recordIsFollower = false;
    if (m_section != Section::Entities) {
        return;
    }
    if (m_inEntity && isFollowerRecord(type)) {
        m_recordIsFollower = true;
        return;
    }
    closeEntity(pair.begin);
    EntityRecord record;
    record.begin = offsetOf(pair.begin);
    record.type = d.noteType(type);
    d.m_entities.push_back(record);
    d.setLine(static_cast<EntityId>(d.m_entities.size() - 1), pair.line);
    m_inEntity = true;
    m_entityIsLwPolyline = type == "LWPOLYLINE";
    m_declaredVertices = -1;
    m_vertices = 0;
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
    if (!m_inRecord) {
        return;
    }
    if (pair.code == m_handleCode && !m_recordHandleSeen) {
        m_recordHandleSeen = true;
        const std::optional<std::int64_t> handle = parseHandle(pair.value);
        if (!handle) {
            throw DxfError(d.m_name, pair.line + 1,
                           "handle \"" + printable(pair.value) +
                               "\" is not 1 to 16 hexadecimal digits");
        }
        m_recordHandle = *handle;
        return;
    }
    if (m_section != Section::Entities || m_recordIsFollower) {
        return;
    }
    if (pair.code == 67) {
        d.m_entities.back().paperSpace = parseInteger(pair.value).value_or(0) == 1;
    } else if (m_entityIsLwPolyline) {
        if (pair.code == 10) {
            ++m_vertices;
        } else if (pair.code == 90 && m_declaredVertices < 0) {
            const std::optional<std::int64_t> count = parseInteger(pair.value);
            if (!count || *count < 0) {
                throw DxfError(d.m_name, pair.line + 1,
                               "LWPOLYLINE: group 90 needs a vertex count, found \"" +
                                   printable(pair.value) + "\"");
            }
            m_declaredVertices = *count;
            m_declaredVerticesLine = pair.line;
        }
    }
}

void Document::Indexer::closeRecord() {
    if (!m_inRecord) {
        return;
    }
    m_inRecord = false;
    if (m_recordHandle == 0) {
        return;
    }
    const bool isEntity = m_section == Section::Entities && !m_recordIsFollower;
    const std::uint32_t value =
        isEntity ? static_cast<std::uint32_t>(d.m_entities.size() - 1) : kNotAnEntity;
    if (const HandleTable::Entry* other =
            d.m_handles->insert(m_recordHandle, value, m_recordLine)) {
        throw DxfError(d.m_name, m_recordLine,
                       "duplicate handle " + printable(m_recordType) + " " +
                           d.handleText(m_recordHandle, "") + " (already used at line " +
                           std::to_string(other->line) + ")");
    }
    if (m_recordHandle > d.m_maxHandle) {
        d.m_maxHandle = m_recordHandle;
    }
    if (isEntity) {
        d.m_entities.back().handle = m_recordHandle;
    }
}

void Document::Indexer::closeEntity(const char* end) {
    if (!m_inEntity) {
        return;
    }
    m_inEntity = false;
    const auto id = static_cast<EntityId>(d.m_entities.size() - 1);
    d.setSpan(id, d.m_entities.back().begin, offsetOf(end));
    if (m_entityIsLwPolyline && m_declaredVertices >= 0 && m_declaredVertices != m_vertices) {
        throw DxfError(d.m_name, m_declaredVerticesLine,
                       "LWPOLYLINE: group 90 gives " + std::to_string(m_declaredVertices) +
                           " vertices but " + std::to_string(m_vertices) + " follow");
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
