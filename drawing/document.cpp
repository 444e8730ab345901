#include "drawing/document.h"

#include "drawing/dxferror.h"
#include "drawing/handletable.h"
#include "drawing/pairreader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <unistd.h>
#include <utility>

namespace drawing {

struct Document::HeaderVariable {
    std::string_view name;
    std::string_view firstValue;
    std::size_t line = 0; // line of the first value's code line
    int firstCode = 0;
    bool hasValue = false;
};

namespace {

constexpr std::uint32_t kNotAnEntity = 0xFFFFFFFFu;
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";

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

std::string printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 40)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u < 0x7F) ? c : '?';
    }
    return out;
}

// A number check cheap enough for every numeric pair of a file: the syntax alone, plus a
// full conversion when an exponent could overflow.
bool isFiniteNumber(std::string_view value) {
    bool hasExponent = false;
    if (!looksLikeNumber(value, hasExponent)) {
        return false;
    }
    return !hasExponent || parseReal(value).has_value();
}

// Records that belong to the entity before them rather than standing on their own.
bool isFollowerRecord(std::string_view type) {
    return type == "VERTEX" || type == "SEQEND" || type == "ATTRIB";
}

} // namespace

void Document::BufferRelease::operator()(char* bytes) const noexcept {
#if defined(__linux__)
    if (mappedLength != 0) {
        ::munmap(bytes, mappedLength);
        return;
    }
#endif
    std::free(bytes);
}

Document::Buffer Document::mapFile([[maybe_unused]] int fd, [[maybe_unused]] std::size_t size) {
#if defined(__linux__)
    if (size == 0) {
        return Buffer();
    }
    // Populated at once: one call maps every page instead of one fault per page later.
    void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (bytes == MAP_FAILED) {
        return Buffer();
    }
    return Buffer(static_cast<char*>(bytes), BufferRelease{size});
#else
    return Buffer();
#endif
}

Document::Buffer Document::allocateBuffer(std::size_t size) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    const std::size_t wanted = std::max<std::size_t>(size, 1);
    char* bytes = nullptr;
    if (wanted >= 4 * kHugePage) {
        const std::size_t rounded = (wanted + kHugePage - 1) / kHugePage * kHugePage;
        bytes = static_cast<char*>(std::aligned_alloc(kHugePage, rounded));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (bytes != nullptr) {
            // Advice only: without transparent huge pages the memory is ordinary.
            ::madvise(bytes, rounded, MADV_HUGEPAGE);
        }
#endif
    } else {
        bytes = static_cast<char*>(std::malloc(wanted));
    }
    if (bytes == nullptr) {
        throw std::bad_alloc();
    }
    return Buffer(bytes);
}

Document::Document(std::string bytes, std::string name)
    : m_name(std::move(name)), m_codec("", ""), m_handles(std::make_unique<HandleTable>()) {
    m_size = bytes.size();
    m_buffer = allocateBuffer(m_size + 1);
    std::memcpy(m_buffer.get(), bytes.data(), m_size);
    m_bytes = std::string_view(m_buffer.get(), m_size);
}

Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document Document::fromBytes(std::string bytes, std::string name) {
    Document document(std::move(bytes), std::move(name));
    document.index();
    return document;
}

