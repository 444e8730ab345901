// SPDX-License-Identifier: Apache-2.0

// A fake CAD automation server for the Windows tests: a separate process that offers the
// automation object model under ProgID "Gcad.Application" and a CAD-like main window, as the
// tool meets them on a user's desktop. See fakecadprotocol.h for its command line and the state
// it writes when it ends.

#include "cadlink/com/cadinterfaces.h"
#include "fakecadprotocol.h"
#include "fakedrawing.h"
#include "typelibrary.h"

#include <windows.h>
// after the Windows types
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <string>
#include <thread>
#include <vector>

namespace fakecad {

namespace {

using namespace cadlink::com;

// A named selection set. It is held by shared_ptr so that g.sets and every PickSetObject handed to
// a client work on the same members, and a set removed by DeletePickSet stays alive for the
// objects that still hold it.
struct NamedSet {
    std::wstring name;
    std::vector<std::int64_t> members;
};

// One parsed --fail option. nth is compared with the per-operation call counter in enter, which
// counts from 1.
struct Failure {
    std::string operation;
    int nth = 0; // 0: every call
    HRESULT hr = E_FAIL;
    bool exit = false;
};

// One WM_COPYDATA as received. units holds the payload read as 16-bit units, cbData / 2 of them;
// an odd last byte is not kept.
struct CopyRecord {
    ULONG_PTR dwData;
    DWORD cbData;
    std::vector<std::uint16_t> units;
};

// The whole server's state; everything runs on the one thread of its apartment.
struct State {
    // Erased entities stay in the map, flagged, so that writeState can report them as erased
    // records.
    Drawing drawing;
    // The order of this vector is the index that PickSetAt takes.
    std::vector<std::shared_ptr<NamedSet>> sets;
    // Counts include failed calls, because enter counts before it looks for a failure to apply.
    std::map<std::string, int> calls;
    std::vector<Failure> failures;
    std::vector<CopyRecord> copies;
    int nulls = 0;
    int regens = 0;
    // The last PickOnScreen arguments as "code=value" pairs joined by ';'. For example, codes {0}
    // and values {"TEXT"} give "0=TEXT".
    std::wstring filter;
    bool pickAll = true;
    bool hangCopyData = false;
    bool showWindow = false;
    // Written on the window thread before the created event is set, and only read by AppWindow
    // after that.
    HWND window = nullptr;
    // Raised and lowered by the constructor and destructor of every Object. The server's end waits
    // for it to reach zero.
    long liveObjects = 0;
    // Set while the window hangs in a WM_COPYDATA (on its own thread); the calls that arrive
    // meanwhile are counted, and the first of them ends the hang: the client has given up on
    // the send by then, so the window hangs just past the send's time-out.
    std::atomic<bool> windowHangs{false};
    // Touched only by enter on the apartment thread; writeState reports it as hungcalls.
    int callsWhileWindowHangs = 0;
    // A manual-reset event that starts unset. enter signals it while windowHangs is set, and
    // windowProc waits on it.
    HANDLE callWhileHanging = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

// The single global state. The window thread writes window, copies and nulls; the apartment thread
// writes the rest.
State g;

// Every operation starts here: counts the call and fails it when told to.
HRESULT enter(const char* operation) {
    // The counter rises before the failure check, so @N means the Nth call counting failed ones.
    // With CadText.Erase@2, only the second call fails and the third runs normally.
    const int n = ++g.calls[operation];
    // An atomic read, because the window thread sets this flag.
    if (g.windowHangs) {
        ++g.callsWhileWindowHangs;
        SetEvent(g.callWhileHanging);
    }
    // The first matching --fail in command-line order decides the result; later matches for the
    // same call are not looked at.
    for (const Failure& f : g.failures) {
        if (f.operation == operation && (f.nth == 0 || f.nth == n)) {
            // The process ends before any reply to this call is sent.
            if (f.exit) {
                // As if the CAD crashed in the middle of the call.
                TerminateProcess(GetCurrentProcess(), 9);
            }
            // A --fail with a success code also returns here, and ENTER then lets the operation go
            // on, since it returns early only on FAILED.
            return f.hr;
        }
    }
    return S_OK;
}

// Each operation's first statement, so that counting and injected failures come before any
// argument check. The if-initializer keeps failure_ local to the macro.
#define ENTER(op)                                                                                  \
    if (const HRESULT failure_ = enter(op); FAILED(failure_)) {                                    \
        return failure_;                                                                           \
    }

// The length is passed explicitly, so embedded NULs survive. The returned BSTR belongs to the
// caller.
BSTR bstr(const std::wstring& s) {
    return SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
}

// Builds the zero-based three-element double array that pointIn accepts, so a point read from one
// property can be written back to another unchanged.
HRESULT pointOut(const Point& p, VARIANT* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    SAFEARRAY* a = SafeArrayCreateVector(VT_R8, 0, 3);
    double* data = nullptr;
    SafeArrayAccessData(a, reinterpret_cast<void**>(&data));
    data[0] = p.x;
    data[1] = p.y;
    data[2] = p.z;
    SafeArrayUnaccessData(a);
    VariantInit(out);
    out->vt = VT_ARRAY | VT_R8;
    out->parray = a;
    return S_OK;
}

// Accepts only a one-dimensional VT_R8 array with bounds exactly 0..2. Any other variant type,
// including a VARIANT array, is a type mismatch, and p is left untouched on every failure.
HRESULT pointIn(const VARIANT& v, Point& p) {
    if (v.vt != (VT_ARRAY | VT_R8) || SafeArrayGetDim(v.parray) != 1) {
        return DISP_E_TYPEMISMATCH;
    }
    LONG lower = 0;
    LONG upper = 0;
    SafeArrayGetLBound(v.parray, 1, &lower);
    SafeArrayGetUBound(v.parray, 1, &upper);
    if (lower != 0 || upper != 2) {
        return DISP_E_BADINDEX;
    }
    double* data = nullptr;
    SafeArrayAccessData(v.parray, reinterpret_cast<void**>(&data));
    p = {data[0], data[1], data[2]};
    SafeArrayUnaccessData(v.parray);
    return S_OK;
}

// Only VT_I4 is accepted, so a VT_I2 index is a type mismatch. The valid range is 0..size-1, and
// in an empty collection every index is bad.
HRESULT indexIn(const VARIANT& v, std::size_t size, std::size_t& index) {
    if (v.vt != VT_I4) {
        return DISP_E_TYPEMISMATCH;
    }
    if (v.lVal < 0 || static_cast<std::size_t>(v.lVal) >= size) {
        return DISP_E_BADINDEX;
    }
    index = static_cast<std::size_t>(v.lVal);
    return S_OK;
}

// IUnknown and IDispatch for every object; the objects are called early-bound only.
template <typename I>
class Object : public I {
public:
    // One count covers objects of every class, which is the count the server's end waits on.
    Object() { ++g.liveObjects; }
    virtual ~Object() { --g.liveObjects; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Answers IUnknown, IDispatch and whatever the derived class names in implements, always with
    // the same I* pointer.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IDispatch || implements(iid)) {
            *out = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // A plain counter, since objects are called only on the apartment thread.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    // n is a local copy, so it stays valid to return after delete this.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG n = --m_refs;
        if (n == 0) {
            delete this;
        }
        return n;
    }
    // Reports no type information. Together with the E_NOTIMPL methods below, late-bound calls get
    // nothing; only the vtable methods work.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

protected:
    // Each class lists its own interface ids beyond IUnknown and IDispatch.
    virtual bool implements(REFIID iid) const = 0;

private:
    // Starts at 1, so an object made with new is handed to the client as an out parameter without
    // an extra AddRef, and the client's Release frees it.
    ULONG m_refs = 1;
};

// Declared ahead because Duplicate returns a new object before the factory is defined.
ICadEntity* entityObject(std::int64_t id);

// What every entity offers; the text, line and polyline objects add their own operations.
template <typename I>
class EntityObject : public Object<I> {
public:
    // The object keeps only the id and looks up the entity on every call, so it sees changes
    // committed through other objects for the same id.
    explicit EntityObject(std::int64_t id) : m_id(id) {}

