// SPDX-License-Identifier: Apache-2.0

#include "cadlink/dxf/drawingsession.h"

#include "cadlink/dxf/memberdecoder.h"
#include "cadlink/utf8.h"
#include "drawing/acadtable.h"
#include "drawing/blockwalk.h"
#include "drawing/dxferror.h"
#include "drawing/insertview.h"
#include "drawing/layertable.h"
#include "drawing/lineview.h"
#include "drawing/mtextview.h"
#include "drawing/objectindex.h"
#include "drawing/polylineview.h"
#include "drawing/textplacement.h"
#include "drawing/textview.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <system_error>

namespace cadlink::dxf {

namespace display = drawing::display;

namespace {

// Type names are ASCII; anything else cannot match one.
std::string asciiOrQuestionMarks(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

Point3 plus(const Point3& a, const Point3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// Runs a document operation, turning the document's refusals into the CAD's error.
template <typename F>
auto cadCall(const char* operation, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const CadError&) {
        throw;
    } catch (const std::exception& e) {
        throw CadError(std::string(operation) + ": " + e.what());
    }
}

} // namespace

std::vector<drawing::EntityId> RectanglePick::PickEntities(const drawing::Document& document,
                                                           const drawing::TypeFilter& filter,
                                                           const drawing::Document::Space& space) {
    return drawing::pick(document, filter, m_mode, m_rect, space);
}

// --- the session's state, shared with every automation object it hands out ---------------

// A member of a selection set: an entity of the space picked in, or one that a picked block
// reference places (an index into the session's placed entities).
struct Member {
    drawing::EntityId id = 0;
    std::int32_t placed = -1;
};

struct PickSetData {
    std::u16string name;
    std::vector<Member> members;
    bool hasPlaced = false;
    bool deleted = false;
};

// An entity a block reference shows, or a cell or rule of a table object, as a pick offered
// it.
struct Placed {
    enum class Kind : std::uint8_t {
        Entity,    // an entity of a block definition, or an attribute
        TableCell, // a text cell of a table object (entity: the ACAD_TABLE)
        TableRule, // a row's or column's boundary of a table object
    };
    Kind kind = Kind::Entity;
    drawing::EntityId entity = 0;    // the block definition's entity, or the INSERT of an attribute
    int attribute = -1;              // the attribute's place among the INSERT's, or -1
    display::Transform toSpace;      // from its coordinates to the space's
    drawing::EntityId outermost = 0; // the reference picked, in the space
    // A table's cell (row, column) with the point it counts at (start) and the text it shows;
    // a rule's two ends. In the space's coordinates.
    drawing::AcadCellIndex cell;
    Point3 start;
    Point3 end;
    std::u16string text;
};

// Automation ids of placed entities: far below those of entities without a handle.
constexpr std::int64_t kPlacedIds = -(std::int64_t{1} << 40);

struct DrawingSession::State {
    std::optional<drawing::Document> document;
    std::filesystem::path path;
    std::vector<std::shared_ptr<PickSetData>> pickSets;
    PickProvider* pickProvider = nullptr;
    WindowHandle appWindow = 0;
    bool mtextCells = false;
    bool blocks = false;
    drawing::Document::Space space;
    // What picked block references placed, by index; kept while the drawing is open.
    std::vector<Placed> placed;
    // The table's own frame, from the space's coordinates to those automation reports: a turn
    // that stands a table read on a turned sheet upright; none unless a pick found one.
    display::Transform frame;
    // How many times each block is shown in the drawing, counted once per drawing revision.
    std::vector<double> blockUses;
    std::uint64_t blockUsesRevision = 0;
    bool blockUsesCounted = false;
    std::function<void()>* onRegenerate = nullptr;
    std::function<void(DrawingChange)>* onChanged = nullptr;
    std::function<void(DrawingChange)>* onChanging = nullptr;
    // Bumped by every Open/Close, so objects of an earlier drawing fail.
    std::uint64_t generation = 0;
    bool decodeAhead = true;
    // Decodes the members of the pick set being read, ahead of its reader. Declared after the
    // document it reads, so that it stops first.
    std::unique_ptr<MemberDecoder> decoder;
    std::shared_ptr<const PickSetData> decoderSet;

    // Stops the decoder (of the given set only, when one is given) before what it reads
    // changes.
    void stopDecoder(const PickSetData* set = nullptr) {
        if (set == nullptr || set == decoderSet.get()) {
            decoder.reset();
            decoderSet.reset();
        }
    }

    // Member index of set as decoded ahead, or nullptr: read it directly. A large set read
    // from its first member gets a decoder.
    const DecodedMember* decodedMember(const std::shared_ptr<PickSetData>& set, std::uint64_t gen,
                                       std::size_t index) {
        if (decoderSet != set) {
            if (!decodeAhead || index != 0 || set->hasPlaced ||
                set->members.size() < 2 * MemberDecoder::kBlock) {
                return nullptr;
            }
            stopDecoder();
            std::vector<drawing::EntityId> ids;
            ids.reserve(set->members.size());
            for (const Member& member : set->members) {
                ids.push_back(member.id);
            }
            try {
                decoder = std::make_unique<MemberDecoder>(doc(gen), std::move(ids));
            } catch (const std::system_error&) {
                return nullptr; // no thread to be had: read every member directly
            }
            decoderSet = set;
        }
        return decoder->at(index);
    }

    void changing(DrawingChange change) {
        stopDecoder();
        if (onChanging != nullptr && *onChanging) {
            (*onChanging)(change);
        }
    }

    void changed(DrawingChange change) const {
        if (onChanged != nullptr && *onChanged) {
            (*onChanged)(change);
        }
    }

    drawing::Document& doc(std::uint64_t gen) {
        if (!document || gen != generation) {
            throw CadError("the drawing is no longer open");
        }
        return *document;
    }

    // How many times the drawing shows block `block`: each reference in a space counts its
    // array's elements, each reference inside another block as often as that block is shown.
    double usesOf(std::size_t block, std::uint64_t gen) {
        drawing::Document& d = doc(gen);
        if (!blockUsesCounted || blockUsesRevision != d.revision()) {
            countBlockUses(d);
            blockUsesCounted = true;
            blockUsesRevision = d.revision();
        }
        return block < blockUses.size() ? blockUses[block] : 0.0;
    }

    void countBlockUses(const drawing::Document& d);

