// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "cadlink/windowsystem.h"

namespace cadlink {

// A desktop without windows, for running without one (the command line): nothing is found,
// nothing is sent.
class NoWindows : public WindowSystem {
public:
    void EnumTopLevelWindows(const std::function<bool(WindowHandle)>&) override {}
    std::u16string WindowTitle(WindowHandle) override { return {}; }
    std::u16string WindowClassName(WindowHandle) override { return {}; }
    bool IsWindow(WindowHandle) override { return false; }
    void SendCopyData(WindowHandle, const CopyData&, std::chrono::milliseconds) override {}
    void PostNullMessage(WindowHandle) override {}
    bool IsMinimized(WindowHandle) override { return false; }
    void RestoreMinimized(WindowHandle) override {}
    void BringToForeground(WindowHandle) override {}
};

} // namespace cadlink
