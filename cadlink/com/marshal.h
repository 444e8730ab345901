// SPDX-License-Identifier: Apache-2.0

#pragma once

// Values to and from the automation model's COM types. Each VARIANT, BSTR and SAFEARRAY made
// here is owned by an RAII holder and freed on every path.

#include "cadlink/automation.h"

#include <windows.h>
// after the Windows types
#include <oaidl.h>
#include <string>
#include <vector>

namespace cadlink::com {

// A VARIANT cleared when it goes.
class Variant {
public:
    Variant() { VariantInit(&m_v); }
    ~Variant() { VariantClear(&m_v); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    [[nodiscard]] const VARIANT& get() const { return m_v; }
    // For an out parameter: cleared first.
    VARIANT* put() {
        VariantClear(&m_v);
        return &m_v;
    }

private:
    VARIANT m_v;
};

// A BSTR freed when it goes.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const std::u16string& text);
    ~Bstr() { SysFreeString(m_s); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    [[nodiscard]] BSTR get() const { return m_s; }
    BSTR* put() {
        SysFreeString(m_s);
        m_s = nullptr;
        return &m_s;
    }
    // The text, embedded zero units included; a null BSTR is empty.
    [[nodiscard]] std::u16string str() const;

private:
    BSTR m_s = nullptr;
};

// An index: VT_I4.
void makeIndex(Variant& out, std::int32_t index);
// A point: a SAFEARRAY of 3 doubles, bounds 0 to 2.
void makePoint(Variant& out, const Point3& p);
// The pick filter: the codes as a SAFEARRAY of VT_I2, the values as a SAFEARRAY of VARIANTs
// each holding a BSTR.
void makeFilterCodes(Variant& out, const std::vector<std::int16_t>& codes);
void makeFilterValues(Variant& out, const std::vector<std::u16string>& values);

// The doubles of a VARIANT holding a one-dimensional SAFEARRAY of doubles (or of VARIANTs
// that convert to doubles). Throws CadError (DISP_E_TYPEMISMATCH) naming `operation` for
// anything else.
[[nodiscard]] std::vector<double> doublesOf(const VARIANT& v, const char* operation);
// A point: exactly 3 doubles; throws CadError otherwise.
[[nodiscard]] Point3 pointOf(const VARIANT& v, const char* operation);

} // namespace cadlink::com