    drawing::EntityId entityFor(std::int64_t objectId, std::uint64_t gen) {
        drawing::Document& d = doc(gen);
        if (objectId <= kPlacedIds) {
            throw CadError("ObjectById: " + std::to_string(objectId) + " is a placed entity");
        }
        if (objectId < 0) {
            const auto index = static_cast<std::uint64_t>(-(objectId + 1));
            if (index < d.entityCount() && !d.isErased(static_cast<drawing::EntityId>(index))) {
                return static_cast<drawing::EntityId>(index);
            }
        } else if (const auto id = d.findAnyByHandle(objectId)) {
            // An entity of a block definition stands in a space of its own only on a layout
            // kept as a block; the others are offered as placed by their references.
            return *id;
        }
        throw CadError("ObjectById: no entity with the id " + std::to_string(objectId));
    }
};

void DrawingSession::State::countBlockUses(const drawing::Document& d) {
    using Space = drawing::Document::Space;
    const std::vector<drawing::Document::Block>& all = d.blocks();
    blockUses.assign(all.size(), 0.0);
    // The blocks that are spaces (the layouts' paper spaces) are shown once.
    std::vector<bool> isSpace(all.size(), false);
    for (const drawing::Document::Layout& layout : d.layouts()) {
        if (layout.space.kind == Space::Kind::Block) {
            isSpace[layout.space.block] = true;
        }
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string key = drawing::tableKey(all[i].name);
        if (key == "*MODEL_SPACE" || key.starts_with("*PAPER_SPACE")) {
            isSpace[i] = true;
        }
    }
    // Who refers to each block, and with how many array elements; -1: a space of ENTITIES.
    std::vector<std::vector<std::pair<std::ptrdiff_t, double>>> references(all.size());
    auto note = [&](std::ptrdiff_t container) {
        return [&, container](drawing::EntityId id) {
            const drawing::EntityView e = d.entity(id);
            if (e.typeName() != "INSERT") {
                return;
            }
            const drawing::InsertView insert(e);
            if (const drawing::Document::Block* b = d.findBlock(insert.blockName())) {
                references[static_cast<std::size_t>(b - all.data())].emplace_back(
                    container, static_cast<double>(insert.rowCount()) * insert.columnCount());
            }
        };
    };
    d.forEachEntityIn(Space{Space::Kind::Model, 0}, note(-1));
    d.forEachEntityIn(Space{Space::Kind::Paper, 0}, note(-1));
    for (std::size_t i = 0; i < all.size(); ++i) {
        d.forEachEntityIn(Space{Space::Kind::Block, i}, note(static_cast<std::ptrdiff_t>(i)));
    }
    enum class Count : std::uint8_t { Todo, Counting, Done };
    std::vector<Count> counted(all.size(), Count::Todo);
    std::function<double(std::size_t)> uses = [&](std::size_t b) -> double {
        if (isSpace[b]) {
            return 1.0;
        }
        if (counted[b] == Count::Done) {
            return blockUses[b];
        }
        if (counted[b] == Count::Counting) {
            return 0.0; // a block that holds itself is never shown through itself
        }
        counted[b] = Count::Counting;
        double total = 0.0;
        for (const auto& [container, elements] : references[b]) {
            total += elements * (container < 0 ? 1.0 : uses(static_cast<std::size_t>(container)));
        }
        counted[b] = Count::Done;
        blockUses[b] = total;
        return total;
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        blockUses[i] = uses(i);
    }
}

namespace {

using StatePtr = std::shared_ptr<DrawingSession::State>;

// What every entity object knows: the session, the drawing it came from, its entity.
class EntityBase {
protected:
    // placed: the index of a placed entity (of a block reference), or -1 for an entity of
    // the space.
    EntityBase(StatePtr state, drawing::EntityId id, std::int32_t placed = -1)
        : m_state(std::move(state)), m_generation(m_state->generation), m_id(id), m_placed(placed) {
        if (placed >= 0) {
            const Placed& p = m_state->placed[static_cast<std::size_t>(placed)];
            m_attribute = p.attribute;
            m_toView = p.toSpace;
        }
        m_toView = m_toView * m_state->frame;
    }

    drawing::Document& doc() const { return m_state->doc(m_generation); }
    // The entity's own pairs: an attribute's, for an attribute.
    drawing::EntityView view() const {
        return cadCall("entity", [&] {
            const drawing::EntityView entity = doc().entity(m_id);
            if (m_attribute < 0) {
                return entity;
            }
            std::optional<drawing::EntityView> found;
            int index = 0;
            entity.forEachFollower([&](const drawing::EntityView& record) {
                if (record.typeName() == "ATTRIB" && index++ == m_attribute) {
                    found = record;
                }
            });
            if (!found) {
                throw CadError("the attribute is gone");
            }
            return *found;
        });
    }
    std::u16string className() const {
        // An attribute is offered as a text.
        return cadCall("ClassName", [&] {
            return m_attribute >= 0 ? std::u16string(u"AcDbText")
                                    : utf16FromUtf8Lossy(view().className());
        });
    }
    // A point of the entity as automation reports it: where its reference places it, in the
    // table's frame.
    Point3 toView(const Point3& p) const {
        const display::Point q = m_toView.map({p.x, p.y});
        return {q.x, q.y, p.z};
    }
    // An offset as automation gives it, in the entity's own coordinates.
    Point3 offsetFromView(const Point3& offset) const {
        const display::Transform& t = m_toView;
        const double det = t.determinant();
        if (det == 0.0) {
            return {};
        }
        // The inverse of the linear part, applied to the offset.
        return {(t.m22 * offset.x - t.m21 * offset.y) / det,
                (-t.m12 * offset.x + t.m11 * offset.y) / det, offset.z};
    }
    [[nodiscard]] bool isPlaced() const { return m_placed >= 0; }
    [[nodiscard]] bool isAttribute() const { return m_attribute >= 0; }
    // The automation id: the handle, or for a placed entity an id of the session's.
    std::int64_t objectId() const {
        return m_placed >= 0 ? kPlacedIds - m_placed : DrawingSession::ObjectIdOf(doc(), m_id);
    }
    // Refuses a change to what the definition of a block shown more than once holds: it would
    // change every place the block is shown.
    void requireOneUse() const {
        std::optional<std::size_t> block = doc().blockOf(m_id);
        if (!block) {
            return; // an entity of a space, or an attribute of a reference in one
        }
        const double uses = m_state->usesOf(*block, m_generation);
        if (uses != 1.0) {
            const drawing::Document::Block& b = doc().blocks()[*block];
            const std::u16string name = doc().codec().decode(b.name);
            const std::string count = std::to_string(static_cast<long long>(uses));
            throw CadRefusal("the block " + std::string(b.name) + " is shown " + count + " times",
                             u"ブロック「" + name + u"」は図面で " +
                                 std::u16string(count.begin(), count.end()) +
                                 u" 回使われているため変更しません.");
        }
    }

