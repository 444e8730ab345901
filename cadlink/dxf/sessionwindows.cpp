// SPDX-License-Identifier: Apache-2.0

#include "cadlink/dxf/sessionwindows.h"

#include "cadlink/dxf/drawingsession.h"

#include <cstring>

namespace cadlink::dxf {

SessionWindows::SessionWindows(DrawingSession& session) : m_session(session) {
    m_session.SetAppWindow(kDrawingWindow);
}

std::u16string SessionWindows::Title() const {
    std::u16string title = u"AutoCAD DXF - [";
    title += m_session.HasDrawing() ? m_session.Path().filename().u16string() : u"";
    title += u"]";
    return title;
}

std::u16string SessionWindows::ClassName() {
    return u"Afx:Verinox:8:DrawingWindow";
}

void SessionWindows::EnumTopLevelWindows(const std::function<bool(WindowHandle)>& visit) {
    if (m_session.HasDrawing()) {
        visit(kDrawingWindow);
    }
}

std::u16string SessionWindows::WindowTitle(WindowHandle window) {
    return IsWindow(window) ? Title() : std::u16string();
}

std::u16string SessionWindows::WindowClassName(WindowHandle window) {
    return IsWindow(window) ? ClassName() : std::u16string();
}

bool SessionWindows::IsWindow(WindowHandle window) {
    return window == kDrawingWindow && m_session.HasDrawing();
}

void SessionWindows::SendCopyData(WindowHandle window, const CopyData& data,
                                  std::chrono::milliseconds /*timeout*/) {
    // The drawing window answers at once: no wait to bound.
    if (!IsWindow(window) || data.dwData != 1 || data.lpData == nullptr ||
        data.cbData < sizeof(char16_t) || data.cbData % sizeof(char16_t) != 0) {
        return;
    }
    std::u16string command(data.cbData / sizeof(char16_t), u'\0');
    std::memcpy(command.data(), data.lpData, data.cbData);
    // The command is sent with its terminating zero unit; anything after a zero is not part
    // of it.
    command.resize(command.find(u'\0'));
    if (command == std::u16string(1, kCancel)) {
        if (m_control != nullptr) {
            m_control->CancelPick();
        }
        return;
    }
    m_commands.push_back(std::move(command));
}

void SessionWindows::PostNullMessage(WindowHandle /*window*/) {
    // The null message only wakes a message loop; the drawing window has nothing to do.
}

bool SessionWindows::IsMinimized(WindowHandle window) {
    return IsWindow(window) && m_control != nullptr && m_control->IsMinimized();
}

void SessionWindows::RestoreMinimized(WindowHandle window) {
    if (IsWindow(window) && m_control != nullptr) {
        m_control->RestoreMinimized();
    }
}

void SessionWindows::BringToForeground(WindowHandle window) {
    if (IsWindow(window) && m_control != nullptr) {
        m_control->BringToForeground();
    }
}

} // namespace cadlink::dxf
