// SPDX-License-Identifier: Apache-2.0

#include "cadlink/com/comautomation.h"

#include "cadlink/com/cadinterfaces.h"
#include "cadlink/com/comerror.h"
#include "cadlink/com/comptr.h"
#include "cadlink/com/marshal.h"

#include <objbase.h>
#include <oleauto.h>
#include <string>

namespace cadlink::com {

namespace {

// A returned interface the caller now owns; a success without an object is an error, not a
// null object to crash on later.
template <typename T>
ComPtr<T> owned(T* p, const char* operation) {
    // A call that reports success but leaves the out-pointer null throws with E_POINTER as the
    // status.
    if (p == nullptr) {
        throw CadError(std::string(operation) + " returned no object",
                       static_cast<std::int32_t>(E_POINTER));
    }
    return ComPtr<T>(p);
}

// `check` throws on a failing HRESULT (such as an unsupported interface) before `owned` runs;
// `owned` then rejects a success that left `p` null.
template <typename T>
ComPtr<T> queryInterface(IUnknown* from, const IID& iid, const char* operation) {
    T* p = nullptr;
    check(from->QueryInterface(iid, reinterpret_cast<void**>(&p)), operation);
    return owned(p, operation);
}

// The ProgID is resolved on every call and not cached, so an unregistered ProgID makes each
// IsCadRunning and GetActiveApp throw.
CLSID cadClassId() {
    CLSID clsid{};
    check(CLSIDFromProgID(kProgId, &clsid), "CLSIDFromProgID(\"Gcad.Application\")");
    return clsid;
}

// The HRESULT is checked before the string is read, so a failed getter throws instead of returning
// an empty or stale value.
std::u16string takeString(HRESULT hr, Bstr& value, const char* operation) {
    check(hr, operation);
    return value.str();
}

// One drawing entity. The tool views it as a text, line or polyline by the class name it
// reports; the cast to that interface (QueryInterface) is made on the first call that needs
// it and kept.
class ComEntity final : public CadText, public CadLine, public CadPoly {
public:
    // Each ComEntity is built from `owned` (here, in Duplicate and entityOf), so `m_entity` is
    // never null; the three view slots start empty.
    explicit ComEntity(ComPtr<ICadEntity> entity) : m_entity(std::move(entity)) {}

    // Uses the base interface directly, without a QueryInterface, so it works on an entity of any
    // class.
    std::u16string ClassName() override {
        Bstr name;
        return takeString(m_entity->get_ClassName(name.put()), name, "CadEntity.ClassName");
    }

    // Each text method goes through `text()`, so the first one called on an entity that is not a
    // text throws the failed QueryInterface as CadError.
    void Erase() override { check(text()->Erase(), "CadText.Erase"); }
    std::int64_t ObjectId() override {
        LONGLONG id = 0;
        check(text()->get_ObjectId(&id), "CadText.ObjectId");
        return id;
    }
    // The copy becomes a new ComEntity with its own empty view slots; a null copy throws.
    std::shared_ptr<CadEntity> Duplicate() override {
        ICadEntity* copy = nullptr;
        check(text()->Duplicate(&copy), "CadText.Duplicate");
        return std::make_shared<ComEntity>(owned(copy, "CadText.Duplicate"));
    }
    void Commit() override { check(text()->Commit(), "CadText.Commit"); }
    std::u16string TextValue() override {
        Bstr value;
        return takeString(text()->get_TextValue(value.put()), value, "CadText.TextValue");
    }
    void SetTextValue(const std::u16string& value) override {
        const Bstr text_(value);
        check(text()->put_TextValue(text_.get()), "CadText.TextValue (set)");
    }
    std::int32_t AlignCode() override {
        long code = 0;
        check(text()->get_AlignCode(&code), "CadText.AlignCode");
        return static_cast<std::int32_t>(code);
    }
    // `pointOf` receives the operation's name, so a result of the wrong type fails under the
    // getter's name.
    Point3 InsertPoint() override {
        Variant point;
        check(text()->get_InsertPoint(point.put()), "CadText.InsertPoint");
        return pointOf(point.get(), "CadText.InsertPoint");
    }
    // The new point is built into a VARIANT by `makePoint` before the put; the same pattern is
    // used for the align point.
    void SetInsertPoint(const Point3& p) override {
        Variant point;
        makePoint(point, p);
        check(text()->put_InsertPoint(point.get()), "CadText.InsertPoint (set)");
    }
    Point3 AlignPoint() override {
        Variant point;
        check(text()->get_AlignPoint(point.put()), "CadText.AlignPoint");
        return pointOf(point.get(), "CadText.AlignPoint");
    }
    void SetAlignPoint(const Point3& p) override {
        Variant point;
        makePoint(point, p);
        check(text()->put_AlignPoint(point.get()), "CadText.AlignPoint (set)");
    }