    StatePtr m_state;
    std::uint64_t m_generation;
    drawing::EntityId m_id;
    std::int32_t m_placed = -1;
    int m_attribute = -1;
    display::Transform m_toView;
};

class DxfOther : public CadEntity, private EntityBase {
public:
    DxfOther(StatePtr state, drawing::EntityId id, std::int32_t placed = -1)
        : EntityBase(std::move(state), id, placed) {}
    std::u16string ClassName() override { return className(); }
};

class DxfLine : public CadLine, private EntityBase {
public:
    DxfLine(StatePtr state, drawing::EntityId id, std::int32_t placed = -1)
        : EntityBase(std::move(state), id, placed) {}
    // A line whose points were decoded ahead, at the drawing's current revision.
    DxfLine(StatePtr state, drawing::EntityId id, const drawing::LineView::Segment& segment)
        : EntityBase(std::move(state), id), m_segment(segment), m_segmentRead(true),
          m_segmentRevision(doc().revision()) {}
    std::u16string ClassName() override { return className(); }
    Point3 StartPoint() override {
        return cadCall("StartPoint", [&] {
            const auto& points = segment();
            return toView(points ? points->start : drawing::LineView(view()).startPoint());
        });
    }
    Point3 EndPoint() override {
        return cadCall("EndPoint", [&] {
            const auto& points = segment();
            return toView(points ? points->end : drawing::LineView(view()).endPoint());
        });
    }

private:
    // Both points, read in one pass once per revision of the drawing: a harvest asks for
    // both. Nothing when a value is bad; each point is then read alone, to fail as it does.
    const std::optional<drawing::LineView::Segment>& segment() {
        const std::uint64_t revision = doc().revision();
        if (!m_segmentRead || m_segmentRevision != revision) {
            m_segment = drawing::LineView(view()).segment();
            m_segmentRead = true;
            m_segmentRevision = revision;
        }
        return m_segment;
    }

    std::optional<drawing::LineView::Segment> m_segment;
    bool m_segmentRead = false;
    std::uint64_t m_segmentRevision = 0;
};

class DxfPoly : public CadPoly, private EntityBase {
public:
    DxfPoly(StatePtr state, drawing::EntityId id, std::int32_t placed = -1)
        : EntityBase(std::move(state), id, placed) {}
    std::u16string ClassName() override { return className(); }
    std::vector<double> Vertices() override {
        return cadCall("Vertices", [&] {
            std::vector<double> flat;
            for (const auto& vertex : drawing::PolylineView(view()).vertices()) {
                const Point3 v = toView(vertex);
                flat.push_back(v.x);
                flat.push_back(v.y);
            }
            return flat;
        });
    }
    bool IsClosed() override {
        return cadCall("IsClosed", [&] { return drawing::PolylineView(view()).isClosed(); });
    }
};

std::shared_ptr<CadEntity> makeEntity(const StatePtr& state, drawing::EntityId id,
                                      const DecodedMember* decoded = nullptr,
                                      std::int32_t placed = -1);

// What a text of either kind (TEXT, MTEXT) does alike: erasing, its id, copies, and what it
// holds until Commit, its new value and how far it moved. Setting either point moves the text:
// both points shift by the same offset. Each kind reads and writes its value its own way.
class DxfTextBase : public CadText, protected EntityBase {
public:
    std::u16string ClassName() override { return className(); }

    // An attribute is never erased (its reference keeps its set of attributes): its value is
    // emptied.
    void Erase() override {
        cadCall("Erase", [&] {
            if (isAttribute()) {
                requireOneUse();
                doc().setAttributeValue(m_id, static_cast<std::size_t>(m_attribute), u"");
                return;
            }
            requireOneUse();
            doc().erase(m_id);
        });
    }
    std::int64_t ObjectId() override {
        return cadCall("ObjectId", [&] { return objectId(); });
    }
    // A copy of a text a block reference shows is a text of the reference's space, standing
    // where the reference shows the text.
    std::shared_ptr<CadEntity> Duplicate() override {
        const drawing::EntityId copy = cadCall("Duplicate", [&] {
            if (!isPlaced()) {
                return doc().duplicate(m_id);
            }
            const Placed& p = m_state->placed[static_cast<std::size_t>(m_placed)];
            return doc().insertPlacedText(p.outermost, view(), p.toSpace);
        });
        return makeEntity(m_state, copy);
    }
    void Commit() override {
        cadCall("Commit", [&] {
            if (m_value) {
                requireOneUse();
                writeValue(*m_value);
            }
            if (m_moved) {
                requireOneUse();
                moveStoredPoints(offsetFromView(m_offset));
            }
        });
        m_value.reset();
        m_moved = false;
        m_offset = {};
    }
    std::u16string TextValue() override {
        if (m_value) {
            return *m_value;
        }
        return cadCall("TextValue", [&] { return readValue(); });
    }
    void SetTextValue(const std::u16string& value) override {
        view(); // fails for an erased text, as the CAD's setter does
        m_value = value;
    }
    void SetInsertPoint(const Point3& p) override { moveBy(p, InsertPoint()); }
    void SetAlignPoint(const Point3& p) override { moveBy(p, AlignPoint()); }

protected:
    DxfTextBase(StatePtr state, drawing::EntityId id, std::int32_t placed)
        : EntityBase(std::move(state), id, placed) {}

    // The value as the drawing holds it, and writing a new one; run inside cadCall.
    virtual std::u16string readValue() = 0;
    virtual void writeValue(const std::u16string& value) = 0;
    // Moves the points the drawing stores by offset; run inside cadCall. The points reported
    // may be worked out from them (see each kind), so the move is by the offset, not to a
    // reported point.
    virtual void moveStoredPoints(const Point3& offset) = 0;

    // A point of the entity as reported: placed, in the table's frame, and moved as staged.
    [[nodiscard]] Point3 shifted(const Point3& p) const {
        const Point3 q = toView(p);
        return {q.x + m_offset.x, q.y + m_offset.y, q.z + m_offset.z};
    }

private:
    void moveBy(const Point3& target, const Point3& current) {
        m_offset.x += target.x - current.x;
        m_offset.y += target.y - current.y;
        m_offset.z += target.z - current.z;
        m_moved = true;
    }

