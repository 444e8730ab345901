// SPDX-License-Identifier: Apache-2.0

#include "cadlink/com/marshal.h"

#include "cadlink/com/comerror.h"

#include <limits>
#include <stdexcept>

namespace cadlink::com {

namespace {

// A SAFEARRAY owned until it is handed to a VARIANT.
class SafeArray {
public:
    // The count must fit a LONG because put() addresses elements by LONG index. The vector's
    // bounds run from 0 to count - 1. A null result from SafeArrayCreateVector is reported as
    // E_OUTOFMEMORY.
    SafeArray(VARTYPE type, std::size_t count) {
        if (count > static_cast<std::size_t>(std::numeric_limits<LONG>::max())) {
            throw CadError("array too long for automation");
        }
        m_a = SafeArrayCreateVector(type, 0, static_cast<ULONG>(count));
        if (m_a == nullptr) {
            throw CadError("SafeArrayCreateVector failed: out of memory",
                           static_cast<std::int32_t>(E_OUTOFMEMORY));
        }
    }
    // m_a is null once moveInto() has handed the array to a VARIANT. So this destroys only an
    // array still owned here, for example when a put() throws partway through filling it.
    ~SafeArray() {
        if (m_a != nullptr) {
            SafeArrayDestroy(m_a);
        }
    }
    SafeArray(const SafeArray&) = delete;
    SafeArray& operator=(const SafeArray&) = delete;
    template <typename T>
    void put(LONG index, T& value) {
        check(SafeArrayPutElement(m_a, &index, &value), "SafeArrayPutElement");
    }
    // out.put() clears whatever out held first. The array then belongs to the VARIANT, whose
    // VariantClear frees it. Nulling m_a keeps the destructor from freeing it a second time.
    void moveInto(Variant& out, VARTYPE type) {
        VARIANT* v = out.put();
        v->vt = static_cast<VARTYPE>(VT_ARRAY | type);
        v->parray = m_a;
        m_a = nullptr;
    }

private:
    SAFEARRAY* m_a = nullptr;
};

// Locks a SAFEARRAY's data for reading.
class DataAccess {
public:
    DataAccess(SAFEARRAY* a, const char* operation) : m_a(a) {
        // If the lock fails, check() throws from the constructor, so the destructor never unlocks
        // a lock that was never taken.
        check(SafeArrayAccessData(a, &m_data), operation);
    }
    ~DataAccess() { SafeArrayUnaccessData(m_a); }
    DataAccess(const DataAccess&) = delete;
    DataAccess& operator=(const DataAccess&) = delete;
    [[nodiscard]] void* data() const { return m_data; }

private:
    SAFEARRAY* m_a;
    void* m_data = nullptr;
};

// [[noreturn]] lets callers skip a return after the call.
[[noreturn]] void typeMismatch(const char* operation, const std::string& what) {
    throw CadError(std::string(operation) + " returned " + what,
                   static_cast<std::int32_t>(DISP_E_TYPEMISMATCH));
}

} // namespace

Bstr::Bstr(const std::u16string& text) {
    // Two bytes per UTF-16 unit, so this bound keeps the string's byte length within a UINT.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<UINT>::max() / 2)) {
        throw CadError("text too long for automation");
    }
    // SysAllocStringLen copies exactly text.size() units, zero units included, and adds its own
    // terminator.
    m_s = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                            static_cast<UINT>(text.size()));
    if (m_s == nullptr) {
        throw CadError("SysAllocStringLen failed: out of memory",
                       static_cast<std::int32_t>(E_OUTOFMEMORY));
    }
}

std::u16string Bstr::str() const {
    if (m_s == nullptr) {
        return {};
    }
    // The length comes from SysStringLen, not from the first zero unit.
    return std::u16string(reinterpret_cast<const char16_t*>(m_s), SysStringLen(m_s));
}

void makeIndex(Variant& out, std::int32_t index) {
    VARIANT* v = out.put();
    v->vt = VT_I4;
    v->lVal = index;
}

