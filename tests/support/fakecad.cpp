// SPDX-License-Identifier: Apache-2.0

#include "support/fakecad.h"

#include "cadlink/utf8.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <utility>

namespace support {

using cadlink::CadError;

namespace {

// HRESULTs the real CAD answers with, so that status() looks familiar in a failing test.
constexpr std::int32_t kFailStatus = static_cast<std::int32_t>(0x80004005);          // E_FAIL
constexpr std::int32_t kNotRegisteredStatus = static_cast<std::int32_t>(0x80040154); // class
constexpr std::int32_t kUnavailableStatus = static_cast<std::int32_t>(0x800401E3);   // no object

// Used only to build the text of log entries and error messages from UTF-16 names, so the call log
// stays a list of std::string.
std::string toUtf8(const std::u16string& text) {
    return cadlink::utf8FromUtf16Lossy(text);
}

// The op name is the entry up to the first space or '(': "MemberAt(3)" gives "MemberAt",
// "ClassName 100" gives "ClassName", and "PickSetCount" has neither, so find_first_of returns npos
// and the whole entry is kept. Both injected failures and Calls() match on this name.
std::string opOf(const std::string& entry) {
    return entry.substr(0, entry.find_first_of(" ("));
}

// Moves p by the vector from `from` to `to`. For example, p (5,0,0), from (1,0,0) and to (4,2,0)
// give (8,2,0).
Point3 shifted(const Point3& p, const Point3& from, const Point3& to) {
    return {p.x + (to.x - from.x), p.y + (to.y - from.y), p.z + (to.z - from.z)};
}

} // namespace

// Held through shared_ptr by the FakeCad and by every automation object it hands out, so an object
// a test still holds keeps the state alive and sees every later change.
struct FakeCad::State {
    // One record serves every class. Only the fields of its className are read. `text` is the
    // committed text; `staged` holds edits that are not yet committed and stays empty until the
    // first setter runs.
    struct Entity {
        std::u16string className;
        bool erased = false;
        Point3 start;
        Point3 end;
        std::vector<double> vertices;
        bool closed = false;
        FakeTextData text;
        std::optional<FakeTextData> staged;
    };
    // Kept through shared_ptr so that every PickSetObject over the same set sees its members and
    // its deletion.
    struct Set {
        std::u16string name;
        std::vector<std::int64_t> members;
        bool deleted = false;
    };
    // An id of 0 matches calls on any id. An nth of 0 fails every matching call; otherwise only
    // the nth one fails, and `seen` counts the matching calls so far.
    struct Failure {
        std::string op;
        std::int64_t id = 0;
        int nth = 0;
        int seen = 0;
    };

    bool running = true;
    bool registered = true;
    std::u16string drawingName = u"Drawing1.dwg";
    std::int64_t appWindow = 0x20A1C;
    std::int64_t nextId = 0x100;
    // Erased entities stay here, marked, so that views of them still know their class.
    std::map<std::int64_t, Entity> entities;
    std::vector<std::shared_ptr<Set>> sets;
    std::vector<std::int64_t> pickResult;
    std::optional<cadlink::PickFilter> lastFilter;
    std::vector<Failure> failures;
    std::vector<std::string> log;
    // Number of Tracked objects alive, raised and lowered by their constructors and destructors.
    std::size_t live = 0;

    // Throws when a failure is injected for this call of `op` on `id`.
    void check(const std::string& op, std::int64_t id) {
        // Entries are tried in the order they were added, and the first one that fires stops the
        // loop. For example, FailOn("TextValue", 0, 2) lets the first TextValue call through with
        // seen 1, throws on the second, and lets the third through again. Calls logged without an
        // id pass 0 here, so a failure aimed at one id never hits them.
        for (Failure& f : failures) {
            if (f.op != op || (f.id != 0 && f.id != id)) {
                continue;
            }
            ++f.seen;
            if (f.nth == 0 || f.seen == f.nth) {
                throw CadError(op + " failed (injected)", kFailStatus);
            }
        }
    }

    // Logs the call, then throws when a failure is injected for it.
    void call(const std::string& entry, std::int64_t id = 0) {
        // The entry is logged before the failure is checked, so a call that throws still shows in
        // CallLog().
        log.push_back(entry);
        check(opOf(entry), id);
    }

    Entity& entity(std::int64_t id) {
        auto it = entities.find(id);
        // Unknown and erased ids are refused alike, so every view of an erased entity throws from
        // here on.
        if (it == entities.end() || it->second.erased) {
            throw CadError("no object with id " + Hex(id) + " (unknown or erased)", kFailStatus);
        }
        return it->second;
    }