    std::optional<std::u16string> m_value;
    Point3 m_offset;
    bool m_moved = false;
};

class DxfText : public DxfTextBase {
public:
    DxfText(StatePtr state, drawing::EntityId id, std::int32_t placed = -1)
        : DxfTextBase(std::move(state), id, placed) {}
    // A text whose fields and value were decoded ahead, at the drawing's current revision.
    DxfText(StatePtr state, drawing::EntityId id, const DecodedMember& decoded)
        : DxfTextBase(std::move(state), id, -1), m_fields(decoded.fields),
          m_fieldsRevision(doc().revision()), m_readValue(decoded.value) {}

    std::int32_t AlignCode() override {
        return cadCall("AlignCode", [&] {
            const drawing::TextView::Placement& p = placement();
            return drawing::alignCodeFor(p.horizontal, p.vertical);
        });
    }
    // As a CAD reports it: for a text placed by its alignment point, group 10 where it agrees
    // with group 11 and the text's extent, else the point worked out from them (some writers
    // store a group 10 that means nothing there). The extent is that of the value the drawing
    // holds, not of one staged: a copy given a new value and moved to where its source stands
    // in another cell keeps its alignment point where the source has it.
    Point3 InsertPoint() override {
        return shifted(cadCall("InsertPoint", [&] {
            return drawing::reportedInsertionPoint(placement(), [&] { return readValue(); });
        }));
    }
    Point3 AlignPoint() override {
        return shifted(cadCall("AlignPoint", [&] {
            const drawing::TextView::Placement& p = placement();
            // Left-aligned texts often have no alignment point: theirs is the insertion point.
            return p.hasAlignment ? p.alignment : p.insertion;
        }));
    }

private:
    std::u16string readValue() override {
        if (m_readValue && m_fields && m_fieldsRevision == doc().revision()) {
            return *m_readValue;
        }
        if (const drawing::TextView::Fields* read = fieldsIfReadable()) {
            return read->value ? doc().codec().decode(read->value->value) : std::u16string();
        }
        return drawing::TextView(view()).value();
    }
    void writeValue(const std::u16string& value) override {
        if (isAttribute()) {
            doc().setAttributeValue(m_id, static_cast<std::size_t>(m_attribute), value);
        } else {
            doc().setTextValue(m_id, value);
        }
    }
    void moveStoredPoints(const Point3& offset) override {
        const drawing::TextView::Placement p = drawing::TextView(view()).placement();
        if (p.hasAlignment) {
            doc().setAlignmentPoint(m_id, plus(p.alignment, offset));
        } else {
            doc().setInsertionPoint(m_id, plus(p.insertion, offset));
        }
    }

    // The text's position, handle and value pairs as the drawing holds them, read in one pass
    // once per revision of the drawing: a harvest asks for the alignment code, a point, the id
    // and the value of every text. The pairs point into the entity's bytes, which stay as
    // they are until an edit changes the revision.
    const drawing::TextView::Fields& fields() {
        const std::uint64_t revision = doc().revision();
        if (!m_fields || m_fieldsRevision != revision) {
            m_readValue.reset();
            m_fields = drawing::TextView(view()).fields();
            m_fieldsRevision = revision;
        }
        return *m_fields;
    }
    const drawing::TextView::Placement& placement() { return fields().placement; }
    // The fields, or nullptr when the text's position cannot be decoded (or the text is gone):
    // the id and the value do not depend on the position, so they are then read alone.
    const drawing::TextView::Fields* fieldsIfReadable() {
        try {
            return &fields();
        } catch (const std::exception&) {
            return nullptr;
        }
    }

    std::optional<drawing::TextView::Fields> m_fields;
    std::uint64_t m_fieldsRevision = 0;
    // The value as decoded ahead, good while the fields are.
    std::optional<std::u16string> m_readValue;
};

// An MTEXT offered as a text of the table: its value is its plain text (line breaks as LF),
// its position a point just inside its box: half a height in from its insertion point, away
// from the edges its attachment point is on, so that a text standing on a ruling line counts
// in the cell it is drawn in. A new value is written as MTEXT content, keeping the font and
// height codes that wrap the old one.
class DxfMText : public DxfTextBase, public CadFormattedText {
public:
    DxfMText(StatePtr state, drawing::EntityId id, std::int32_t placed = -1)
        : DxfTextBase(std::move(state), id, placed) {}

    // Never 1 (center), so that the table reads and places an MTEXT by its insertion point:
    // the codes 6 to 14 of the attachment points top left to bottom right.
    std::int32_t AlignCode() override {
        return cadCall("AlignCode", [&] {
            const int attachment = drawing::MTextView(view()).attachment();
            return 5 + (attachment >= 1 && attachment <= 9 ? attachment : 1);
        });
    }
    Point3 InsertPoint() override {
        return shifted(
            cadCall("InsertPoint", [&] { return pointInside(drawing::MTextView(view())); }));
    }
    // An MTEXT has one point.
    Point3 AlignPoint() override { return InsertPoint(); }