    // Every Entity::Kind has a name in the map, so at does not throw for the four kinds.
    HRESULT STDMETHODCALLTYPE get_ClassName(BSTR* name) override {
        ENTER("CadEntity.ClassName");
        static const std::map<Entity::Kind, std::wstring> names = {
            {Entity::Kind::Text, L"AcDbText"},
            {Entity::Kind::Line, L"AcDbLine"},
            {Entity::Kind::Poly, L"AcDbPolyline"},
            {Entity::Kind::Other, L"AcDbCircle"}};
        *name = bstr(names.at(entity().kind));
        return S_OK;
    }
    // The entity is flagged rather than removed. ObjectById then refuses it, PickOnScreen skips it
    // and the state file lists it as erased.
    HRESULT STDMETHODCALLTYPE Erase() override {
        ENTER("CadText.Erase");
        entity().erased = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ObjectId(LONGLONG* id) override {
        ENTER("CadText.ObjectId");
        *id = m_id;
        return S_OK;
    }
    // Copies the entity as stored in the drawing, without values staged on this object, under a
    // fresh id from nextId. The new object goes to the caller with one reference.
    HRESULT STDMETHODCALLTYPE Duplicate(ICadEntity** copy) override {
        ENTER("CadText.Duplicate");
        const std::int64_t id = g.drawing.nextId++;
        g.drawing.entities[id] = entity();
        *copy = entityObject(id);
        return S_OK;
    }
    // Only TextObject stages anything; for the other classes a commit is only counted.
    HRESULT STDMETHODCALLTYPE Commit() override {
        ENTER("CadText.Commit");
        commitStaged();
        return S_OK;
    }

protected:
    Entity& entity() { return g.drawing.entities.at(m_id); }
    virtual void commitStaged() {}

private:
    std::int64_t m_id;
};

class TextObject final : public EntityObject<ICadText> {
public:
    using EntityObject::EntityObject;