    std::int64_t add(Entity e) {
        // Ids count up from nextId: with the default 0x100, the first entity added gets 0x100 and
        // the next gets 0x101.
        const std::int64_t id = nextId++;
        entities.emplace(id, std::move(e));
        return id;
    }

    // Pointers to the sets that are not deleted, in the order they were added. PickSetAt indexes
    // into this list.
    std::vector<std::shared_ptr<Set>> liveSets() const {
        std::vector<std::shared_ptr<Set>> out;
        std::copy_if(sets.begin(), sets.end(), std::back_inserter(out),
                     [](const auto& s) { return !s->deleted; });
        return out;
    }
};

namespace {

using State = FakeCad::State;

// Counts the automation objects alive, so tests can see that a command released them.
class Tracked {
public:
    // Copying is deleted, so each object changes the count exactly once. Holding the state's
    // shared_ptr keeps the decrement in the destructor valid even after the FakeCad is gone.
    explicit Tracked(std::shared_ptr<State> state) : m_s(std::move(state)) { ++m_s->live; }
    ~Tracked() { --m_s->live; }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

protected:
    std::shared_ptr<State> m_s;
};

// Declared ahead because Duplicate and MemberAt create entity views before the factory's
// definition.
std::shared_ptr<cadlink::CadEntity> makeEntity(const std::shared_ptr<State>& state,
                                               std::int64_t id);

class EntityObject : public virtual cadlink::CadEntity, protected Tracked {
public:
    // Holds only the id. Every read goes back to the shared state, so an erase made through
    // another view is seen at once.
    EntityObject(std::shared_ptr<State> state, std::int64_t id)
        : Tracked(std::move(state)), m_id(id) {}

    std::u16string ClassName() override {
        m_s->call("ClassName " + FakeCad::Hex(m_id), m_id);
        return m_s->entity(m_id).className;
    }

protected:
    // Logs `op` on this entity and returns the entity, or throws.
    State::Entity& enter(const std::string& op) {
        m_s->call(op + " " + FakeCad::Hex(m_id), m_id);
        // The log entry is "<op> <hex id>", and the id is passed so that an injected failure can
        // target this one entity.
        return m_s->entity(m_id);
    }

    std::int64_t m_id;
};

class LineObject : public EntityObject, public cadlink::CadLine {
public:
    using EntityObject::EntityObject;
    Point3 StartPoint() override { return enter("StartPoint").start; }
    Point3 EndPoint() override { return enter("EndPoint").end; }
};

class PolyObject : public EntityObject, public cadlink::CadPoly {
public:
    using EntityObject::EntityObject;
    std::vector<double> Vertices() override { return enter("Vertices").vertices; }
    bool IsClosed() override { return enter("IsClosed").closed; }
};

class TextObject : public EntityObject, public cadlink::CadText {
public:
    using EntityObject::EntityObject;