    bool DropsFormatting(const std::u16string& value) override {
        return cadCall("TextValue", [&] {
            const std::u16string old = raw();
            return drawing::mtextPlainText(old) != value &&
                   drawing::mtextRewrite(old, value).droppedFormatting;
        });
    }

private:
    std::u16string readValue() override { return drawing::mtextPlainText(raw()); }
    void writeValue(const std::u16string& value) override {
        doc().setMTextValue(m_id, drawing::mtextRewrite(raw(), value).raw);
    }
    void moveStoredPoints(const Point3& offset) override {
        doc().setInsertionPoint(m_id, plus(drawing::MTextView(view()).insertionPoint(), offset));
    }
    static Point3 pointInside(const drawing::MTextView& text) {
        const Point3 at = text.insertionPoint();
        const int attachment = std::clamp(text.attachment(), 1, 9);
        const double half = std::abs(text.height()) / 2;
        const int column = (attachment - 1) % 3; // left, centre, right
        const int row = (attachment - 1) / 3;    // top, middle, bottom
        const double along = column == 0 ? half : column == 2 ? -half : 0.0;
        const double across = row == 0 ? -half : row == 2 ? half : 0.0;
        const double angle = text.rotation() * std::numbers::pi / 180.0;
        return {at.x + along * std::cos(angle) - across * std::sin(angle),
                at.y + along * std::sin(angle) + across * std::cos(angle), at.z};
    }
    std::u16string raw() const { return drawing::MTextView(view()).rawValue(); }
};

// The table object of a drawing read as it now stands.
drawing::AcadTable readTable(const drawing::Document& d, drawing::EntityId id,
                             std::optional<drawing::ObjectIndex>& objects) {
    const std::optional<drawing::Document::SectionText> section = d.section("OBJECTS");
    if (section) {
        objects.emplace(section->bytes, section->firstLine, d.name(), d.codec());
    }
    return drawing::AcadTable::read(d.entity(id), objects ? &*objects : nullptr);
}

std::u16string refusalText(drawing::AcadCellRefusal refusal) {
    using R = drawing::AcadCellRefusal;
    switch (refusal) {
    case R::CoveredByMerge:
        return u"結合されたセルの一部";
    case R::Block:
        return u"ブロックのセル";
    case R::Field:
        return u"フィールドのセル";
    case R::Formula:
        return u"計算式のセル";
    case R::DataLink:
        return u"外部データにリンクしたセル";
    case R::Locked:
        return u"ロックされたセル";
    case R::NotText:
        return u"数値や日付のセル";
    case R::NoValue:
        return u"空のセル";
    case R::MultipleContents:
        return u"内容が複数あるセル";
    case R::TooLong:
        return u"長すぎる文字";
    case R::Mismatch:
        return u"食い違ったデータ";
    case R::UnreadableContent:
        return u"読めないデータ";
    case R::None:
        break;
    }
    return u"変更できないセル";
}

CadRefusal tableRefusal(drawing::AcadCellRefusal refusal) {
    return CadRefusal("table object: " + std::string(drawing::describe(refusal)),
                      u"表オブジェクトの" + refusalText(refusal) + u"のため変更しません.");
}

// A rule (a row's or column's boundary) of a table object, offered as a line.
class DxfTableRule : public CadLine {
public:
    DxfTableRule(StatePtr state, std::int32_t placed)
        : m_state(std::move(state)), m_generation(m_state->generation), m_placed(placed) {}
    std::u16string ClassName() override { return u"AcDbLine"; }
    Point3 StartPoint() override { return at(placed().start); }
    Point3 EndPoint() override { return at(placed().end); }

private:
    const Placed& placed() const {
        m_state->doc(m_generation);
        return m_state->placed[static_cast<std::size_t>(m_placed)];
    }
    Point3 at(const Point3& p) const {
        const display::Point q = m_state->frame.map({p.x, p.y});
        return {q.x, q.y, p.z};
    }
    StatePtr m_state;
    std::uint64_t m_generation;
    std::int32_t m_placed;
};

// A text cell of a table object, offered as a text standing at its cell's middle. A new value
// is written into the table's own data (the entity and its table-content object) and into the
// text of its picture block that shows the cell; a cell that cannot be written is refused with
// the reason. Emptying a cell writes an empty text; a table object holds no cell to copy into
// another.
class DxfTableCell : public CadText {
public:
    DxfTableCell(StatePtr state, std::int32_t placed)
        : m_state(std::move(state)), m_generation(m_state->generation), m_placed(placed) {}

    std::u16string ClassName() override { return u"AcDbText"; }
    void Erase() override { write(u""); }
    std::int64_t ObjectId() override {
        placed();
        return kPlacedIds - m_placed;
    }
    std::shared_ptr<CadEntity> Duplicate() override {
        placed();
        throw CadRefusal("a table object's cell cannot be copied",
                         u"表オブジェクトの空いたセルには書き込めません.");
    }
    void Commit() override {
        if (m_value) {
            write(*m_value);
            m_value.reset();
        }
    }
    std::u16string TextValue() override { return m_value ? *m_value : placed().text; }
    void SetTextValue(const std::u16string& value) override {
        placed();
        m_value = value;
    }
    std::int32_t AlignCode() override { return 10; } // middle centre: placed by its point
    Point3 InsertPoint() override {
        const Point3 p = placed().start;
        const display::Point q = m_state->frame.map({p.x, p.y});
        return {q.x, q.y, p.z};
    }
    void SetInsertPoint(const Point3&) override {}
    Point3 AlignPoint() override { return InsertPoint(); }
    void SetAlignPoint(const Point3&) override {}

private:
    const Placed& placed() const {
        m_state->doc(m_generation);
        return m_state->placed[static_cast<std::size_t>(m_placed)];
    }

    void write(const std::u16string& value) {
        drawing::Document& d = m_state->doc(m_generation);
        Placed& cell = m_state->placed[static_cast<std::size_t>(m_placed)];
        cadCall("Commit", [&] {
            std::optional<drawing::ObjectIndex> objects;
            const drawing::AcadTable table = readTable(d, cell.entity, objects);
            const drawing::AcadTableRewrite rewrite = table.rewrite({{cell.cell, value}});
            if (!rewrite.refused.empty()) {
                throw tableRefusal(rewrite.refused.front().reason);
            }
            if (rewrite.changed.empty()) {
                return;
            }
            // The picture block's texts that show the cell, found before anything changes.
            std::vector<drawing::EntityId> shown;
            if (const drawing::Document::Block* block = d.findBlock(table.blockName())) {
                std::vector<drawing::EntityView> views;
                std::vector<drawing::EntityId> ids;
                const auto index = static_cast<std::size_t>(block - d.blocks().data());
                d.forEachEntityIn({drawing::Document::Space::Kind::Block, index},
                                  [&](drawing::EntityId id) {
                                      views.push_back(d.entity(id));
                                      ids.push_back(id);
                                  });
                for (const drawing::AcadPictureText& text :
                     table.pictureTexts(views, block->base)) {
                    if (text.cell == cell.cell) {
                        shown.push_back(ids[text.entity]);
                    }
                }
            }
            if (!rewrite.contentBytes.empty() && table.contentObject()) {
                d.replaceInSection("OBJECTS", table.contentObject()->bytes(), rewrite.contentBytes);
            }
            d.replaceEntityBytes(cell.entity, rewrite.entityBytes);
            for (const drawing::EntityId id : shown) {
                const drawing::EntityView view = d.entity(id);
                if (view.typeName() == "MTEXT") {
                    d.setMTextValue(
                        id, drawing::mtextRewrite(drawing::MTextView(view).rawValue(), value).raw);
                } else if (view.typeName() == "TEXT") {
                    d.setTextValue(id, value);
                }
            }
        });
        cell.text = value;
    }

