// SPDX-License-Identifier: Apache-2.0

#include "cadlink/com/userwindows.h"

#include <algorithm>
#include <exception>
#include <windows.h>

namespace cadlink::com {

namespace {

// WindowHandle is an integer. Going through INT_PTR keeps the pointer-sized round trip exact, and
// handleOf() below is the inverse.
HWND hwndOf(WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(window));
}

WindowHandle handleOf(HWND window) {
    return static_cast<WindowHandle>(reinterpret_cast<INT_PTR>(window));
}

// The room of the desktop's name reads, terminator included.
constexpr int kNameRoom = 255;

// Passed to enumProc through LPARAM. It lives on EnumTopLevelWindows' stack for the whole
// EnumWindows call and carries back the first exception the visitor throws.
struct Enumeration {
    const std::function<bool(WindowHandle)>* visit;
    std::exception_ptr failure;
};

BOOL CALLBACK enumProc(HWND window, LPARAM context) {
    auto* enumeration = reinterpret_cast<Enumeration*>(context);
    // No exception may cross user32's frames.
    try {
        // A visitor returning false stops the enumeration, because EnumWindows stops on FALSE.
        return (*enumeration->visit)(handleOf(window)) ? TRUE : FALSE;
    } catch (...) {
        enumeration->failure = std::current_exception();
        // Returning FALSE after a failure stops the enumeration, so at most one exception is kept.
        return FALSE;
    }
}

std::u16string fromBuffer(const wchar_t* buffer, int length) {
    // length is the number of units copied, terminator excluded. 0 means an empty name or a
    // failure; both give an empty string.
    if (length <= 0) {
        return {};
    }
    return std::u16string(reinterpret_cast<const char16_t*>(buffer),
                          static_cast<std::size_t>(std::min(length, kNameRoom - 1)));
}

} // namespace

void UserWindows::EnumTopLevelWindows(const std::function<bool(WindowHandle)>& visit) {
    Enumeration enumeration{&visit, nullptr};
    // EnumWindows also reports FALSE when the callback stopped it: its result tells nothing.
    EnumWindows(enumProc, reinterpret_cast<LPARAM>(&enumeration));
    // Rethrown only after EnumWindows has returned, outside user32's frames.
    if (enumeration.failure) {
        std::rethrow_exception(enumeration.failure);
    }
}

std::u16string UserWindows::WindowTitle(WindowHandle window) {
    wchar_t buffer[kNameRoom] = {};
    return fromBuffer(buffer, GetWindowTextW(hwndOf(window), buffer, kNameRoom));
}

std::u16string UserWindows::WindowClassName(WindowHandle window) {
    wchar_t buffer[kNameRoom] = {};
    return fromBuffer(buffer, GetClassNameW(hwndOf(window), buffer, kNameRoom));
}

bool UserWindows::IsWindow(WindowHandle window) {
    // The qualified ::IsWindow reaches user32's function rather than this member. A 0 handle is
    // answered false without a call.
    return window != 0 && ::IsWindow(hwndOf(window)) != FALSE;
}

void UserWindows::SendCopyData(WindowHandle window, const CopyData& data,
                               std::chrono::milliseconds timeout) {
    COPYDATASTRUCT message{};
    message.dwData = static_cast<ULONG_PTR>(data.dwData);
    message.cbData = static_cast<DWORD>(data.cbData);
    message.lpData = const_cast<void*>(data.lpData);
    // Negative timeouts become 0 and larger ones are capped, so the value fits the UINT parameter.
    const auto ms = static_cast<UINT>(std::clamp<std::chrono::milliseconds::rep>(
        timeout.count(), 0, static_cast<std::chrono::milliseconds::rep>(0x7FFFFFFF)));
    DWORD_PTR answer = 0;
    // The window's answer, and whether it answered in time, change nothing for the caller.
    SendMessageTimeoutW(hwndOf(window), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&message),
                        SMTO_ABORTIFHUNG, ms, &answer);
}

void UserWindows::PostNullMessage(WindowHandle window) {
    // PostMessageW queues the message and returns without waiting, and its result is not used.
    PostMessageW(hwndOf(window), WM_NULL, 0, 0);
}

bool UserWindows::IsMinimized(WindowHandle window) {
    return IsIconic(hwndOf(window)) != FALSE;
}

void UserWindows::RestoreMinimized(WindowHandle window) {
    // OpenIcon restores a minimized window to its former size and position.
    OpenIcon(hwndOf(window));
}

void UserWindows::BringToForeground(WindowHandle window) {
    // The system may refuse SetForegroundWindow; the result is not checked.
    SetForegroundWindow(hwndOf(window));
}

} // namespace cadlink::com