    // The entity stays in the map with `erased` set, so makeEntity can still tell its class while
    // every later call on it throws. Pending edits are dropped along with it.
    void Erase() override {
        State::Entity& e = enter("Erase");
        e.erased = true;
        e.staged.reset();
    }
    std::int64_t ObjectId() override {
        enter("ObjectId");
        return m_id;
    }
    // check() is called directly instead of call(), because the log entry must name the new id,
    // which is only known once the copy exists. On failure, including an erased source, the entry
    // is logged without the arrow and the error is rethrown.
    std::shared_ptr<cadlink::CadEntity> Duplicate() override {
        // The log names the copy, so the entry is made once the copy exists.
        const std::string source = FakeCad::Hex(m_id);
        State::Entity copy;
        try {
            m_s->check("Duplicate", m_id);
            copy = m_s->entity(m_id);
        } catch (const CadError&) {
            m_s->log.push_back("Duplicate " + source);
            throw;
        }
        // The copy takes what the source currently shows, staged edits included, as its committed
        // text. For example, a source 100 with committed "A" and staged "B" yields 101 with text
        // "B" and nothing staged, logged as "Duplicate 100 -> 101", while 100 still has "B"
        // pending.
        copy.text = current(copy);
        copy.staged.reset();
        const std::int64_t id = m_s->add(std::move(copy));
        m_s->log.push_back("Duplicate " + source + " -> " + FakeCad::Hex(id));
        return makeEntity(m_s, id);
    }
    // Without staged edits this only logs. Otherwise the staged text replaces the committed one.
    void Commit() override {
        State::Entity& e = enter("Commit");
        if (e.staged) {
            e.text = *e.staged;
            e.staged.reset();
        }
    }
    // Reads see staged edits before they are committed; FakeCad::Text() does not.
    std::u16string TextValue() override { return current(enter("TextValue")).value; }
    void SetTextValue(const std::u16string& value) override {
        staged(enter("SetTextValue")).value = value;
    }
    std::int32_t AlignCode() override { return current(enter("AlignCode")).alignCode; }
    Point3 InsertPoint() override { return current(enter("InsertPoint")).insertPoint; }
    Point3 AlignPoint() override { return current(enter("AlignPoint")).alignPoint; }
    // A text has one position: moving one of its points moves the other with it.
    void SetInsertPoint(const Point3& p) override {
        // For example, insert (0,0,0) and align (10,0,0) with a new insert point of (1,1,0) leave
        // the align point at (11,1,0).
        FakeTextData& t = staged(enter("SetInsertPoint"));
        t.alignPoint = shifted(t.alignPoint, t.insertPoint, p);
        t.insertPoint = p;
    }
    void SetAlignPoint(const Point3& p) override {
        FakeTextData& t = staged(enter("SetAlignPoint"));
        t.insertPoint = shifted(t.insertPoint, t.alignPoint, p);
        t.alignPoint = p;
    }

private:
    static const FakeTextData& current(const State::Entity& e) {
        return e.staged ? *e.staged : e.text;
    }
    // The first edit copies the committed text, so later edits build on it until Commit or Erase.
    static FakeTextData& staged(State::Entity& e) {
        if (!e.staged) {
            e.staged = e.text;
        }
        return *e.staged;
    }
};

std::shared_ptr<cadlink::CadEntity> makeEntity(const std::shared_ptr<State>& state,
                                               std::int64_t id) {
    // at() throws std::out_of_range for an id that was never added; erased ids still resolve. Any
    // other class name gets the plain EntityObject, which answers only ClassName.
    const std::u16string& className = state->entities.at(id).className;
    if (className == u"AcDbText") {
        return std::make_shared<TextObject>(state, id);
    }
    if (className == u"AcDbLine") {
        return std::make_shared<LineObject>(state, id);
    }
    if (className == u"AcDbPolyline") {
        return std::make_shared<PolyObject>(state, id);
    }
    return std::make_shared<EntityObject>(state, id);
}

class PickSetObject : public cadlink::PickSet, private Tracked {
public:
    PickSetObject(std::shared_ptr<State> state, std::shared_ptr<State::Set> set)
        : Tracked(std::move(state)), m_set(std::move(set)) {}

    std::shared_ptr<cadlink::CadEntity> MemberAt(std::int32_t index) override {
        enter("MemberAt(" + std::to_string(index) + ")");
        // The call is logged before the range check. With two members, index 2 throws after
        // "MemberAt(2)" is logged.
        if (index < 0 || static_cast<std::size_t>(index) >= m_set->members.size()) {
            throw CadError("selection set index " + std::to_string(index) + " out of range",
                           kFailStatus);
        }
        return makeEntity(m_s, m_set->members[static_cast<std::size_t>(index)]);
    }
    std::int32_t MemberCount() override {
        enter("MemberCount");
        return static_cast<std::int32_t>(m_set->members.size());
    }
    std::u16string PickSetName() override {
        enter("PickSetName");
        return m_set->name;
    }
    void ClearMembers() override {
        enter("ClearMembers");
        m_set->members.clear();
    }
    // Selection sets hold each entity once, as the CAD's do.
    void PickOnScreen(const cadlink::PickFilter& filter) override {
        enter("PickOnScreen");
        m_s->lastFilter = filter;
        for (std::int64_t id : m_s->pickResult) {
            auto it = m_s->entities.find(id);
            if (it == m_s->entities.end() || it->second.erased ||
                std::find(m_set->members.begin(), m_set->members.end(), id) !=
                    m_set->members.end()) {
                continue;
            }
            m_set->members.push_back(id);
        }
    }
    // The flag makes any other PickSetObject over this set throw on its next call, and removing
    // the set from the list hides it from PickSetAt, PickSetNames and new names.
    void DeletePickSet() override {
        enter("DeletePickSet");
        m_set->deleted = true;
        std::erase(m_s->sets, m_set);
    }

private:
    // Every call is logged and checked for injected failures, with id 0, before the deleted check,
    // so calls on a deleted set still show in the log.
    void enter(const std::string& entry) {
        m_s->call(entry);
        if (m_set->deleted) {
            throw CadError("the selection set was deleted", kFailStatus);
        }
    }

