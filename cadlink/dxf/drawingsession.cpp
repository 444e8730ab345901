// SPDX-License-Identifier: Apache-2.0

#include "cadlink/dxf/drawingsession.h"

#include "cadlink/dxf/memberdecoder.h"
#include "cadlink/utf8.h"
#include "drawing/dxferror.h"
#include "drawing/lineview.h"
#include "drawing/mtextview.h"
#include "drawing/polylineview.h"
#include "drawing/textview.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace cadlink::dxf {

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
                                                           const drawing::TypeFilter& filter) {
    return drawing::pick(document, filter, m_mode, m_rect);
}

// --- the session's state, shared with every automation object it hands out ---------------

struct PickSetData {
    std::u16string name;
    std::vector<drawing::EntityId> members;
    bool deleted = false;
};

struct DrawingSession::State {
    std::optional<drawing::Document> document;
    std::filesystem::path path;
    std::vector<std::shared_ptr<PickSetData>> pickSets;
    PickProvider* pickProvider = nullptr;
    WindowHandle appWindow = 0;
    bool mtextCells = false;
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
            if (!decodeAhead || index != 0 || set->members.size() < 2 * MemberDecoder::kBlock) {
                return nullptr;
            }
            stopDecoder();
            try {
                decoder = std::make_unique<MemberDecoder>(doc(gen), set->members);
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

    drawing::EntityId entityFor(std::int64_t objectId, std::uint64_t gen) {
        drawing::Document& d = doc(gen);
        if (objectId < 0) {
            const auto index = static_cast<std::uint64_t>(-(objectId + 1));
            if (index < d.entityCount() && !d.isErased(static_cast<drawing::EntityId>(index))) {
                return static_cast<drawing::EntityId>(index);
            }
        } else if (const auto id = d.findByHandle(objectId)) {
            return *id;
        }
        throw CadError("ObjectById: no entity with the id " + std::to_string(objectId));
    }
};

namespace {

using StatePtr = std::shared_ptr<DrawingSession::State>;

// What every entity object knows: the session, the drawing it came from, its entity.
class EntityBase {
protected:
    EntityBase(StatePtr state, drawing::EntityId id)
        : m_state(std::move(state)), m_generation(m_state->generation), m_id(id) {}

    drawing::Document& doc() const { return m_state->doc(m_generation); }
    drawing::EntityView view() const {
        return cadCall("entity", [&] { return doc().entity(m_id); });
    }
    std::u16string className() const {
        return cadCall("ClassName", [&] { return utf16FromUtf8Lossy(view().className()); });
    }

