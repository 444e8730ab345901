// SPDX-License-Identifier: Apache-2.0

#include "support/fakewindows.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace support {

// Handles start at 0x10010 and rise by 0x10, so the first window gets 0x10010 and the second
// 0x10020. Each new window starts open and not minimized.
WindowHandle FakeWindows::AddWindow(std::u16string title, std::u16string className) {
    const WindowHandle handle = m_nextHandle;
    m_nextHandle += 0x10;
    m_windows.push_back({handle, std::move(title), std::move(className), true});
    return handle;
}

// The window stays in the list with alive false, so its handle is never handed out again and
// Window still finds it. An unknown handle throws std::out_of_range through Window.
void FakeWindows::Close(WindowHandle window) {
    Window(window).alive = false;
}

FakeWindow& FakeWindows::Window(WindowHandle window) {
    if (FakeWindow* w = find(window)) {
        return *w;
    }
    throw std::out_of_range("no fake window with this handle");
}

// A linear scan that also returns closed windows. Each caller that answers as the desktop does
// checks alive itself.
FakeWindow* FakeWindows::find(WindowHandle window) {
    for (FakeWindow& w : m_windows) {
        if (w.handle == window) {
            return &w;
        }
    }
    return nullptr;
}

// The counter goes up even when no window is open. Closed windows are skipped, and a visitor that
// returns false ends the enumeration.
void FakeWindows::EnumTopLevelWindows(const std::function<bool(WindowHandle)>& visit) {
    ++m_enumerations;
    // A snapshot, as the desktop's enumeration is: the visitor may not change the list.
    const std::vector<FakeWindow> windows = m_windows;
    for (const FakeWindow& w : windows) {
        if (w.alive && !visit(w.handle)) {
            return;
        }
    }
}

std::u16string FakeWindows::WindowTitle(WindowHandle window) {
    const FakeWindow* w = find(window);
    // An unknown or closed window gives an empty title, as for a window that has none.
    return w != nullptr && w->alive ? w->title : std::u16string();
}

std::u16string FakeWindows::WindowClassName(WindowHandle window) {
    const FakeWindow* w = find(window);
    return w != nullptr && w->alive ? w->className : std::u16string();
}

bool FakeWindows::IsWindow(WindowHandle window) {
    const FakeWindow* w = find(window);
    return w != nullptr && w->alive;
}

// The message is recorded whatever the window's state, even for an unknown handle, so tests see
// sends to closed windows.
void FakeWindows::SendCopyData(WindowHandle window, const cadlink::CopyData& data,
                               std::chrono::milliseconds timeout) {
    FakeMessage m;
    m.kind = FakeMessage::Kind::CopyData;
    m.window = window;
    m.dwData = data.dwData;
    m.cbData = data.cbData;
    m.timeout = timeout;
    // Reads exactly cbData bytes, as the desktop copies them to the receiving process; a
    // cbData beyond the sender's buffer shows up under the address sanitizer.
    m.data.resize(data.cbData / sizeof(char16_t));
    // With cbData 0 the buffer at lpData is not touched at all.
    if (data.cbData != 0) {
        std::memcpy(m.data.data(), data.lpData, m.data.size() * sizeof(char16_t));
    }
    m_messages.push_back(std::move(m));
}

void FakeWindows::PostNullMessage(WindowHandle window) {
    FakeMessage m;
    m.kind = FakeMessage::Kind::Null;
    m.window = window;
    m_messages.push_back(std::move(m));
}

} // namespace support

namespace support {

namespace {

// Upper-case hexadecimal without a prefix, e.g. 0x10010 gives "10010". 32 chars hold the 16 digits
// of any 64-bit value.
std::string hex(WindowHandle window) {
    char text[32];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(window));
    return text;
}

} // namespace

bool FakeWindows::IsMinimized(WindowHandle window) {
    const FakeWindow* w = find(window);
    return w != nullptr && w->alive && w->minimized;
}

// The request is logged even for an unknown handle. The flag is cleared for any known window,
// closed ones included.
void FakeWindows::RestoreMinimized(WindowHandle window) {
    m_windowOps.push_back("restore " + hex(window));
    if (FakeWindow* w = find(window)) {
        w->minimized = false;
    }
}

// The request is only logged; no window's state changes.
void FakeWindows::BringToForeground(WindowHandle window) {
    m_windowOps.push_back("foreground " + hex(window));
}

} // namespace support