    std::shared_ptr<State::Set> m_set;
};

class PickSetListObject : public cadlink::PickSetList, private Tracked {
public:
    using Tracked::Tracked;

    std::shared_ptr<cadlink::PickSet> PickSetAt(std::int32_t index) override {
        m_s->call("PickSetAt(" + std::to_string(index) + ")");
        const auto sets = m_s->liveSets();
        if (index < 0 || static_cast<std::size_t>(index) >= sets.size()) {
            throw CadError("selection set index " + std::to_string(index) + " out of range",
                           kFailStatus);
        }
        return std::make_shared<PickSetObject>(m_s, sets[static_cast<std::size_t>(index)]);
    }
    std::int32_t PickSetCount() override {
        m_s->call("PickSetCount");
        return static_cast<std::int32_t>(m_s->liveSets().size());
    }
    // Like the CAD, refuses a second set of the same name.
    std::shared_ptr<cadlink::PickSet> AddPickSet(const std::u16string& name) override {
        // Only live sets are compared, so the name of a deleted set can be used again.
        m_s->call("AddPickSet(" + toUtf8(name) + ")");
        for (const auto& set : m_s->liveSets()) {
            if (set->name == name) {
                throw CadError("a selection set named " + toUtf8(name) + " exists", kFailStatus);
            }
        }
        auto set = std::make_shared<State::Set>();
        set->name = name;
        m_s->sets.push_back(set);
        return std::make_shared<PickSetObject>(m_s, set);
    }
};

class DocObject : public cadlink::CadDoc, private Tracked {
public:
    using Tracked::Tracked;

    std::shared_ptr<cadlink::CadEntity> ObjectById(std::int64_t id) override {
        m_s->call("ObjectById " + FakeCad::Hex(id), id);
        // Called only to validate: an unknown or erased id throws here, after the call is logged.
        m_s->entity(id);
        return makeEntity(m_s, id);
    }
    std::shared_ptr<cadlink::PickSetList> PickSets() override {
        m_s->call("PickSets");
        // Each call returns a new list object; all of them read the same sets.
        return std::make_shared<PickSetListObject>(m_s);
    }
    std::u16string DrawingName() override {
        m_s->call("DrawingName");
        return m_s->drawingName;
    }
    void Regenerate(std::int32_t mode) override {
        // Only logged, so tests can see that a regeneration was asked for and with which mode.
        m_s->call("Regenerate(" + std::to_string(mode) + ")");
    }
};

class AppObject : public cadlink::CadApp, private Tracked {
public:
    using Tracked::Tracked;