void makePoint(Variant& out, const Point3& p) {
    SafeArray array(VT_R8, 3);
    // A local copy, because put() needs an addressable non-const value.
    double xyz[3] = {p.x, p.y, p.z};
    for (LONG i = 0; i < 3; ++i) {
        array.put(i, xyz[i]);
    }
    array.moveInto(out, VT_R8);
}

void makeFilterCodes(Variant& out, const std::vector<std::int16_t>& codes) {
    SafeArray array(VT_I2, codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // Copied into a SHORT so the element handed over has VT_I2's two-byte size.
        SHORT code = codes[i];
        array.put(static_cast<LONG>(i), code);
    }
    array.moveInto(out, VT_I2);
}

void makeFilterValues(Variant& out, const std::vector<std::u16string>& values) {
    SafeArray array(VT_VARIANT, values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Each element's string is freed at the end of its iteration, including when put() throws.
        Bstr text(values[i]);
        VARIANT element;
        VariantInit(&element);
        element.vt = VT_BSTR;
        element.bstrVal = text.get();
        // SafeArrayPutElement copies the VARIANT (and its string); `text` frees ours.
        array.put(static_cast<LONG>(i), element);
    }
    array.moveInto(out, VT_VARIANT);
}

std::vector<double> doublesOf(const VARIANT& v, const char* operation) {
    // Without VT_ARRAY there is no array. With VT_BYREF, the field holds a pointer to a SAFEARRAY
    // pointer rather than the array, so both are rejected.
    if ((v.vt & VT_ARRAY) == 0 || (v.vt & VT_BYREF) != 0 || v.parray == nullptr) {
        typeMismatch(operation, "no array");
    }
    SAFEARRAY* a = v.parray;
    if (SafeArrayGetDim(a) != 1) {
        typeMismatch(operation, "an array of more than one dimension");
    }
    LONG lower = 0;
    LONG upper = -1;
    check(SafeArrayGetLBound(a, 1, &lower), operation);
    check(SafeArrayGetUBound(a, 1, &upper), operation);
    // Bounds 1..3 give 3 elements. An empty array reports upper < lower, for example 0 and -1,
    // which gives 0.
    const std::size_t count = upper >= lower ? static_cast<std::size_t>(upper - lower) + 1 : 0;
    std::vector<double> out;
    out.reserve(count);
    // An empty array yields an empty vector whatever its element type, and without locking its
    // data.
    if (count == 0) {
        return out;
    }
    const VARTYPE element = static_cast<VARTYPE>(v.vt & VT_TYPEMASK);
    DataAccess access(a, operation);
    if (element == VT_R8) {
        const auto* d = static_cast<const double*>(access.data());
        // A one-dimensional array's data is contiguous, so count doubles start at the lower
        // bound's element.
        out.assign(d, d + count);
    } else if (element == VT_VARIANT) {
        const auto* items = static_cast<const VARIANT*>(access.data());
        for (std::size_t i = 0; i < count; ++i) {
            Variant converted;
            // VariantChangeType applies the automation conversions, so integer or numeric-string
            // elements become doubles. converted is a fresh Variant each pass and clears itself.
            // The const_cast only satisfies the API's non-const source parameter.
            if (FAILED(VariantChangeType(converted.put(), const_cast<VARIANT*>(&items[i]), 0,
                                         VT_R8))) {
                typeMismatch(operation, "an array element that is no number");
            }
            out.push_back(converted.get().dblVal);
        }
    } else {
        // For example, an array of VT_I4 reports "an array of type 3, not doubles".
        typeMismatch(operation, "an array of type " + std::to_string(element) + ", not doubles");
    }
    return out;
}

Point3 pointOf(const VARIANT& v, const char* operation) {
    // The lower bound may be anything; only the element count must be 3.
    const std::vector<double> xyz = doublesOf(v, operation);
    if (xyz.size() != 3) {
        typeMismatch(operation, std::to_string(xyz.size()) + " coordinates, not 3");
    }
    return {xyz[0], xyz[1], xyz[2]};
}

} // namespace cadlink::com
