// SPDX-License-Identifier: Apache-2.0

#pragma once

// What the window link needs of the desktop's window manager: the top-level windows in order,
// their titles and class names, whether a handle still names a window, and two messages. On
// Windows user32 implements it (EnumWindows, GetWindowTextW, GetClassNameW, IsWindow,
// SendMessageTimeoutW with WM_COPYDATA, PostMessageW with WM_NULL); the DXF drawing session
// implements it for its drawing window; tests use a fake list of windows.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace cadlink {

// A top-level window's handle; 0 is no window.
using WindowHandle = std::int64_t;

// The payload of the copy-data message (WM_COPYDATA's COPYDATASTRUCT).
struct CopyData {
    std::uintptr_t dwData = 0;
    // The number of bytes at lpData.
    std::uint32_t cbData = 0;
    const void* lpData = nullptr;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Calls visit for every top-level window, in the order the desktop keeps them, until visit
    // returns false.
    virtual void EnumTopLevelWindows(const std::function<bool(WindowHandle)>& visit) = 0;

    // The window's title; empty when it has none or it can't be read. An implementation may
    // return more than the desktop's 255-unit read holds; the window link cuts it as that
    // read would.
    virtual std::u16string WindowTitle(WindowHandle window) = 0;

    // The window's class name; empty when it can't be read. Cut by the link as the title is.
    virtual std::u16string WindowClassName(WindowHandle window) = 0;

    virtual bool IsWindow(WindowHandle window) = 0;

    // Sends the copy-data message (wParam 0) and returns once the window has handled it, or
    // once `timeout` has passed, whichever comes first, so that a hung CAD can't hang the tool.
    // lpData need only live until the call returns. The window's answer is not reported: no
    // caller uses it.
    virtual void SendCopyData(WindowHandle window, const CopyData& data,
                              std::chrono::milliseconds timeout) = 0;

    // Posts the null message (wParam 0, lParam 0) and returns without waiting.
    virtual void PostNullMessage(WindowHandle window) = 0;

    // Whether the window is minimised to an icon.
    virtual bool IsMinimized(WindowHandle window) = 0;
    // Restores a minimised window from its icon.
    virtual void RestoreMinimized(WindowHandle window) = 0;
    // Brings the window to the front and gives it the input focus.
    virtual void BringToForeground(WindowHandle window) = 0;
};

} // namespace cadlink