    std::shared_ptr<cadlink::CadDoc> CurrentDrawing() override {
        m_s->call("CurrentDrawing");
        return std::make_shared<DocObject>(m_s);
    }
    std::int64_t AppWindow() override {
        m_s->call("AppWindow");
        return m_s->appWindow;
    }
};

} // namespace

FakeCad::FakeCad() : m_state(std::make_shared<State>()) {}
FakeCad::~FakeCad() = default;

bool FakeCad::IsCadRunning() {
    m_state->call("IsCadRunning");
    // Logged first. An unregistered server throws even when `running` is true.
    if (!m_state->registered) {
        throw CadError("the CAD's automation server is not registered", kNotRegisteredStatus);
    }
    return m_state->running;
}

std::shared_ptr<cadlink::CadApp> FakeCad::GetActiveApp() {
    m_state->call("GetActiveApp");
    // Either flag being off gives the same error, with a different status from IsCadRunning's.
    if (!m_state->registered || !m_state->running) {
        throw CadError("no running CAD", kUnavailableStatus);
    }
    return std::make_shared<AppObject>(m_state);
}

void FakeCad::SetRunning(bool running) {
    m_state->running = running;
}
void FakeCad::SetRegistered(bool registered) {
    m_state->registered = registered;
}
void FakeCad::SetDrawingName(std::u16string name) {
    m_state->drawingName = std::move(name);
}
void FakeCad::SetAppWindow(std::int64_t window) {
    m_state->appWindow = window;
}
// Changes only the ids handed out by later adds.
void FakeCad::SetNextId(std::int64_t id) {
    m_state->nextId = id;
}

std::int64_t FakeCad::AddLine(Point3 start, Point3 end) {
    State::Entity e;
    e.className = u"AcDbLine";
    e.start = start;
    e.end = end;
    return m_state->add(std::move(e));
}

std::int64_t FakeCad::AddPoly(std::vector<double> vertices, bool closed) {
    State::Entity e;
    e.className = u"AcDbPolyline";
    e.vertices = std::move(vertices);
    e.closed = closed;
    return m_state->add(std::move(e));
}

std::int64_t FakeCad::AddText(const FakeTextData& text) {
    State::Entity e;
    e.className = u"AcDbText";
    e.text = text;
    return m_state->add(std::move(e));
}

std::int64_t FakeCad::AddText(std::u16string value, Point3 insertPoint, std::int32_t alignCode) {
    // Both points start at the insert point, so a later move of either point shifts from there.
    return AddText(FakeTextData{std::move(value), alignCode, insertPoint, insertPoint});
}

// For any class name; makeEntity maps it to the plain EntityObject unless it is one of the three
// it knows.
std::int64_t FakeCad::AddOther(std::u16string className) {
    State::Entity e;
    e.className = std::move(className);
    return m_state->add(std::move(e));
}

// Test setup: unlike the automation AddPickSet, it does not log, does not refuse a name already in
// use, and does not check that the members exist.
void FakeCad::AddPickSet(std::u16string name, std::vector<std::int64_t> members) {
    auto set = std::make_shared<State::Set>();
    set->name = std::move(name);
    set->members = std::move(members);
    m_state->sets.push_back(std::move(set));
}

void FakeCad::SetPickResult(std::vector<std::int64_t> ids) {
    m_state->pickResult = std::move(ids);
}

void FakeCad::FailOn(std::string op, std::int64_t id, int nth) {
    m_state->failures.push_back({std::move(op), id, nth, 0});
}

void FakeCad::ClearFailures() {
    m_state->failures.clear();
}

const std::vector<std::string>& FakeCad::CallLog() const {
    return m_state->log;
}

// Matches on the op name alone, so "MemberAt" returns the calls for every index.
std::vector<std::string> FakeCad::Calls(const std::string& op) const {
    std::vector<std::string> out;
    std::copy_if(m_state->log.begin(), m_state->log.end(), std::back_inserter(out),
                 [&op](const std::string& entry) { return opOf(entry) == op; });
    return out;
}

void FakeCad::ClearCallLog() {
    m_state->log.clear();
}

bool FakeCad::Exists(std::int64_t id) const {
    auto it = m_state->entities.find(id);
    return it != m_state->entities.end() && !it->second.erased;
}

std::u16string FakeCad::ClassNameOf(std::int64_t id) const {
    return Exists(id) ? m_state->entities.at(id).className : std::u16string();
}

// Returns the committed text, not staged edits. Throws std::out_of_range when the id is unknown,
// erased or not a text.
FakeTextData FakeCad::Text(std::int64_t id) const {
    if (ClassNameOf(id) != u"AcDbText") {
        throw std::out_of_range("the drawing has no text " + Hex(id));
    }
    return m_state->entities.at(id).text;
}

bool FakeCad::HasUncommittedChanges(std::int64_t id) const {
    return Exists(id) && m_state->entities.at(id).staged.has_value();
}

// In ascending id order, because the map is ordered.
std::vector<std::int64_t> FakeCad::EntityIds() const {
    std::vector<std::int64_t> out;
    for (const auto& [id, e] : m_state->entities) {
        if (!e.erased) {
            out.push_back(id);
        }
    }
    return out;
}

std::vector<std::int64_t> FakeCad::TextIds() const {
    std::vector<std::int64_t> out;
    for (const auto& [id, e] : m_state->entities) {
        if (!e.erased && e.className == u"AcDbText") {
            out.push_back(id);
        }
    }
    return out;
}

// In the order the sets were added.
std::vector<std::u16string> FakeCad::PickSetNames() const {
    std::vector<std::u16string> out;
    for (const auto& set : m_state->liveSets()) {
        out.push_back(set->name);
    }
    return out;
}

// If several live sets share the name, which FakeCad::AddPickSet allows, the first one added wins.
// Gives nullopt when none matches.
std::optional<std::vector<std::int64_t>> FakeCad::PickSetMembers(const std::u16string& name) const {
    for (const auto& set : m_state->liveSets()) {
        if (set->name == name) {
            return set->members;
        }
    }
    return std::nullopt;
}

std::optional<cadlink::PickFilter> FakeCad::LastPickFilter() const {
    return m_state->lastFilter;
}

std::size_t FakeCad::LiveObjects() const {
    return m_state->live;
}

// Uppercase hex without a prefix: 256 gives "100". A negative id is read as unsigned, giving 16
// digits, which the 24-byte buffer holds with its terminator.
std::string FakeCad::Hex(std::int64_t id) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(id));
    return buffer;
}

} // namespace support