Document Document::open(const std::filesystem::path& path, FileAccess access) {
    const std::string name = path.string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw DxfError(name, 0, std::string("cannot open the file: ") + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw DxfError(name, 0, "not a regular file");
    }
    Document document(std::string(), name);
    if (access == FileAccess::Map) {
        const auto size = static_cast<std::size_t>(info.st_size);
        if (Buffer mapped = mapFile(fd, size)) {
            ::close(fd);
            document.m_buffer = std::move(mapped);
            document.m_size = size;
            document.m_bytes = std::string_view(document.m_buffer.get(), size);
            document.index();
            return document;
        }
    }
    // Read straight into the document's buffer: the file is the largest thing we hold.
    // One byte more than the file's size, so that the end of the file shows without a
    // reallocation; only a file that grows while we read it needs more room.
    std::size_t capacity = static_cast<std::size_t>(info.st_size) + 1;
    document.m_buffer = allocateBuffer(capacity);
    std::size_t size = 0;
    for (;;) {
        if (size == capacity) {
            capacity = capacity * 2;
            auto bigger = allocateBuffer(capacity);
            std::memcpy(bigger.get(), document.m_buffer.get(), size);
            document.m_buffer = std::move(bigger);
        }
        const ssize_t got = ::read(fd, document.m_buffer.get() + size, capacity - size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            throw DxfError(name, 0, std::string("cannot read the file: ") + std::strerror(error));
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    document.m_size = size;
    document.m_bytes = std::string_view(document.m_buffer.get(), size);
    document.index();
    return document;
}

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

    const char* const base = m_bytes.data();
    auto offsetOf = [base](const char* p) { return static_cast<std::size_t>(p - base); };

    // A UTF-8 byte order mark, which some writers put first, is kept but not read.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const std::size_t start = m_bytes.substr(0, 3) == kByteOrderMark ? 3 : 0;
    PairReader reader(m_bytes.substr(start), m_name);
    Pair pair;

    bool inSection = false;
    Section section = Section::Other;
    std::string_view sectionName;
    std::size_t sectionLine = 0;

    // The record (entity, table entry, object ...) being read.
    bool inRecord = false;
    std::string_view recordType;
    std::size_t recordLine = 0;
    int handleCode = 5;
    std::int64_t recordHandle = 0;
    bool recordHandleSeen = false;
    bool recordIsFollower = false;

    // The entity of ENTITIES being read (its followers extend it).
    bool inEntity = false;
    bool entityIsLwPolyline = false;
    std::int64_t declaredVertices = -1;
    std::size_t declaredVerticesLine = 0;
    std::int64_t vertices = 0;

    auto closeRecord = [&]() {
        if (!inRecord) {
            return;
        }
        inRecord = false;
        if (recordHandle == 0) {
            return;
        }
        const bool isEntity = section == Section::Entities && !recordIsFollower;
        const std::uint32_t value =
            isEntity ? static_cast<std::uint32_t>(m_entities.size() - 1) : kNotAnEntity;
        if (const HandleTable::Entry* other = m_handles->insert(recordHandle, value, recordLine)) {
            throw DxfError(m_name, recordLine,
                           "duplicate handle " + printable(recordType) + " " +
                               handleText(recordHandle, "") + " (already used at line " +
                               std::to_string(other->line) + ")");
        }
        if (recordHandle > m_maxHandle) {
            m_maxHandle = recordHandle;
        }
        if (isEntity) {
            m_entities.back().handle = recordHandle;
        }
    };
    auto closeEntity = [&](const char* end) {
        if (!inEntity) {
            return;
        }
        inEntity = false;
        m_entities.back().end = offsetOf(end);
        if (entityIsLwPolyline && declaredVertices >= 0 && declaredVertices != vertices) {
            throw DxfError(m_name, declaredVerticesLine,
                           "LWPOLYLINE: group 90 gives " + std::to_string(declaredVertices) +
                               " vertices but " + std::to_string(vertices) + " follow");
        }
    };
    auto sectionNotClosed = [&](std::size_t line, const std::string& found) {
        throw DxfError(m_name, line,
                       found + " inside section " + printable(sectionName) + " (opened at line " +
                           std::to_string(sectionLine) + "): that section is not closed by ENDSEC");
    };

    bool first = true;
    bool sawEof = false;
    for (;;) {
        if (first) {
            try {
                if (!reader.next(pair)) {
                    break;
                }
            } catch (const DxfError& error) {
                throw DxfError(m_name, error.line(), "not a DXF file: " + error.reason());
            }
            if (pair.code != 0 && pair.code != 999) {
                throw DxfError(m_name, pair.line,
                               "not a DXF file: it starts with group code " +
                                   std::to_string(pair.code) + ", not 0 or 999");
            }
            first = false;
        } else if (!reader.next(pair)) {
            break;
        }

        if (pair.code == 0) {
            closeRecord();
            const std::string_view type = trimBlanks(pair.value);
            if (type == "SECTION") {
                if (inSection) {
                    sectionNotClosed(pair.line, "SECTION");
                }
                Pair namePair;
                if (!reader.next(namePair) || namePair.code != 2) {
                    throw DxfError(m_name, pair.line + 2,
                                   "expected group 2 with the section name after SECTION");
                }
                inSection = true;
                sectionName = trimBlanks(namePair.value);
                sectionLine = pair.line;
                section = sectionOf(sectionName);
                m_sections.push_back(SectionRange{sectionName, offsetOf(pair.begin), 0, pair.line});
                continue;
            }
            if (type == "ENDSEC") {
                if (!inSection) {
                    throw DxfError(m_name, pair.line, "ENDSEC without a SECTION before it");
                }
                closeEntity(pair.begin);
                inSection = false;
                m_sections.back().end = offsetOf(pair.end);
                continue;
            }
            if (type == "EOF") {
                if (inSection) {
                    sectionNotClosed(pair.line, "EOF");
                }
                sawEof = true;
                break;
            }
            if (!inSection) {
                throw DxfError(m_name, pair.line,
                               "expected SECTION or EOF, found \"" + printable(type) + "\"");
            }
            if (section == Section::Header || section == Section::Classes ||
                section == Section::Other) {
                continue;
            }
            inRecord = true;
            recordType = type;
            recordLine = pair.line;
            recordHandle = 0;
            recordHandleSeen = false;
            // DIMSTYLE keeps its handle in group 105; its group 5 is an old block name.
            handleCode = type == "DIMSTYLE" ? 105 : 5;
            recordIsFollower = false;
            if (section == Section::Entities) {
                if (inEntity && isFollowerRecord(type)) {
                    recordIsFollower = true;
                } else {
                    closeEntity(pair.begin);
                    EntityRecord record;
                    record.begin = offsetOf(pair.begin);
                    record.line = pair.line;
                    record.type = noteType(type);
                    m_entities.push_back(record);
                    inEntity = true;
                    entityIsLwPolyline = type == "LWPOLYLINE";
                    declaredVertices = -1;
                    vertices = 0;
                }
            }
            continue;
        }

        if (isNumericCode(pair.code) && !isFiniteNumber(pair.value)) {
            throw DxfError(m_name, pair.line + 1,
                           "group " + std::to_string(pair.code) +
                               " needs a finite number, found \"" + printable(pair.value) + "\"");
        }
        if (!inSection) {
            if (pair.code == 999) {
                continue;
            }
            throw DxfError(m_name, pair.line,
                           "expected 0 SECTION, found group code " + std::to_string(pair.code));
        }
        if (section == Section::Header) {
            if (pair.code == 9) {
                m_header.push_back(HeaderVariable{trimBlanks(pair.value), {}, 0, 0, false});
            } else if (!m_header.empty() && !m_header.back().hasValue) {
                m_header.back().firstValue = pair.value;
                m_header.back().line = pair.line;
                m_header.back().firstCode = pair.code;
                m_header.back().hasValue = true;
            }
            continue;
        }
        if (!inRecord) {
            continue;
        }
        if (pair.code == handleCode && !recordHandleSeen) {
            recordHandleSeen = true;
            const std::optional<std::int64_t> handle = parseHandle(pair.value);
            if (!handle) {
                throw DxfError(m_name, pair.line + 1,
                               "handle \"" + printable(pair.value) +
                                   "\" is not 1 to 16 hexadecimal digits");
            }
            recordHandle = *handle;
            continue;
        }
        if (section != Section::Entities || recordIsFollower) {
            continue;
        }
        if (pair.code == 67) {
            m_entities.back().paperSpace = parseInteger(pair.value).value_or(0) == 1;
        } else if (entityIsLwPolyline) {
            if (pair.code == 10) {
                ++vertices;
            } else if (pair.code == 90 && declaredVertices < 0) {
                const std::optional<std::int64_t> count = parseInteger(pair.value);
                if (!count || *count < 0) {
                    throw DxfError(m_name, pair.line + 1,
                                   "LWPOLYLINE: group 90 needs a vertex count, found \"" +
                                       printable(pair.value) + "\"");
                }
                declaredVertices = *count;
                declaredVerticesLine = pair.line;
            }
        }
    }

    if (!sawEof) {
        const std::size_t lastLine = reader.line() > 1 ? reader.line() - 1 : 1;
        if (inSection) {
            sectionNotClosed(lastLine, "the end of the file");
        }
        throw DxfError(m_name, lastLine, "the file ends without \"0 EOF\" (truncated file?)");
    }
    m_readEntityCount = m_entities.size();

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
    if (type.empty() || m_typeNames.size() == kNotedTypes) {
        return kTypeNotNoted;
    }
    m_typeNames.push_back(type);
    return static_cast<std::uint16_t>(m_typeNames.size() - 1);
}

std::optional<std::string_view> Document::headerValue(std::string_view variable) const {
    for (const HeaderVariable& entry : m_header) {
        if (entry.name == variable && entry.hasValue) {
            return entry.firstValue;
        }
    }
    return std::nullopt;
}

std::optional<Document::SectionText> Document::section(std::string_view name) const {
    for (const SectionRange& range : m_sections) {
        if (range.name == name) {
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
    return const_cast<EntityRecord&>(std::as_const(*this).live(id));
}

std::string_view Document::bytesOf(const EntityRecord& record) const {
    if (record.replacement >= 0) {
        return m_replacements[static_cast<std::size_t>(record.replacement)];
    }
    return m_bytes.substr(record.begin, record.end - record.begin);
}

EntityView Document::entity(EntityId id) const {
    const EntityRecord& record = live(id);
    return EntityView(bytesOf(record), record.line, m_name, m_codec,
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
    return !m_entities[id].paperSpace;
}

std::optional<EntityId> Document::findByHandle(std::int64_t handle) const {
    const HandleTable::Entry* entry = m_handles->find(handle);
    if (!entry || entry->value == kNotAnEntity || m_entities[entry->value].erased) {
        return std::nullopt;
    }
    return entry->value;
}

std::vector<EntityId> Document::modelSpaceEntities() const {
    std::vector<EntityId> ids;
    ids.reserve(m_entities.size());
    forEachModelSpaceEntity([&](EntityId id) { ids.push_back(id); });
    return ids;
}

} // namespace drawing
