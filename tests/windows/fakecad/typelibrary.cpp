// SPDX-License-Identifier: Apache-2.0

#include "typelibrary.h"

#include "cadlink/com/cadinterfaces.h"
#include "fakecadprotocol.h"

#include <windows.h>
// after the Windows types
#include <cstddef>
#include <cstring>
#include <memory>
#include <oaidl.h>
#include <oleauto.h>
#include <string>
#include <vector>

namespace fakecad {

namespace {

using namespace cadlink::com;

// The slot of a virtual member function: under the Itanium C++ ABI (mingw-w64's g++) a pointer
// to a virtual member holds 1 + the byte offset of its table entry.
template <typename F>
int slotOf(F member) {
    // A pointer to a member function is the pointer word plus an adjustment word. For a virtual
    // member at byte offset 56 on 64-bit, words[0] is 57 and the slot is (57 - 1) / 8 = 7.
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    std::memcpy(words, &member, sizeof words);
    return static_cast<int>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

// The last four kinds are interface pointers. interfaceIndex maps them to entries of the table,
// and the rest go through plainType.
enum class Type { I4, I8, Bstr, Variant, Bool, Doc, PickSetList, PickSet, Entity };

struct Param {
    Type type;
    bool out; // a pointer the callee fills: [out, retval]
};

// slot and cppSlot are compared in buildLibrary, and a mismatch aborts the build.
struct Operation {
    const wchar_t* name;
    int slot;    // as the object model gives it
    int cppSlot; // as cadinterfaces.h lays it out
    std::vector<Param> params;
};

struct Interface {
    const wchar_t* name;
    IID iid;
    int base; // index into the table, -1 for IDispatch
    std::vector<Operation> operations;
};

constexpr Param in(Type t) {
    return {t, false};
}
constexpr Param out(Type t) {
    return {t, true};
}

// Base interfaces come before the interfaces that extend them.
std::vector<Interface> interfaces() {
    using T = Type;
    // Slots count IUnknown's three entries and IDispatch's four, so 0 to 6 are taken. The
    // positions in this list must match interfaceIndex and every base index; base 0 is ICadEntity.
    return {
        {L"ICadEntity",
         kIidEntity,
         -1,
         {{L"Erase", 11, slotOf(&ICadEntity::Erase), {}},
          {L"ObjectId", 12, slotOf(&ICadEntity::get_ObjectId), {out(T::I8)}},
          {L"Duplicate", 35, slotOf(&ICadEntity::Duplicate), {out(T::Entity)}},
          {L"Commit", 43, slotOf(&ICadEntity::Commit), {}},
          {L"ClassName", 55, slotOf(&ICadEntity::get_ClassName), {out(T::Bstr)}}}},
        {L"ICadText",
         IID_ICadText,
         0,
         {{L"get_TextValue", 59, slotOf(&ICadText::get_TextValue), {out(T::Bstr)}},
          {L"put_TextValue", 60, slotOf(&ICadText::put_TextValue), {in(T::Bstr)}},
          {L"AlignCode", 63, slotOf(&ICadText::get_AlignCode), {out(T::I4)}},
          {L"get_InsertPoint", 77, slotOf(&ICadText::get_InsertPoint), {out(T::Variant)}},
          {L"put_InsertPoint", 78, slotOf(&ICadText::put_InsertPoint), {in(T::Variant)}},
          {L"get_AlignPoint", 79, slotOf(&ICadText::get_AlignPoint), {out(T::Variant)}},
          {L"put_AlignPoint", 80, slotOf(&ICadText::put_AlignPoint), {in(T::Variant)}}}},
        {L"ICadLine",
         IID_ICadLine,
         0,
         {{L"StartPoint", 59, slotOf(&ICadLine::get_StartPoint), {out(T::Variant)}},
          {L"EndPoint", 61, slotOf(&ICadLine::get_EndPoint), {out(T::Variant)}}}},
        {L"ICadPoly",
         IID_ICadPoly,
         0,
         {{L"Vertices", 59, slotOf(&ICadPoly::get_Vertices), {out(T::Variant)}},
          {L"IsClosed", 79, slotOf(&ICadPoly::get_IsClosed), {out(T::Bool)}}}},
        {L"ICadDoc",
         kIidDoc,
         -1,
         {{L"ObjectById", 28, slotOf(&ICadDoc::ObjectById), {in(T::I8), out(T::Entity)}},
          {L"PickSets", 54, slotOf(&ICadDoc::get_PickSets), {out(T::PickSetList)}},
          {L"DrawingName", 56, slotOf(&ICadDoc::get_DrawingName), {out(T::Bstr)}},
          {L"Regenerate", 78, slotOf(&ICadDoc::Regenerate), {in(T::I4)}}}},
        {L"IPickSet",
         kIidPickSet,
         -1,
         {{L"MemberAt", 7, slotOf(&IPickSet::MemberAt), {in(T::Variant), out(T::Entity)}},
          {L"MemberCount", 8, slotOf(&IPickSet::get_MemberCount), {out(T::I4)}},
          {L"PickSetName", 10, slotOf(&IPickSet::get_PickSetName), {out(T::Bstr)}},
          {L"ClearMembers", 17, slotOf(&IPickSet::ClearMembers), {}},
          {L"PickOnScreen", 21, slotOf(&IPickSet::PickOnScreen), {in(T::Variant), in(T::Variant)}},
          {L"DeletePickSet", 22, slotOf(&IPickSet::DeletePickSet), {}}}},
        {L"IPickSetList",
         kIidPickSetList,
         -1,
         {{L"PickSetAt", 7, slotOf(&IPickSetList::PickSetAt), {in(T::Variant), out(T::PickSet)}},
          {L"PickSetCount", 8, slotOf(&IPickSetList::get_PickSetCount), {out(T::I4)}},
          {L"AddPickSet", 11, slotOf(&IPickSetList::AddPickSet), {in(T::Bstr), out(T::PickSet)}}}},
        {L"ICadApp",
         IID_ICadApp,
         -1,
         {{L"CurrentDrawing", 12, slotOf(&ICadApp::get_CurrentDrawing), {out(T::Doc)}},
          {L"AppWindow", 53, slotOf(&ICadApp::get_AppWindow), {out(T::I8)}}}},
    };
}

// These indices are positions in interfaces(): ICadEntity 0, ICadDoc 4, IPickSet 5, IPickSetList
// 6. Reordering that table without changing these would type parameters as the wrong interface.
int interfaceIndex(Type t) {
    switch (t) {
    case Type::Entity:
        return 0;
    case Type::Doc:
        return 4;
    case Type::PickSet:
        return 5;
    case Type::PickSetList:
        return 6;
    default:
        return -1;
    }
}

// The interface kinds fall to VT_EMPTY, but buildLibrary only calls this when interfaceIndex
// returned -1.
VARTYPE plainType(Type t) {
    switch (t) {
    case Type::I4:
        return VT_I4;
    case Type::I8:
        return VT_I8;
    case Type::Bstr:
        return VT_BSTR;
    case Type::Variant:
        return VT_VARIANT;
    case Type::Bool:
        return VT_BOOL;
    default:
        return VT_EMPTY;
    }
}

// The unique_ptr deleter calls Release, so every early return in buildLibrary drops its COM
// references.
template <typename T>
struct Releaser {
    void operator()(T* p) const {
        if (p != nullptr) {
            p->Release();
        }
    }
};
template <typename T>
using Owned = std::unique_ptr<T, Releaser<T>>;

// Formats a message such as "LayOut failed: HRESULT 0x80004005".
std::string failed(const char* what, HRESULT hr) {
    char text[128];
    std::snprintf(text, sizeof text, "%s failed: HRESULT 0x%08lX", what,
                  static_cast<unsigned long>(hr));
    return text;
}

// A GUID prints as 38 characters in braces, so 64 units leave room for the terminator.
std::wstring guidText(const GUID& guid) {
    wchar_t text[64];
    StringFromGUID2(guid, text, 64);
    return text;
}

// Creates the key under HKEY_CLASSES_ROOT if needed and sets its unnamed value. The byte count
// includes the terminating null.
bool setDefaultValue(const std::wstring& key, const std::wstring& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG status =
        RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

// The library's type descriptions: one per parameter, kept alive until the function is added.
struct ParamTypes {
    // These chain outer -> middle -> target. An out interface parameter becomes VT_PTR -> VT_PTR
    // -> VT_USERDEFINED, a pointer to an interface pointer.
    TYPEDESC target{};
    TYPEDESC middle{};
    TYPEDESC outer{};
};

std::string buildLibrary(const std::wstring& path) {
    ICreateTypeLib2* rawLib = nullptr;
    HRESULT hr = CreateTypeLib2(SYS_WIN64, path.c_str(), &rawLib);
    if (FAILED(hr)) {
        return failed("CreateTypeLib2", hr);
    }
    Owned<ICreateTypeLib2> lib(rawLib);
    lib->SetGuid(kLibraryId);
    lib->SetName(const_cast<LPOLESTR>(L"FakeGcadLib"));
    lib->SetVersion(1, 0);
    lib->SetLcid(LOCALE_NEUTRAL);

    // IDispatch's type info from stdole2 is the base of every interface whose base is -1.
    ITypeLib* rawStdole = nullptr;
    hr = LoadRegTypeLib(IID_StdOle, STDOLE2_MAJORVERNUM, STDOLE2_MINORVERNUM, STDOLE2_LCID,
                        &rawStdole);
    if (FAILED(hr)) {
        return failed("LoadRegTypeLib(stdole2)", hr);
    }
    Owned<ITypeLib> stdole(rawStdole);
    ITypeInfo* rawDispatch = nullptr;
    hr = stdole->GetTypeInfoOfGuid(IID_IDispatch, &rawDispatch);
    if (FAILED(hr)) {
        return failed("GetTypeInfoOfGuid(IDispatch)", hr);
    }
    Owned<ITypeInfo> dispatchInfo(rawDispatch);

    const std::vector<Interface> table = interfaces();
    std::vector<Owned<ICreateTypeInfo>> created;
    std::vector<Owned<ITypeInfo>> infos;
    // All type infos are created before any is described, so that a parameter can refer to an
    // interface later in the table, as ICadDoc refers to IPickSetList.
    for (const Interface& i : table) {
        ICreateTypeInfo* info = nullptr;
        hr = lib->CreateTypeInfo(const_cast<LPOLESTR>(i.name), TKIND_INTERFACE, &info);
        if (FAILED(hr)) {
            return failed("CreateTypeInfo", hr);
        }
        created.emplace_back(info);
        info->SetGuid(i.iid);
        // Described for the automation marshaler, which builds proxies from this library.
        info->SetTypeFlags(TYPEFLAG_FOLEAUTOMATION);
        ITypeInfo* asInfo = nullptr;
        info->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&asInfo));
        infos.emplace_back(asInfo);
    }

    // A default of 6 is IDispatch's last slot, which is where an interface with no table base
    // starts after.
    std::vector<int> lastSlot(table.size(), 6);
    for (std::size_t k = 0; k < table.size(); ++k) {
        const Interface& i = table[k];
        ICreateTypeInfo* info = created[k].get();
        HREFTYPE baseRef = 0;
        ITypeInfo* base =
            i.base < 0 ? dispatchInfo.get() : infos[static_cast<std::size_t>(i.base)].get();
        hr = info->AddRefTypeInfo(base, &baseRef);
        if (SUCCEEDED(hr)) {
            hr = info->AddImplType(0, baseRef);
        }
        if (FAILED(hr)) {
            return failed("AddImplType", hr);
        }
        // An interface's functions start one past its base's last slot. ICadText, on ICadEntity
        // ending at 55, starts at 56, so 56 to 58 become reserved fillers.
        const int first = (i.base < 0 ? 6 : lastSlot[static_cast<std::size_t>(i.base)]) + 1;
        int last = first - 1;
        for (const Operation& op : i.operations) {
            last = std::max(last, op.slot);
        }
        lastSlot[k] = last;
        // Every slot from first to last gets a function, fillers included, so that LayOut gives
        // each real operation the table offset of its slot.
        for (int slot = first; slot <= last; ++slot) {
            const Operation* op = nullptr;
            for (const Operation& o : i.operations) {
                if (o.slot == slot) {
                    op = &o;
                }
            }
            // Both vectors are sized once, before any address is taken, so the lptdesc pointers
            // stay valid until AddFuncDesc copies them.
            std::vector<ParamTypes> types(op ? op->params.size() : 0);
            std::vector<ELEMDESC> params(types.size());
            for (std::size_t p = 0; p < types.size(); ++p) {
                const Param& param = op->params[p];
                TYPEDESC* value = &types[p].target;
                const int target = interfaceIndex(param.type);
                if (target >= 0) {
                    // An interface pointer: the marshaler passes it as that interface.
                    HREFTYPE ref = 0;
                    hr = info->AddRefTypeInfo(infos[static_cast<std::size_t>(target)].get(), &ref);
                    if (FAILED(hr)) {
                        return failed("AddRefTypeInfo", hr);
                    }
                    types[p].target.vt = VT_USERDEFINED;
                    types[p].target.hreftype = ref;
                    types[p].middle.vt = VT_PTR;
                    types[p].middle.lptdesc = &types[p].target;
                    value = &types[p].middle;
                } else {
                    types[p].target.vt = plainType(param.type);
                }
                // An out parameter gains one pointer level: an I8 becomes a pointer to VT_I8, and
                // an Entity a pointer to a pointer. Every out parameter is also marked retval.
                if (param.out) {
                    types[p].outer.vt = VT_PTR;
                    types[p].outer.lptdesc = value;
                    value = &types[p].outer;
                }
                params[p].tdesc = *value;
                params[p].paramdesc.wParamFlags =
                    param.out ? PARAMFLAG_FOUT | PARAMFLAG_FRETVAL : PARAMFLAG_FIN;
            }
            FUNCDESC func{};
            // Slot 59 gives memid 0x6002003B. The slot keeps ids unique within each interface.
            func.memid = 0x60020000 + slot;
            func.funckind = FUNC_PUREVIRTUAL;
            func.invkind = INVOKE_FUNC;
            func.callconv = CC_STDCALL;
            func.cParams = static_cast<SHORT>(params.size());
            func.lprgelemdescParam = params.empty() ? nullptr : params.data();
            func.elemdescFunc.tdesc.vt = VT_HRESULT;
            // AddFuncDesc takes the function's position within this interface, not its table slot.
            const auto index = static_cast<UINT>(slot - first);
            hr = info->AddFuncDesc(index, &func);
            if (FAILED(hr)) {
                return failed("AddFuncDesc", hr);
            }
            // Parameters are named p0, p1 and so on. Fillers are named "Reserved" plus their slot.
            std::wstring name = op ? op->name : L"Reserved" + std::to_wstring(slot);
            std::vector<std::wstring> names{name};
            for (std::size_t p = 0; p < params.size(); ++p) {
                names.push_back(L"p" + std::to_wstring(p));
            }
            std::vector<LPOLESTR> namePtrs;
            for (std::wstring& n : names) {
                namePtrs.push_back(n.data());
            }
            info->SetFuncAndParamNames(index, namePtrs.data(), static_cast<UINT>(namePtrs.size()));
        }
        // LayOut assigns the oVft offsets that the loop below checks.
        hr = info->LayOut();
        if (FAILED(hr)) {
            return failed("LayOut", hr);
        }
        // The library's table offsets must be the C++ slots, or every call through a proxy
        // would land on another operation.
        for (const Operation& op : i.operations) {
            FUNCDESC* laid = nullptr;
            hr = infos[k]->GetFuncDesc(static_cast<UINT>(op.slot - first), &laid);
            if (FAILED(hr)) {
                return failed("GetFuncDesc", hr);
            }
            const int offset = laid->oVft;
            infos[k]->ReleaseFuncDesc(laid);
            // Slot 59 on 64-bit is expected at byte 472.
            const int expected = op.slot * static_cast<int>(sizeof(void*));
            if (op.cppSlot != op.slot || offset != expected) {
                char text[200];
                std::snprintf(text, sizeof text,
                              "%ls.%ls: slot %d, C++ slot %d, library offset %d (expected %d)",
                              i.name, op.name, op.slot, op.cppSlot, offset, expected);
                return text;
            }
        }
    }
    hr = lib->SaveAllChanges();
    if (FAILED(hr)) {
        return failed("SaveAllChanges", hr);
    }
    return {};
}

} // namespace

// The library is built, then loaded with REGKIND_NONE so that loading alone registers nothing.
// RegisterTypeLib then records it under the given path.
std::string registerServer(const std::wstring& path) {
    if (std::string error = buildLibrary(path); !error.empty()) {
        return error;
    }
    ITypeLib* rawLib = nullptr;
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &rawLib);
    if (FAILED(hr)) {
        return failed("LoadTypeLibEx", hr);
    }
    Owned<ITypeLib> lib(rawLib);
    std::wstring registered = path;
    hr = RegisterTypeLib(lib.get(), registered.data(), nullptr);
    if (FAILED(hr)) {
        return failed("RegisterTypeLib", hr);
    }
    const std::wstring clsid = guidText(kClassId);
    // Three keys are written: the ProgID's CLSID, the class's ProgID, and the class's description.
    // The first failure stops the rest.
    if (!setDefaultValue(L"Gcad.Application\\CLSID", clsid) ||
        !setDefaultValue(L"CLSID\\" + clsid + L"\\ProgID", L"Gcad.Application") ||
        !setDefaultValue(L"CLSID\\" + clsid, L"Fake CAD application")) {
        return "cannot write the ProgID to HKEY_CLASSES_ROOT";
    }
    return {};
}

// Failures are ignored, so each removal is tried even when an earlier one found nothing.
void unregisterServer() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Gcad.Application");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + guidText(kClassId)).c_str());
    UnRegisterTypeLib(kLibraryId, 1, 0, LOCALE_NEUTRAL, SYS_WIN64);
}

} // namespace fakecad