    // Returns the staged value if one was put, so this object reads its own uncommitted write.
    // Another object for the same id still reads the drawing.
    HRESULT STDMETHODCALLTYPE get_TextValue(BSTR* value) override {
        ENTER("CadText.TextValue.get");
        *value = bstr(m_value ? *m_value : entity().value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_TextValue(BSTR value) override {
        ENTER("CadText.TextValue.put");
        // Replaces any earlier staged value; the drawing itself changes only on Commit.
        m_value = std::make_unique<std::wstring>(value, SysStringLen(value));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AlignCode(long* code) override {
        ENTER("CadText.AlignCode");
        *code = entity().alignCode;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_InsertPoint(VARIANT* point) override {
        ENTER("CadText.InsertPoint.get");
        return pointOut(m_insert ? *m_insert : entity().insert, point);
    }
    // A point that fails conversion leaves any earlier staged point in place.
    HRESULT STDMETHODCALLTYPE put_InsertPoint(VARIANT point) override {
        ENTER("CadText.InsertPoint.put");
        Point p;
        const HRESULT hr = pointIn(point, p);
        if (SUCCEEDED(hr)) {
            m_insert = std::make_unique<Point>(p);
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE get_AlignPoint(VARIANT* point) override {
        ENTER("CadText.AlignPoint.get");
        return pointOut(m_align ? *m_align : entity().align, point);
    }
    HRESULT STDMETHODCALLTYPE put_AlignPoint(VARIANT point) override {
        ENTER("CadText.AlignPoint.put");
        Point p;
        const HRESULT hr = pointIn(point, p);
        if (SUCCEEDED(hr)) {
            m_align = std::make_unique<Point>(p);
        }
        return hr;
    }

private:
    bool implements(REFIID iid) const override { return iid == kIidEntity || iid == IID_ICadText; }
    // The setters change the drawing only when committed.
    void commitStaged() override {
        Entity& e = entity();
        if (m_value) {
            e.value = *m_value;
        }
        if (m_insert) {
            e.insert = *m_insert;
        }
        if (m_align) {
            e.align = *m_align;
        }
        m_value.reset();
        m_insert.reset();
        m_align.reset();
    }

    std::unique_ptr<std::wstring> m_value;
    std::unique_ptr<Point> m_insert;
    std::unique_ptr<Point> m_align;
};

// Lines are read-only here; their points come straight from the drawing.
class LineObject final : public EntityObject<ICadLine> {
public:
    using EntityObject::EntityObject;
    HRESULT STDMETHODCALLTYPE get_StartPoint(VARIANT* point) override {
        ENTER("CadLine.StartPoint");
        return pointOut(entity().start, point);
    }
    HRESULT STDMETHODCALLTYPE get_EndPoint(VARIANT* point) override {
        ENTER("CadLine.EndPoint");
        return pointOut(entity().end, point);
    }

private:
    bool implements(REFIID iid) const override { return iid == kIidEntity || iid == IID_ICadLine; }
};

class PolyObject final : public EntityObject<ICadPoly> {
public:
    using EntityObject::EntityObject;
    // The vertex list is returned flat, in the order the drawing stores it, the same order
    // writeState writes after CLOSED. An empty list gives a zero-length array.
    HRESULT STDMETHODCALLTYPE get_Vertices(VARIANT* vertices) override {
        ENTER("CadPoly.Vertices");
        const std::vector<double>& v = entity().vertices;
        SAFEARRAY* a = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(v.size()));
        double* data = nullptr;
        SafeArrayAccessData(a, reinterpret_cast<void**>(&data));
        std::copy(v.begin(), v.end(), data);
        SafeArrayUnaccessData(a);
        VariantInit(vertices);
        vertices->vt = VT_ARRAY | VT_R8;
        vertices->parray = a;
        return S_OK;
    }
    // The closed flag is returned as VARIANT_TRUE or VARIANT_FALSE rather than as a C++ bool.
    HRESULT STDMETHODCALLTYPE get_IsClosed(VARIANT_BOOL* closed) override {
        ENTER("CadPoly.IsClosed");
        *closed = entity().closed ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    bool implements(REFIID iid) const override { return iid == kIidEntity || iid == IID_ICadPoly; }
};

// Circles and any other kind offer only the common entity operations.
class OtherObject final : public EntityObject<ICadEntity> {
public:
    using EntityObject::EntityObject;

private:
    bool implements(REFIID iid) const override { return iid == kIidEntity; }
};

// Picks the class from the entity's kind. The new object carries one reference, owned by the
// caller. at throws for an id the drawing does not hold.
ICadEntity* entityObject(std::int64_t id) {
    switch (g.drawing.entities.at(id).kind) {
    case Entity::Kind::Text:
        return new TextObject(id);
    case Entity::Kind::Line:
        return new LineObject(id);
    case Entity::Kind::Poly:
        return new PolyObject(id);
    case Entity::Kind::Other:
        break;
    }
    return new OtherObject(id);
}

// Whether a DXF entity type passes one pattern of the pick filter ("TEXT", "*LINE").
bool typeMatches(const std::wstring& type, const std::wstring& pattern) {
    if (!pattern.empty() && pattern[0] == L'*') {
        const std::wstring tail = pattern.substr(1);
        return type.size() >= tail.size() &&
               type.compare(type.size() - tail.size(), tail.size(), tail) == 0;
    }
    return type == pattern;
}

// The filter holds comma-separated alternatives. "TEXT,*LINE" passes TEXT, LINE and LWPOLYLINE but
// not CIRCLE. An empty filter is one empty pattern, which passes only an empty type. The <= bound
// lets an empty pattern after a trailing comma be tried too.
bool passesFilter(const std::wstring& type, const std::wstring& filter) {
    std::size_t start = 0;
    while (start <= filter.size()) {
        const std::size_t comma = filter.find(L',', start);
        const std::size_t end = comma == std::wstring::npos ? filter.size() : comma;
        if (typeMatches(type, filter.substr(start, end - start))) {
            return true;
        }
        if (comma == std::wstring::npos) {
            break;
        }
        start = comma + 1;
    }
    return false;
}

class PickSetObject final : public Object<IPickSet> {
public:
    explicit PickSetObject(std::shared_ptr<NamedSet> set) : m_set(std::move(set)) {}

    HRESULT STDMETHODCALLTYPE MemberAt(VARIANT index, ICadEntity** entity) override {
        ENTER("PickSet.MemberAt");
        std::size_t i = 0;
        if (const HRESULT hr = indexIn(index, m_set->members.size(), i); FAILED(hr)) {
            return hr;
        }
        *entity = entityObject(m_set->members[i]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_MemberCount(long* count) override {
        ENTER("PickSet.MemberCount");
        *count = static_cast<long>(m_set->members.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PickSetName(BSTR* name) override {
        ENTER("PickSet.PickSetName");
        *name = bstr(m_set->name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ClearMembers() override {
        ENTER("PickSet.ClearMembers");
        m_set->members.clear();
        return S_OK;
    }
    // Records its arguments in g.filter, even on a type mismatch, then appends the ids of the
    // entities that pass. Existing members are not cleared first, so picking twice adds the same
    // ids again.
    HRESULT STDMETHODCALLTYPE PickOnScreen(VARIANT codes, VARIANT values) override {
        ENTER("PickSet.PickOnScreen");
        if (codes.vt != (VT_ARRAY | VT_I2) || values.vt != (VT_ARRAY | VT_VARIANT)) {
            g.filter = L"type mismatch";
            return DISP_E_TYPEMISMATCH;
        }
        LONG n = 0;
        // Only the codes array's upper bound is read; values is indexed by the same positions.
        // Codes with bounds 0..1 give n = 1, and the loop runs for i = 0 and i = 1.
        SafeArrayGetUBound(codes.parray, 1, &n);
        g.filter.clear();
        std::wstring typeFilter;
        for (LONG i = 0; i <= n; ++i) {
            SHORT code = 0;
            SafeArrayGetElement(codes.parray, &i, &code);
            VARIANT value;
            VariantInit(&value);
            SafeArrayGetElement(values.parray, &i, &value);
            // A value that is not a string is recorded as "?".
            const std::wstring text = value.vt == VT_BSTR
                                          ? std::wstring(value.bstrVal, SysStringLen(value.bstrVal))
                                          : L"?";
            VariantClear(&value);
            g.filter += (i ? L";" : L"") + std::to_wstring(code) + L"=" + text;
            // Group code 0 carries the entity type. If code 0 appears more than once, the last one
            // wins; without it, typeFilter stays empty.
            if (code == 0) {
                typeFilter = text;
            }
        }
        // With --pick none the set keeps its members, but the filter is still recorded.
        if (g.pickAll) {
            for (const auto& [id, e] : g.drawing.entities) {
                if (!e.erased && passesFilter(e.type, typeFilter)) {
                    m_set->members.push_back(id);
                }
            }
        }
        return S_OK;
    }
    // Removes the set from g.sets by pointer identity. This object, and any other holding the same
    // set, keeps it alive until released.
    HRESULT STDMETHODCALLTYPE DeletePickSet() override {
        ENTER("PickSet.DeletePickSet");
        std::erase(g.sets, m_set);
        return S_OK;
    }

private:
    bool implements(REFIID iid) const override { return iid == kIidPickSet; }
    std::shared_ptr<NamedSet> m_set;
};

class PickSetListObject final : public Object<IPickSetList> {
public:
    // The index follows g.sets in creation order. A new wrapper is made on each call, and every
    // wrapper shares the same NamedSet.
    HRESULT STDMETHODCALLTYPE PickSetAt(VARIANT index, IPickSet** set) override {
        ENTER("PickSetList.PickSetAt");
        std::size_t i = 0;
        if (const HRESULT hr = indexIn(index, g.sets.size(), i); FAILED(hr)) {
            return hr;
        }
        *set = new PickSetObject(g.sets[i]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PickSetCount(long* count) override {
        ENTER("PickSetList.PickSetCount");
        *count = static_cast<long>(g.sets.size());
        return S_OK;
    }
    // Names are compared exactly and case-sensitively; on refusal the out parameter is not
    // written.
    HRESULT STDMETHODCALLTYPE AddPickSet(BSTR name, IPickSet** set) override {
        ENTER("PickSetList.AddPickSet");
        const std::wstring text(name, SysStringLen(name));
        for (const auto& s : g.sets) {
            if (s->name == text) {
                return E_INVALIDARG; // the CAD refuses a second set of the same name
            }
        }
        g.sets.push_back(std::make_shared<NamedSet>(NamedSet{text, {}}));
        *set = new PickSetObject(g.sets.back());
        return S_OK;
    }

private:
    bool implements(REFIID iid) const override { return iid == kIidPickSetList; }
};

class DocObject final : public Object<ICadDoc> {
public:
    // An unknown or erased id gives E_INVALIDARG and leaves the out parameter unwritten.
    HRESULT STDMETHODCALLTYPE ObjectById(LONGLONG id, ICadEntity** entity) override {
        ENTER("CadDoc.ObjectById");
        const auto found = g.drawing.entities.find(id);
        if (found == g.drawing.entities.end() || found->second.erased) {
            return E_INVALIDARG;
        }
        *entity = entityObject(id);
        return S_OK;
    }
    // The list object holds no state of its own and reads g.sets on every call, so any number of
    // lists agree.
    HRESULT STDMETHODCALLTYPE get_PickSets(IPickSetList** sets) override {
        ENTER("CadDoc.PickSets");
        *sets = new PickSetListObject();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DrawingName(BSTR* name) override {
        ENTER("CadDoc.DrawingName");
        *name = bstr(g.drawing.name);
        return S_OK;
    }
    // The argument is ignored; the call is only counted for the regen record.
    HRESULT STDMETHODCALLTYPE Regenerate(long) override {
        ENTER("CadDoc.Regenerate");
        ++g.regens;
        return S_OK;
    }

private:
    bool implements(REFIID iid) const override { return iid == kIidDoc; }
};

class AppObject final : public Object<ICadApp> {
public:
    // A new document object is made on each call; all of them share g.drawing.
    HRESULT STDMETHODCALLTYPE get_CurrentDrawing(ICadDoc** drawing) override {
        ENTER("CadApp.CurrentDrawing");
        *drawing = new DocObject();
        return S_OK;
    }
    // The HWND is passed as an integer. g.window is set before the application object is
    // registered, so any client sees it.
    HRESULT STDMETHODCALLTYPE get_AppWindow(LONGLONG* window) override {
        ENTER("CadApp.AppWindow");
        *window = reinterpret_cast<LONG_PTR>(g.window);
        return S_OK;
    }

private:
    bool implements(REFIID iid) const override { return iid == IID_ICadApp; }
};

// Runs on the window thread, not on the apartment thread.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // cbData counts bytes: a payload of 10 bytes is stored as 5 units.
    case WM_COPYDATA: {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        CopyRecord r{copy->dwData, copy->cbData, {}};
        const auto* units = static_cast<const std::uint16_t*>(copy->lpData);
        r.units.assign(units, units + copy->cbData / 2);
        g.copies.push_back(r);
        // Blocking here holds up the sender's SendMessage while COM calls go on on the apartment
        // thread; the first such call ends the wait.
        if (g.hangCopyData) {
            // Reset before raising the flag, so that a signal left over from an earlier hang
            // cannot end this one at once.
            ResetEvent(g.callWhileHanging);
            g.windowHangs = true;
            // At most 15 s should no call come.
            WaitForSingleObject(g.callWhileHanging, 15000);
            // Cleared whether the wait ended on a call or on the 15 s time-out.
            g.windowHangs = false;
        }
        return TRUE;
    }
    case WM_NULL:
        ++g.nulls;
        return 0;
    // Destroying the window leads to WM_DESTROY, whose quit message ends the window thread's loop,
    // and that thread then ends the main loop.
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The first call measures the output and the second converts; the empty case returns before either
// call.
std::string utf8(const std::wstring& s) {
    if (s.empty()) {
        return {};
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// Every record type listed in fakecadprotocol.h is written here. Doubles use %.17g so that they
// read back exactly: 0.1 is written as 0.10000000000000001.
void writeState(const std::wstring& path) {
    std::ofstream out(path.c_str(), std::ios::binary);
    char number[64];
    auto num = [&](double v) {
        std::snprintf(number, sizeof number, "%.17g", v);
        return std::string(number);
    };
    for (const auto& [id, e] : g.drawing.entities) {
        if (e.erased) {
            out << "erased\t" << id << '\n';
            continue;
        }
        switch (e.kind) {
        case Entity::Kind::Text:
            out << "text\t" << id << '\t' << utf8(e.value) << '\t' << e.alignCode << '\t'
                << num(e.insert.x) << '\t' << num(e.insert.y) << '\t' << num(e.insert.z) << '\t'
                << num(e.align.x) << '\t' << num(e.align.y) << '\t' << num(e.align.z) << '\n';
            break;
        case Entity::Kind::Line:
            out << "line\t" << id << '\t' << num(e.start.x) << '\t' << num(e.start.y) << '\t'
                << num(e.start.z) << '\t' << num(e.end.x) << '\t' << num(e.end.y) << '\t'
                << num(e.end.z) << '\n';
            break;
        case Entity::Kind::Poly:
            // closed is written as 1 or 0, since the stream does not use boolalpha.
            out << "poly\t" << id << '\t' << e.closed;
            for (double v : e.vertices) {
                out << '\t' << num(v);
            }
            out << '\n';
            break;
        // Other kinds write no record unless they were erased.
        case Entity::Kind::Other:
            break;
        }
    }
    for (const auto& s : g.sets) {
        out << "set\t" << utf8(s->name) << '\n';
    }
    for (const CopyRecord& r : g.copies) {
        out << "copydata\t" << r.dwData << '\t' << r.cbData << '\t';
        for (std::uint16_t u : r.units) {
            // Each unit becomes four upper-case hex digits: 'A' (0x41) is written as "0041".
            std::snprintf(number, sizeof number, "%04X", u);
            out << number;
        }
        out << '\n';
    }
    out << "null\t" << g.nulls << '\n';
    out << "filter\t" << utf8(g.filter) << '\n';
    out << "regen\t" << g.regens << '\n';
    out << "hungcalls\t" << g.callsWhileWindowHangs << '\n';
    out << "live\t" << g.liveObjects << '\n';
    // Only operations called at least once have an entry.
    for (const auto& [op, n] : g.calls) {
        out << "calls\t" << op << '\t' << n << '\n';
    }
}

// Splits at the first '=' and then at the first '@' of what is left.
// "CadText.TextValue.put@2=0x80004005" gives that operation, nth 2 and hr 0x80004005. Base 0 lets
// stoul read 0x-prefixed hex as well as decimal.
Failure parseFailure(const std::string& option) {
    Failure f;
    std::string rest = option;
    if (const std::size_t eq = rest.find('='); eq != std::string::npos) {
        const std::string what = rest.substr(eq + 1);
        if (what == "exit") {
            f.exit = true;
        } else {
            f.hr = static_cast<HRESULT>(std::stoul(what, nullptr, 0));
        }
        rest.resize(eq);
    }
    if (const std::size_t at = rest.find('@'); at != std::string::npos) {
        f.nth = std::stoi(rest.substr(at + 1));
        rest.resize(at);
    }
    f.operation = rest;
    return f;
}

// Joins the executable's directory, with its trailing separator, to name.
std::wstring besideExe(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    dir.resize(dir.find_last_of(L"\\/") + 1);
    return dir + name;
}

// Parses the options, registers the server, loads the drawing and starts the window thread. It
// then puts the object in the running object table, signals readiness and serves calls until the
// window closes. Bad arguments and an unreadable drawing return 2; a registration failure returns
// 3.
int run(const std::vector<std::wstring>& args) {
    std::wstring drawingPath;
    std::wstring statePath;
    std::wstring readyEvent;
    bool registerOnly = false;
    std::vector<std::int64_t> dropped;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        // An option that needs a value but comes last falls through to the bad-argument branch.
        const bool hasValue = i + 1 < args.size();
        if (a == L"--register") {
            registerOnly = true;
        } else if (a == L"--unregister") {
            unregisterServer();
            return 0;
        } else if (a == L"--drawing" && hasValue) {
            drawingPath = args[++i];
        } else if (a == L"--state" && hasValue) {
            statePath = args[++i];
        } else if (a == L"--ready" && hasValue) {
            readyEvent = args[++i];
        } else if (a == L"--pick" && hasValue) {
            g.pickAll = args[++i] != L"none";
        } else if (a == L"--fail" && hasValue) {
            g.failures.push_back(parseFailure(utf8(args[++i])));
        } else if (a == L"--drop" && hasValue) {
            // Handles are hexadecimal, so "2A" drops id 42.
            dropped.push_back(std::stoll(args[++i], nullptr, 16));
        } else if (a == L"--hang-copydata") {
            g.hangCopyData = true;
        } else if (a == L"--show") {
            g.showWindow = true;
        } else {
            std::fprintf(stderr, "fakecadserver: bad argument %s\n", utf8(a).c_str());
            return 2;
        }
    }
    // Registration runs on every start, not only with --register.
    if (const std::string error = registerServer(besideExe(L"fakecad.tlb")); !error.empty()) {
        std::fprintf(stderr, "fakecadserver: %s\n", error.c_str());
        return 3;
    }
    if (registerOnly) {
        return 0;
    }
    try {
        g.drawing = readDrawing(drawingPath);
        // Dropping happens before any object exists, so no object can hold a dropped id.
        for (std::int64_t id : dropped) {
            g.drawing.entities.erase(id);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fakecadserver: %s: %s\n", utf8(drawingPath).c_str(), e.what());
        return 2;
    }

    // The window has a thread of its own, so that a window told to hang holds up the command
    // message only and automation goes on: the tests can tell the send's time-out from a wait
    // for the CAD.
    const DWORD mainThread = GetCurrentThreadId();
    // Lets run wait until g.window is set, before clients can reach AppWindow.
    HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The lambda captures by reference, and run joins this thread before its locals go away.
    std::thread windowThread([&] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kWindowClass;
        RegisterClassW(&wc);
        const std::wstring title = L"AutoCAD 2024 - [" + g.drawing.name + L"]";
        g.window = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 640,
                                   480, nullptr, nullptr, wc.hInstance, nullptr);
        if (g.showWindow) {
            ShowWindow(g.window, SW_SHOWNORMAL);
        }
        SetEvent(created);
        MSG msg;
        // Ends on the WM_QUIT that WM_DESTROY posts.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The window is closed: the server ends.
        PostThreadMessageW(mainThread, WM_QUIT, 0, 0);
    });
    WaitForSingleObject(created, INFINITE);
    CloseHandle(created);

    // The constructor's reference belongs to run and is released at the end.
    auto* app = new AppObject();
    DWORD cookie = 0;
    // A strong registration holds its own reference. Clients find the object in the running object
    // table by kClassId.
    HRESULT hr = RegisterActiveObject(app, kClassId, ACTIVEOBJECT_STRONG, &cookie);
    if (FAILED(hr)) {
        std::fprintf(stderr, "fakecadserver: RegisterActiveObject: 0x%08lX\n",
                     static_cast<unsigned long>(hr));
        return 3;
    }
    // Readiness is signalled only after registration, so a waiting test can find the object at
    // once.
    if (!readyEvent.empty()) {
        if (HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, readyEvent.c_str())) {
            SetEvent(ready);
            CloseHandle(ready);
        }
    }

    MSG msg;
    // A single-threaded apartment receives incoming COM calls as messages, so this loop is what
    // serves clients. It ends on the WM_QUIT posted by the window thread.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    windowThread.join();

    // A careful end: out of the running object table first, so that no new client attaches;
    // then the clients let go of what they hold (for a few seconds at most); then whatever
    // is still connected is cut off.
    RevokeActiveObject(cookie, nullptr);
    // Drops run's reference; objects that clients still hold keep liveObjects above zero.
    app->Release();
    const DWORD deadline = GetTickCount() + 5000;
    // The signed difference copes with the tick count wrapping. Messages keep being pumped so that
    // client Release calls are served during the wait of up to 5000 ms.
    while (g.liveObjects > 0 && static_cast<LONG>(deadline - GetTickCount()) > 0) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
        Sleep(20);
    }
    // Written after the wait, so live reports what clients still held when the server ended.
    if (!statePath.empty()) {
        writeState(statePath);
    }
    return 0;
}

} // namespace

} // namespace fakecad

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // argv[0] is the executable's path and is skipped.
    std::vector<std::wstring> args(argv + 1, argv + argc);
    LocalFree(argv);
    // Apartment-threaded, so every COM call to the objects arrives on this thread, as State
    // assumes.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return 3;
    }
    const int status = fakecad::run(args);
    CoUninitialize();
    return status;
}