    StatePtr m_state;
    std::uint64_t m_generation;
    std::int32_t m_placed;
    std::optional<std::u16string> m_value;
};

std::shared_ptr<CadEntity> makeEntity(const StatePtr& state, drawing::EntityId id,
                                      const DecodedMember* decoded, std::int32_t placed) {
    if (placed >= 0) {
        const Placed::Kind kind = state->placed[static_cast<std::size_t>(placed)].kind;
        if (kind == Placed::Kind::TableCell) {
            return std::make_shared<DxfTableCell>(state, placed);
        }
        if (kind == Placed::Kind::TableRule) {
            return std::make_shared<DxfTableRule>(state, placed);
        }
    }
    if (decoded != nullptr && decoded->kind == DecodedMember::Kind::Line) {
        return std::make_shared<DxfLine>(state, id, decoded->segment);
    }
    if (decoded != nullptr && decoded->kind == DecodedMember::Kind::Text) {
        return std::make_shared<DxfText>(state, id, *decoded);
    }
    if (placed >= 0 && state->placed[static_cast<std::size_t>(placed)].attribute >= 0) {
        return std::make_shared<DxfText>(state, id, placed);
    }
    const std::string type = cadCall(
        "entity", [&] { return std::string(state->doc(state->generation).entity(id).typeName()); });
    if (type == "TEXT") {
        return std::make_shared<DxfText>(state, id, placed);
    }
    if (type == "MTEXT") {
        return std::make_shared<DxfMText>(state, id, placed);
    }
    if (type == "LINE") {
        return std::make_shared<DxfLine>(state, id, placed);
    }
    if (type == "LWPOLYLINE") {
        return std::make_shared<DxfPoly>(state, id, placed);
    }
    return std::make_shared<DxfOther>(state, id, placed);
}

// The frame of a table whose texts all stand turned by one angle and whose rules run along and
// across them (a title block on a sheet turned to portrait): the turn that stands it upright.
// No turn for a table whose texts stand upright, or disagree, or that has no rule along them
// or none across, or whose geometry cannot be read.
display::Transform tableFrame(const drawing::Document& d, const DrawingSession::State& state,
                              const std::vector<Member>& members) {
    constexpr double kTolerance = 0.5; // degrees
    auto apart = [](double a, double b, double period) {
        const double difference = std::fmod(std::abs(a - b), period);
        return std::min(difference, period - difference);
    };
    std::optional<double> turn;
    std::vector<double> lines;
    try {
        for (const Member& member : members) {
            display::Transform toSpace;
            std::optional<drawing::EntityView> view;
            if (member.placed >= 0) {
                const Placed& placed = state.placed[static_cast<std::size_t>(member.placed)];
                toSpace = placed.toSpace;
                if (placed.attribute >= 0) {
                    int index = 0;
                    d.entity(placed.entity).forEachFollower([&](const drawing::EntityView& r) {
                        if (r.typeName() == "ATTRIB" && index++ == placed.attribute) {
                            view = r;
                        }
                    });
                }
            }
            if (!view) {
                view = d.entity(member.id);
            }
            const std::string_view type = view->typeName();
            std::optional<double> angle;
            if (type == "TEXT" || type == "ATTRIB") {
                angle = drawing::mappedAngle(toSpace, drawing::TextView(*view).rotation());
            } else if (type == "MTEXT") {
                angle = drawing::mappedAngle(toSpace, drawing::MTextView(*view).rotation());
            } else if (type == "LINE") {
                const drawing::LineView line(*view);
                const display::Point a = toSpace.map({line.startPoint().x, line.startPoint().y});
                const display::Point b = toSpace.map({line.endPoint().x, line.endPoint().y});
                if (a != b) {
                    lines.push_back(std::atan2(b.y - a.y, b.x - a.x) * 180.0 / std::numbers::pi);
                }
            } else if (type == "LWPOLYLINE") {
                const std::vector<Point3> vertices = drawing::PolylineView(*view).vertices();
                for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
                    const display::Point a = toSpace.map({vertices[i].x, vertices[i].y});
                    const display::Point b = toSpace.map({vertices[i + 1].x, vertices[i + 1].y});
                    if (a != b) {
                        lines.push_back(std::atan2(b.y - a.y, b.x - a.x) * 180.0 /
                                        std::numbers::pi);
                    }
                }
            }
            if (angle) {
                if (!turn) {
                    turn = *angle;
                } else if (apart(*turn, *angle, 360.0) > kTolerance) {
                    return {};
                }
            }
        }
    } catch (const std::exception&) {
        return {};
    }
    if (!turn || apart(*turn, 0.0, 360.0) <= kTolerance) {
        return {};
    }
    // Rules run along and across the texts; other lines (a logo's, a border's bevel) may be
    // there too. With no rule in either direction it is no table of that turn.
    bool along = false;
    bool across = false;
    for (const double line : lines) {
        along = along || apart(line, *turn, 180.0) <= kTolerance;
        across = across || apart(line, *turn + 90.0, 180.0) <= kTolerance;
    }
    if (!along || !across) {
        return {};
    }
    return display::Transform::rotation(-*turn);
}

class DxfPickSet : public PickSet {
public:
    DxfPickSet(StatePtr state, std::shared_ptr<PickSetData> data)
        : m_state(std::move(state)), m_generation(m_state->generation), m_data(std::move(data)) {}

