// SPDX-License-Identifier: Apache-2.0

#include "cadlink/com/comerror.h"

#include "cadlink/utf8.h"

#include <cstdio>
#include <oleauto.h>

namespace cadlink::com {

namespace {

// The system's texts and the server's descriptions are UTF-16; the messages are UTF-8.
std::string toUtf8(const wchar_t* text, int length) {
    // The static_assert guards the reinterpretation below; a length of zero or less returns an
    // empty string without reading `text`.
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16");
    if (length <= 0) {
        return {};
    }
    return utf8FromUtf16Lossy(std::u16string_view(reinterpret_cast<const char16_t*>(text),
                                                  static_cast<std::size_t>(length)));
}

// Only trailing line breaks, spaces and NULs are removed: a system text ending in "\r\n" loses
// both, and leading characters are kept.
std::wstring trimmed(std::wstring text) {
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'\0')) {
        text.pop_back();
    }
    return text;
}

} // namespace

// GetErrorInfo hands over and clears the thread's error object, and returns S_FALSE when there is
// none, giving an empty result. The description is copied with its stored length, then freed, and
// the error object is released.
std::wstring takeErrorDescription() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr) {
        return {};
    }
    BSTR description = nullptr;
    std::wstring text;
    if (SUCCEEDED(info->GetDescription(&description)) && description != nullptr) {
        text.assign(description, SysStringLen(description));
        SysFreeString(description);
    }
    info->Release();
    return trimmed(std::move(text));
}

std::string failureMessage(const char* operation, HRESULT hr, const std::wstring& description) {
    char code[16];
    // "0x" plus eight hex digits plus the NUL takes 11 of the 16 bytes, e.g. E_POINTER gives
    // "0x80004003".
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    std::string message = std::string(operation) + " failed: HRESULT " + code;
    if (!description.empty()) {
        message += ": " + toUtf8(description.data(), static_cast<int>(description.size()));
    }
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER, the system allocates the buffer and writes its address
    // into `text`, hence the cast of `&text`. A zero return means there is no system text, and
    // nothing is appended.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n > 0 && text != nullptr) {
        // The text is copied before LocalFree and trimmed before the emptiness test, so a message
        // made only of a line break adds nothing.
        const std::wstring system = trimmed(std::wstring(text, n));
        LocalFree(text);
        if (!system.empty()) {
            message += " (" + toUtf8(system.data(), static_cast<int>(system.size())) + ")";
        }
    }
    return message;
}

} // namespace cadlink::com