    StatePtr m_state;
    std::uint64_t m_generation;
    drawing::EntityId m_id;
};

class DxfOther : public CadEntity, private EntityBase {
public:
    DxfOther(StatePtr state, drawing::EntityId id) : EntityBase(std::move(state), id) {}
    std::u16string ClassName() override { return className(); }
};

class DxfLine : public CadLine, private EntityBase {
public:
    DxfLine(StatePtr state, drawing::EntityId id) : EntityBase(std::move(state), id) {}
    // A line whose points were decoded ahead, at the drawing's current revision.
    DxfLine(StatePtr state, drawing::EntityId id, const drawing::LineView::Segment& segment)
        : EntityBase(std::move(state), id), m_segment(segment), m_segmentRead(true),
          m_segmentRevision(doc().revision()) {}
    std::u16string ClassName() override { return className(); }
    Point3 StartPoint() override {
        return cadCall("StartPoint", [&] {
            const auto& points = segment();
            return points ? points->start : drawing::LineView(view()).startPoint();
        });
    }
    Point3 EndPoint() override {
        return cadCall("EndPoint", [&] {
            const auto& points = segment();
            return points ? points->end : drawing::LineView(view()).endPoint();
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
    DxfPoly(StatePtr state, drawing::EntityId id) : EntityBase(std::move(state), id) {}
    std::u16string ClassName() override { return className(); }
    std::vector<double> Vertices() override {
        return cadCall("Vertices", [&] {
            std::vector<double> flat;
            for (const auto& v : drawing::PolylineView(view()).vertices()) {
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
                                      const DecodedMember* decoded = nullptr);

// What a text of either kind (TEXT, MTEXT) does alike: erasing, its id, copies, and what it
// holds until Commit, its new value and how far it moved. Setting either point moves the text:
// both points shift by the same offset. Each kind reads and writes its value its own way.
class DxfTextBase : public CadText, protected EntityBase {
public:
    std::u16string ClassName() override { return className(); }

    void Erase() override {
        cadCall("Erase", [&] { doc().erase(m_id); });
    }
    std::int64_t ObjectId() override {
        return cadCall("ObjectId", [&] { return DrawingSession::ObjectIdOf(doc(), m_id); });
    }
    std::shared_ptr<CadEntity> Duplicate() override {
        const drawing::EntityId copy = cadCall("Duplicate", [&] { return doc().duplicate(m_id); });
        return makeEntity(m_state, copy);
    }
    void Commit() override {
        cadCall("Commit", [&] {
            if (m_value) {
                writeValue(*m_value);
            }
            if (m_moved) {
                doc().setInsertionPoint(m_id, InsertPoint());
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
    DxfTextBase(StatePtr state, drawing::EntityId id) : EntityBase(std::move(state), id) {}

    // The value as the drawing holds it, and writing a new one; run inside cadCall.
    virtual std::u16string readValue() = 0;
    virtual void writeValue(const std::u16string& value) = 0;

    [[nodiscard]] Point3 shifted(const Point3& p) const {
        return {p.x + m_offset.x, p.y + m_offset.y, p.z + m_offset.z};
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
    DxfText(StatePtr state, drawing::EntityId id) : DxfTextBase(std::move(state), id) {}
    // A text whose fields and value were decoded ahead, at the drawing's current revision.
    DxfText(StatePtr state, drawing::EntityId id, const DecodedMember& decoded)
        : DxfTextBase(std::move(state), id), m_fields(decoded.fields),
          m_fieldsRevision(doc().revision()), m_readValue(decoded.value) {}

    std::int32_t AlignCode() override {
        return cadCall("AlignCode", [&] {
            const drawing::TextView::Placement& p = placement();
            return drawing::alignCodeFor(p.horizontal, p.vertical);
        });
    }
    Point3 InsertPoint() override {
        return shifted(cadCall("InsertPoint", [&] { return placement().insertion; }));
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
    void writeValue(const std::u16string& value) override { doc().setTextValue(m_id, value); }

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
// its position its insertion point, which it is moved by whatever its attachment point. A new
// value is written as MTEXT content, keeping the font and height codes that wrap the old one.
class DxfMText : public DxfTextBase, public CadFormattedText {
public:
    DxfMText(StatePtr state, drawing::EntityId id) : DxfTextBase(std::move(state), id) {}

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
            cadCall("InsertPoint", [&] { return drawing::MTextView(view()).insertionPoint(); }));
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
    std::u16string raw() const { return drawing::MTextView(view()).rawValue(); }
};

std::shared_ptr<CadEntity> makeEntity(const StatePtr& state, drawing::EntityId id,
                                      const DecodedMember* decoded) {
    if (decoded != nullptr && decoded->kind == DecodedMember::Kind::Line) {
        return std::make_shared<DxfLine>(state, id, decoded->segment);
    }
    if (decoded != nullptr && decoded->kind == DecodedMember::Kind::Text) {
        return std::make_shared<DxfText>(state, id, *decoded);
    }
    const std::string type = cadCall(
        "entity", [&] { return std::string(state->doc(state->generation).entity(id).typeName()); });
    if (type == "TEXT") {
        return std::make_shared<DxfText>(state, id);
    }
    if (type == "MTEXT") {
        return std::make_shared<DxfMText>(state, id);
    }
    if (type == "LINE") {
        return std::make_shared<DxfLine>(state, id);
    }
    if (type == "LWPOLYLINE") {
        return std::make_shared<DxfPoly>(state, id);
    }
    return std::make_shared<DxfOther>(state, id);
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
        const drawing::EntityId id = m_data->members[static_cast<std::size_t>(index)];
        if (m_state->doc(m_generation).isErased(id)) {
            throw CadError("MemberAt: the member was erased");
        }
        return makeEntity(
            m_state, id,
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
        const drawing::TypeFilter types(filter.codes.empty() ? std::string("*") : patterns);
        m_state->stopDecoder(m_data.get());
        const auto picked =
            cadCall("PickOnScreen", [&] { return m_state->pickProvider->PickEntities(d, types); });
        // Members are kept once each, in the order they were first picked.
        std::vector<bool> member(d.entityCount(), false);
        for (const drawing::EntityId id : m_data->members) {
            member[id] = true;
        }
        for (const drawing::EntityId id : picked) {
            if (id < member.size() && !member[id]) {
                member[id] = true;
                m_data->members.push_back(id);
            }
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
    ++m_state->generation;
    m_state->changed(DrawingChange::Replaced);
}

void DrawingSession::Close() {
    m_state->changing(DrawingChange::Replaced);
    m_state->document.reset();
    m_state->path.clear();
    m_state->pickSets.clear();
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