    std::shared_ptr<CadEntity> MemberAt(std::int32_t index) override {
        live();
        if (index < 0 || static_cast<std::size_t>(index) >= m_data->members.size()) {
            throw CadError("MemberAt: no member at index " + std::to_string(index));
        }
        const Member member = m_data->members[static_cast<std::size_t>(index)];
        if (m_state->doc(m_generation).isErased(member.id)) {
            throw CadError("MemberAt: the member was erased");
        }
        if (member.placed >= 0) {
            return makeEntity(m_state, member.id, nullptr, member.placed);
        }
        return makeEntity(
            m_state, member.id,
            m_state->decodedMember(m_data, m_generation, static_cast<std::size_t>(index)));
    }
    std::int32_t MemberCount() override {
        live();
        return static_cast<std::int32_t>(m_data->members.size());
    }
    std::u16string PickSetName() override {
        live();
        return m_data->name;
    }
    void ClearMembers() override {
        live();
        m_state->stopDecoder(m_data.get());
        m_data->members.clear();
        m_data->hasPlaced = false;
    }
    void PickOnScreen(const PickFilter& filter) override {
        live();
        drawing::Document& d = m_state->doc(m_generation);
        if (m_state->pickProvider == nullptr) {
            throw CadError("PickOnScreen: there is no window to pick in");
        }
        std::string patterns;
        for (std::size_t i = 0; i < filter.codes.size() && i < filter.values.size(); ++i) {
            if (filter.codes[i] == 0) {
                if (!patterns.empty()) {
                    patterns += ',';
                }
                patterns += asciiOrQuestionMarks(filter.values[i]);
            }
        }
        if (m_state->mtextCells && drawing::TypeFilter(patterns).matches("TEXT") &&
            !drawing::TypeFilter(patterns).matches("MTEXT")) {
            // The option widens a filter for texts to multi-line texts.
            patterns += ",MTEXT";
        }
        // With the block option a pick for texts takes block references too, which offer what
        // they place that the pick's own filter lets through, and their attributes.
        const drawing::TypeFilter contents(filter.codes.empty() ? std::string("*") : patterns);
        const bool blocks = m_state->blocks && contents.matches("TEXT");
        if (blocks && !contents.matches("INSERT")) {
            patterns += ",INSERT";
        }
        if (blocks && !contents.matches("ACAD_TABLE")) {
            patterns += ",ACAD_TABLE";
        }
        const drawing::TypeFilter types(filter.codes.empty() ? std::string("*") : patterns);
        m_state->stopDecoder(m_data.get());
        const auto picked = cadCall("PickOnScreen", [&] {
            return m_state->pickProvider->PickEntities(d, types, m_state->space);
        });
        // Members are kept once each, in the order they were first picked; a reference's are
        // what it places.
        std::vector<bool> member(d.entityCount(), false);
        for (const Member& m : m_data->members) {
            member[m.placed >= 0 ? m_state->placed[static_cast<std::size_t>(m.placed)].outermost
                                 : m.id] = true;
        }
        for (const drawing::EntityId id : picked) {
            if (id >= member.size() || member[id]) {
                continue;
            }
            member[id] = true;
            const std::string type =
                blocks
                    ? cadCall("PickOnScreen", [&] { return std::string(d.entity(id).typeName()); })
                    : std::string();
            if (type == "ACAD_TABLE") {
                cadCall("PickOnScreen", [&] { offerTable(d, id); });
                continue;
            }
            if (type != "INSERT") {
                m_data->members.push_back({id, -1});
                continue;
            }
            cadCall("PickOnScreen", [&] {
                drawing::forEachPlaced(d, id, [&](const drawing::PlacedEntity& placed) {
                    if (placed.attribute < 0 && !contents.matches(placed.view.typeName())) {
                        return;
                    }
                    Placed entity;
                    entity.entity = placed.entity;
                    entity.attribute = placed.attribute;
                    entity.toSpace = placed.toSpace;
                    entity.outermost = id;
                    m_state->placed.push_back(std::move(entity));
                    m_data->members.push_back(
                        {placed.entity, static_cast<std::int32_t>(m_state->placed.size() - 1)});
                    m_data->hasPlaced = true;
                });
            });
        }
        m_state->frame = blocks ? tableFrame(d, *m_state, m_data->members) : display::Transform();
    }
    // A table object as its own data holds it: a rule for each boundary of its rows and
    // columns, then each cell that holds a text (a merge's at its first cell), at the cell's
    // middle, row by row.
    void offerTable(const drawing::Document& d, drawing::EntityId id) {
        std::optional<drawing::ObjectIndex> objects;
        const drawing::AcadTable table = readTable(d, id, objects);
        const Point3 at = table.insertionPoint();
        Point3 along = table.direction();
        const double length = std::hypot(along.x, along.y);
        along = length > 0 ? Point3{along.x / length, along.y / length, 0} : Point3{1, 0, 0};
        // From the table's own coordinates (x along its direction, y up) to the space's.
        const display::Transform toSpace{along.x, along.y, -along.y, along.x, at.x, at.y};
        auto place = [&](double x, double y) {
            const display::Point p = toSpace.map({x, y});
            return Point3{p.x, p.y, at.z};
        };
        const double sign = table.flowsUp() ? 1.0 : -1.0;
        std::vector<double> xs{0.0};
        for (const double width : table.columnWidths()) {
            xs.push_back(xs.back() + width);
        }
        std::vector<double> ys{0.0};
        for (const double height : table.rowHeights()) {
            ys.push_back(ys.back() + sign * height);
        }
        auto add = [&](Placed placed) {
            placed.entity = id;
            placed.outermost = id;
            placed.toSpace = toSpace;
            m_state->placed.push_back(std::move(placed));
            m_data->members.push_back({id, static_cast<std::int32_t>(m_state->placed.size() - 1)});
            m_data->hasPlaced = true;
        };
        for (const double y : ys) {
            Placed rule;
            rule.kind = Placed::Kind::TableRule;
            rule.start = place(xs.front(), y);
            rule.end = place(xs.back(), y);
            add(std::move(rule));
        }
        for (const double x : xs) {
            Placed rule;
            rule.kind = Placed::Kind::TableRule;
            rule.start = place(x, ys.front());
            rule.end = place(x, ys.back());
            add(std::move(rule));
        }
        for (const drawing::AcadTableCell& cell : table.cells()) {
            if (cell.kind != drawing::AcadCellKind::Text || cell.mergedInto || cell.plain.empty()) {
                continue;
            }
            const auto row = static_cast<std::size_t>(cell.index.row);
            const auto column = static_cast<std::size_t>(cell.index.column);
            Placed text;
            text.kind = Placed::Kind::TableCell;
            text.cell = cell.index;
            text.start = place((xs[column] + xs[column + 1]) / 2, (ys[row] + ys[row + 1]) / 2);
            text.text = cell.plain;
            add(std::move(text));
        }
    }

    void DeletePickSet() override {
        live();
        m_state->stopDecoder(m_data.get());
        auto& sets = m_state->pickSets;
        sets.erase(std::remove(sets.begin(), sets.end(), m_data), sets.end());
        m_data->deleted = true;
    }

private:
    void live() const {
        m_state->doc(m_generation);
        if (m_data->deleted) {
            throw CadError("the selection set was deleted");
        }
    }

    StatePtr m_state;
    std::uint64_t m_generation;
    std::shared_ptr<PickSetData> m_data;
};

class DxfPickSetList : public PickSetList {
public:
    DxfPickSetList(StatePtr state) : m_state(std::move(state)), m_generation(m_state->generation) {}

