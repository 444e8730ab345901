// SPDX-License-Identifier: Apache-2.0

#pragma once

// The desktop as the window link sees it while Verinox itself plays the CAD: one top-level
// window, the drawing session's drawing window, titled and classed like a CAD main window so
// that the link finds it exactly as it finds the CAD's window on Windows. The cancel command
// (U+0003) ends a pick in progress in that window; other commands are kept in order.

#include "cadlink/windowsystem.h"

#include <string>
#include <vector>

namespace cadlink::dxf {

class DrawingSession;

// What the drawing window on screen does for the window link. Implemented by the desktop
// tool's drawing window; without one (the command line) the window exists only while a
// drawing is open and has nothing to show.
class DrawingWindowControl {
public:
    virtual ~DrawingWindowControl() = default;
    // Ends a pick in progress as if the user had cancelled it; nothing when none runs.
    virtual void CancelPick() = 0;
    virtual bool IsMinimized() = 0;
    virtual void RestoreMinimized() = 0;
    virtual void BringToForeground() = 0;
};

class SessionWindows : public WindowSystem {
public:
    // The drawing window's handle, also what the session reports as its AppWindow.
    static constexpr WindowHandle kDrawingWindow = 0x5658;
    static constexpr char16_t kCancel = u'\u0003';

    // Sets the session's AppWindow to the drawing window. The session must outlive this.
    explicit SessionWindows(DrawingSession& session);

    // The drawing window on screen; not owned; nullptr when there is none.
    void SetControl(DrawingWindowControl* control) { m_control = control; }

    // Commands other than the cancel character, as they arrived.
    [[nodiscard]] const std::vector<std::u16string>& Commands() const { return m_commands; }

    // The drawing window's title: "AutoCAD DXF - [name]" with the drawing's file name.
    [[nodiscard]] std::u16string Title() const;
    [[nodiscard]] static std::u16string ClassName();

    void EnumTopLevelWindows(const std::function<bool(WindowHandle)>& visit) override;
    std::u16string WindowTitle(WindowHandle window) override;
    std::u16string WindowClassName(WindowHandle window) override;
    bool IsWindow(WindowHandle window) override;
    void SendCopyData(WindowHandle window, const CopyData& data,
                      std::chrono::milliseconds timeout) override;
    void PostNullMessage(WindowHandle window) override;
    bool IsMinimized(WindowHandle window) override;
    void RestoreMinimized(WindowHandle window) override;
    void BringToForeground(WindowHandle window) override;

private:
    DrawingSession& m_session;
    DrawingWindowControl* m_control = nullptr;
    std::vector<std::u16string> m_commands;
};

} // namespace cadlink::dxf
