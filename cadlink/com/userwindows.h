// SPDX-License-Identifier: Apache-2.0

#pragma once

// The desktop's windows through user32: the window link's view of the CAD's main window on
// Windows.

#include "cadlink/windowsystem.h"

namespace cadlink::com {

class UserWindows : public WindowSystem {
public:
    // EnumWindows; an exception thrown by `visit` ends the enumeration and is rethrown here.
    void EnumTopLevelWindows(const std::function<bool(WindowHandle)>& visit) override;
    // GetWindowTextW / GetClassNameW into 255 units, terminator included.
    std::u16string WindowTitle(WindowHandle window) override;
    std::u16string WindowClassName(WindowHandle window) override;
    bool IsWindow(WindowHandle window) override;
    // SendMessageTimeoutW with SMTO_ABORTIFHUNG: a hung window is given up on at once, a busy
    // one after `timeout`.
    void SendCopyData(WindowHandle window, const CopyData& data,
                      std::chrono::milliseconds timeout) override;
    void PostNullMessage(WindowHandle window) override;
    bool IsMinimized(WindowHandle window) override;
    void RestoreMinimized(WindowHandle window) override;
    void BringToForeground(WindowHandle window) override;
};

} // namespace cadlink::com
