// SPDX-License-Identifier: Apache-2.0

#pragma once

// A fake desktop for tests of the window link: a list of top-level windows in enumeration
// order, each with a title, a class name and whether it is still open, and a record of every
// message the link sent or posted to them.

#include "cadlink/windowsystem.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace support {

using cadlink::WindowHandle;

struct FakeWindow {
    WindowHandle handle = 0;
    std::u16string title;
    std::u16string className;
    bool alive = true;
    bool minimized = false;
};

struct FakeMessage {
    enum class Kind { CopyData, Null };
    Kind kind = Kind::CopyData;
    WindowHandle window = 0;
    // Copy-data messages only: the fields as sent, and the cbData bytes at lpData as UTF-16
    // units (a terminating zero unit included when it was sent).
    std::uintptr_t dwData = 0;
    std::uint32_t cbData = 0;
    std::u16string data;
    std::chrono::milliseconds timeout{0};
};

class FakeWindows : public cadlink::WindowSystem {
public:
    // Appends a window at the end of the enumeration order; returns its handle (never 0).
    WindowHandle AddWindow(std::u16string title, std::u16string className);
    // The window is closed: no longer enumerated, IsWindow false, messages to it are lost.
    void Close(WindowHandle window);
    // The window by handle, to change its title or class; throws std::out_of_range.
    FakeWindow& Window(WindowHandle window);

    // Every message sent or posted, in order, whatever the state of its window.
    [[nodiscard]] const std::vector<FakeMessage>& Messages() const { return m_messages; }
    void ClearMessages() { m_messages.clear(); }
    // The number of enumerations started.
    [[nodiscard]] int Enumerations() const { return m_enumerations; }

    void EnumTopLevelWindows(const std::function<bool(WindowHandle)>& visit) override;
    std::u16string WindowTitle(WindowHandle window) override;
    std::u16string WindowClassName(WindowHandle window) override;
    bool IsWindow(WindowHandle window) override;
    void SendCopyData(WindowHandle window, const cadlink::CopyData& data,
                      std::chrono::milliseconds timeout) override;
    void PostNullMessage(WindowHandle window) override;
    bool IsMinimized(WindowHandle window) override;
    void RestoreMinimized(WindowHandle window) override;
    void BringToForeground(WindowHandle window) override;

    // "restore <handle>" and "foreground <handle>" (hexadecimal) in the order they were asked.
    [[nodiscard]] const std::vector<std::string>& WindowOps() const { return m_windowOps; }

private:
    FakeWindow* find(WindowHandle window);

    std::vector<FakeWindow> m_windows;
    std::vector<FakeMessage> m_messages;
    WindowHandle m_nextHandle = 0x10010;
    int m_enumerations = 0;
    std::vector<std::string> m_windowOps;
};

} // namespace support