    std::shared_ptr<PickSet> PickSetAt(std::int32_t index) override {
        m_state->doc(m_generation);
        if (index < 0 || static_cast<std::size_t>(index) >= m_state->pickSets.size()) {
            throw CadError("PickSetAt: no selection set at index " + std::to_string(index));
        }
        return std::make_shared<DxfPickSet>(m_state,
                                            m_state->pickSets[static_cast<std::size_t>(index)]);
    }
    std::int32_t PickSetCount() override {
        m_state->doc(m_generation);
        return static_cast<std::int32_t>(m_state->pickSets.size());
    }
    std::shared_ptr<PickSet> AddPickSet(const std::u16string& name) override {
        m_state->doc(m_generation);
        for (const auto& set : m_state->pickSets) {
            if (set->name == name) {
                throw CadError("AddPickSet: a selection set of that name exists");
            }
        }
        auto data = std::make_shared<PickSetData>();
        data->name = name;
        m_state->pickSets.push_back(data);
        return std::make_shared<DxfPickSet>(m_state, data);
    }

private:
    StatePtr m_state;
    std::uint64_t m_generation;
};

class DxfDoc : public CadDoc {
public:
    explicit DxfDoc(StatePtr state)
        : m_state(std::move(state)), m_generation(m_state->generation) {}

    std::shared_ptr<CadEntity> ObjectById(std::int64_t id) override {
        if (id <= kPlacedIds) {
            const std::int64_t index = kPlacedIds - id;
            drawing::Document& d = m_state->doc(m_generation);
            if (index < static_cast<std::int64_t>(m_state->placed.size())) {
                const Placed& placed = m_state->placed[static_cast<std::size_t>(index)];
                if (!d.isErased(placed.entity)) {
                    return makeEntity(m_state, placed.entity, nullptr,
                                      static_cast<std::int32_t>(index));
                }
            }
            throw CadError("ObjectById: no entity with the id " + std::to_string(id));
        }
        return makeEntity(m_state, m_state->entityFor(id, m_generation));
    }
    std::shared_ptr<PickSetList> PickSets() override {
        m_state->doc(m_generation);
        return std::make_shared<DxfPickSetList>(m_state);
    }
    std::u16string DrawingName() override {
        m_state->doc(m_generation);
        return utf16FromUtf8Lossy(m_state->path.filename().string());
    }
    void Regenerate(std::int32_t) override {
        m_state->doc(m_generation);
        if (m_state->onRegenerate != nullptr && *m_state->onRegenerate) {
            (*m_state->onRegenerate)();
        }
    }

private:
    StatePtr m_state;
    std::uint64_t m_generation;
};

class DxfApp : public CadApp {
public:
    explicit DxfApp(StatePtr state) : m_state(std::move(state)) {}
    std::shared_ptr<CadDoc> CurrentDrawing() override {
        m_state->doc(m_state->generation);
        return std::make_shared<DxfDoc>(m_state);
    }
    std::int64_t AppWindow() override { return m_state->appWindow; }

private:
    StatePtr m_state;
};

} // namespace

DrawingSession::DrawingSession() : m_state(std::make_shared<State>()) {
    m_state->onRegenerate = &OnRegenerate;
    m_state->onChanged = &OnChanged;
    m_state->onChanging = &OnChanging;
}

DrawingSession::~DrawingSession() {
    // Objects handed out may outlive the session; they must not call back into it.
    m_state->stopDecoder();
    m_state->onRegenerate = nullptr;
    m_state->onChanged = nullptr;
    m_state->onChanging = nullptr;
    m_state->pickProvider = nullptr;
}

void DrawingSession::Open(const std::filesystem::path& path, drawing::FileAccess access) {
    SetDocument(drawing::Document::open(path, access), path);
}

void DrawingSession::SetDocument(drawing::Document document, std::filesystem::path path) {
    m_state->changing(DrawingChange::Replaced);
    m_state->document.emplace(std::move(document));
    // The state owns the document, so the document never calls a state that is gone.
    m_state->document->setOnEditing(
        [state = m_state.get()] { state->changing(DrawingChange::Edited); });
    m_state->document->setOnEdited(
        [state = m_state.get()] { state->changed(DrawingChange::Edited); });
    m_state->path = std::move(path);
    m_state->pickSets.clear();
    m_state->placed.clear();
    m_state->frame = {};
    m_state->space = {};
    m_state->blockUsesCounted = false;
    ++m_state->generation;
    m_state->changed(DrawingChange::Replaced);
}

void DrawingSession::Close() {
    m_state->changing(DrawingChange::Replaced);
    m_state->document.reset();
    m_state->path.clear();
    m_state->pickSets.clear();
    m_state->placed.clear();
    m_state->frame = {};
    m_state->space = {};
    m_state->blockUsesCounted = false;
    ++m_state->generation;
    m_state->changed(DrawingChange::Replaced);
}

bool DrawingSession::HasDrawing() const {
    return m_state->document.has_value();
}

drawing::Document& DrawingSession::Document() {
    return m_state->doc(m_state->generation);
}

const std::filesystem::path& DrawingSession::Path() const {
    return m_state->path;
}

void DrawingSession::SaveAs(const std::filesystem::path& path) {
    Document().save(path);
    m_state->path = path;
}

void DrawingSession::SetPickProvider(PickProvider* provider) {
    m_state->pickProvider = provider;
}

void DrawingSession::SetMTextCells(bool on) {
    m_state->mtextCells = on;
}

void DrawingSession::SetDecodesAhead(bool on) {
    m_state->stopDecoder();
    m_state->decodeAhead = on;
}

bool DrawingSession::MTextCells() const {
    return m_state->mtextCells;
}

void DrawingSession::SetBlocks(bool on) {
    m_state->blocks = on;
    if (!on) {
        m_state->frame = {};
    }
}

bool DrawingSession::Blocks() const {
    return m_state->blocks;
}

void DrawingSession::SetSpace(const drawing::Document::Space& space) {
    m_state->space = space;
}

const drawing::Document::Space& DrawingSession::Space() const {
    return m_state->space;
}

void DrawingSession::SetAppWindow(WindowHandle window) {
    m_state->appWindow = window;
}

bool DrawingSession::IsCadRunning() {
    return HasDrawing();
}

std::shared_ptr<CadApp> DrawingSession::GetActiveApp() {
    if (!HasDrawing()) {
        throw CadError("no drawing is open");
    }
    return std::make_shared<DxfApp>(m_state);
}

std::int64_t DrawingSession::ObjectIdOf(const drawing::Document& document, drawing::EntityId id) {
    const std::int64_t handle = document.handleOf(id);
    return handle != 0 ? handle : -static_cast<std::int64_t>(id) - 1;
}

} // namespace cadlink::dxf