    Point3 StartPoint() override {
        Variant point;
        check(line()->get_StartPoint(point.put()), "CadLine.StartPoint");
        return pointOf(point.get(), "CadLine.StartPoint");
    }
    Point3 EndPoint() override {
        Variant point;
        check(line()->get_EndPoint(point.put()), "CadLine.EndPoint");
        return pointOf(point.get(), "CadLine.EndPoint");
    }

    // `doublesOf` flattens the returned VARIANT into x0, y0, x1, y1, … under this operation's
    // name.
    std::vector<double> Vertices() override {
        Variant vertices;
        check(poly()->get_Vertices(vertices.put()), "CadPoly.Vertices");
        return doublesOf(vertices.get(), "CadPoly.Vertices");
    }
    // Any value other than VARIANT_FALSE counts as closed, not only VARIANT_TRUE.
    bool IsClosed() override {
        VARIANT_BOOL closed = VARIANT_FALSE;
        check(poly()->get_IsClosed(&closed), "CadPoly.IsClosed");
        return closed != VARIANT_FALSE;
    }

private:
    // The slot is filled on first use and reused afterwards. A failed query throws before the
    // assignment, so the slot stays empty and the next call queries again.
    template <typename T>
    T* view(ComPtr<T>& slot, const IID& iid, const char* operation) {
        if (!slot) {
            slot = queryInterface<T>(m_entity.get(), iid, operation);
        }
        return slot.get();
    }
    ICadText* text() { return view(m_text, IID_ICadText, "CadText (QueryInterface)"); }
    ICadLine* line() { return view(m_line, IID_ICadLine, "CadLine (QueryInterface)"); }
    ICadPoly* poly() { return view(m_poly, IID_ICadPoly, "CadPoly (QueryInterface)"); }

    ComPtr<ICadEntity> m_entity;
    ComPtr<ICadText> m_text;
    ComPtr<ICadLine> m_line;
    ComPtr<ICadPoly> m_poly;
};

// The shared wrapper for the members of MemberAt and ObjectById: a null result throws under the
// caller's operation name.
std::shared_ptr<CadEntity> entityOf(ICadEntity* p, const char* operation) {
    return std::make_shared<ComEntity>(owned(p, operation));
}

class ComPickSet final : public PickSet {
public:
    explicit ComPickSet(ComPtr<IPickSet> set) : m_set(std::move(set)) {}

    // The index is passed as a VARIANT built by `makeIndex`. Each call makes a new ComEntity, so
    // two calls for the same index give separate objects, each doing its own QueryInterface.
    std::shared_ptr<CadEntity> MemberAt(std::int32_t index) override {
        Variant i;
        makeIndex(i, index);
        ICadEntity* entity = nullptr;
        check(m_set->MemberAt(i.get(), &entity), "PickSet.MemberAt");
        return entityOf(entity, "PickSet.MemberAt");
    }
    // On Windows `long` is 32 bits, so narrowing to int32_t loses nothing.
    std::int32_t MemberCount() override {
        long count = 0;
        check(m_set->get_MemberCount(&count), "PickSet.MemberCount");
        return static_cast<std::int32_t>(count);
    }
    std::u16string PickSetName() override {
        Bstr name;
        return takeString(m_set->get_PickSetName(name.put()), name, "PickSet.PickSetName");
    }
    void ClearMembers() override { check(m_set->ClearMembers(), "PickSet.ClearMembers"); }
    // Both filter lists are converted into VARIANTs before the call, which blocks until the user
    // finishes picking.
    void PickOnScreen(const PickFilter& filter) override {
        Variant codes;
        Variant values;
        makeFilterCodes(codes, filter.codes);
        makeFilterValues(values, filter.values);
        check(m_set->PickOnScreen(codes.get(), values.get()), "PickSet.PickOnScreen");
    }
    void DeletePickSet() override { check(m_set->DeletePickSet(), "PickSet.DeletePickSet"); }

private:
    ComPtr<IPickSet> m_set;
};

std::shared_ptr<PickSet> pickSetOf(IPickSet* p, const char* operation) {
    return std::make_shared<ComPickSet>(owned(p, operation));
}

// Wraps the drawing's collection of named pick sets; each PickSetAt or AddPickSet returns a new
// ComPickSet.
class ComPickSetList final : public PickSetList {
public:
    explicit ComPickSetList(ComPtr<IPickSetList> list) : m_list(std::move(list)) {}

    std::shared_ptr<PickSet> PickSetAt(std::int32_t index) override {
        Variant i;
        makeIndex(i, index);
        IPickSet* set = nullptr;
        check(m_list->PickSetAt(i.get(), &set), "PickSetList.PickSetAt");
        return pickSetOf(set, "PickSetList.PickSetAt");
    }
    std::int32_t PickSetCount() override {
        long count = 0;
        check(m_list->get_PickSetCount(&count), "PickSetList.PickSetCount");
        return static_cast<std::int32_t>(count);
    }
    // The name is converted to a string that lives for the call; a null set returned on success
    // throws.
    std::shared_ptr<PickSet> AddPickSet(const std::u16string& name) override {
        const Bstr text(name);
        IPickSet* set = nullptr;
        check(m_list->AddPickSet(text.get(), &set), "PickSetList.AddPickSet");
        return pickSetOf(set, "PickSetList.AddPickSet");
    }

private:
    ComPtr<IPickSetList> m_list;
};

class ComDoc final : public CadDoc {
public:
    explicit ComDoc(ComPtr<ICadDoc> doc) : m_doc(std::move(doc)) {}

    // An unknown or erased id fails in the server, and `check` turns that into CadError with the
    // server's description.
    std::shared_ptr<CadEntity> ObjectById(std::int64_t id) override {
        ICadEntity* entity = nullptr;
        check(m_doc->ObjectById(static_cast<LONGLONG>(id), &entity), "CadDoc.ObjectById");
        return entityOf(entity, "CadDoc.ObjectById");
    }
    // Each call returns a new list wrapper around a newly obtained interface.
    std::shared_ptr<PickSetList> PickSets() override {
        IPickSetList* list = nullptr;
        check(m_doc->get_PickSets(&list), "CadDoc.PickSets");
        return std::make_shared<ComPickSetList>(owned(list, "CadDoc.PickSets"));
    }
    std::u16string DrawingName() override {
        Bstr name;
        return takeString(m_doc->get_DrawingName(name.put()), name, "CadDoc.DrawingName");
    }
    // The mode is passed to the server unchanged, only widened to `long`.
    void Regenerate(std::int32_t mode) override {
        check(m_doc->Regenerate(static_cast<long>(mode)), "CadDoc.Regenerate");
    }

private:
    ComPtr<ICadDoc> m_doc;
};

class ComApp final : public CadApp {
public:
    explicit ComApp(ComPtr<ICadApp> app) : m_app(std::move(app)) {}

    // Each call makes a new ComDoc; a success without a drawing throws.
    std::shared_ptr<CadDoc> CurrentDrawing() override {
        ICadDoc* doc = nullptr;
        check(m_app->get_CurrentDrawing(&doc), "CadApp.CurrentDrawing");
        return std::make_shared<ComDoc>(owned(doc, "CadApp.CurrentDrawing"));
    }
    // The window handle is returned as a 64-bit integer.
    std::int64_t AppWindow() override {
        LONGLONG window = 0;
        check(m_app->get_AppWindow(&window), "CadApp.AppWindow");
        return window;
    }

private:
    ComPtr<ICadApp> m_app;
};

} // namespace

// If CoInitializeEx fails (for example, when the thread is already in a multithreaded apartment),
// the constructor throws and the destructor never runs, so CoUninitialize is only called after a
// successful entry. S_FALSE (already in this apartment) counts as success and is balanced by the
// destructor.
ComApartment::ComApartment() {
    check(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), "CoInitializeEx");
}

ComApartment::~ComApartment() {
    CoUninitialize();
}

// Only `cadClassId` can throw here; any failing HRESULT from GetActiveObject, not only "not
// running", yields false. The ComPtr releases whatever was returned when the function ends.
bool ComCadServer::IsCadRunning() {
    const CLSID clsid = cadClassId();
    IUnknown* unknown = nullptr;
    const HRESULT hr = GetActiveObject(clsid, nullptr, &unknown);
    // Nothing of the running CAD is kept.
    const ComPtr<IUnknown> running(unknown);
    return SUCCEEDED(hr);
}

// Unlike IsCadRunning, a failing GetActiveObject throws here.
std::shared_ptr<CadApp> ComCadServer::GetActiveApp() {
    const CLSID clsid = cadClassId();
    IUnknown* unknown = nullptr;
    check(GetActiveObject(clsid, nullptr, &unknown), "GetActiveObject(\"Gcad.Application\")");
    const ComPtr<IUnknown> running = owned(unknown, "GetActiveObject(\"Gcad.Application\")");
    // The application's own interface is queried from the IDispatch pointer, not from the IUnknown
    // returned by GetActiveObject.
    const auto dispatch = queryInterface<IDispatch>(running.get(), IID_IDispatch,
                                                    "CadApp (QueryInterface IDispatch)");
    return std::make_shared<ComApp>(
        queryInterface<ICadApp>(dispatch.get(), IID_ICadApp, "CadApp (QueryInterface)"));
}

} // namespace cadlink::com
