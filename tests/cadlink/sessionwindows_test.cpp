// SPDX-License-Identifier: Apache-2.0

// The drawing session's window as the window link finds it and sends it commands.

#include "cadlink/dxf/drawingsession.h"
#include "cadlink/dxf/sessionwindows.h"
#include "cadlink/windowlink.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace cadlink::dxf {
namespace {

// Without the environment variable, the example path is taken relative to the current directory.
std::filesystem::path exampleDrawing() {
    const char* source = std::getenv("VERINOX_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "examples" / "table.dxf";
}

// Starts minimized, so a restore shows as a change. Cancels and raises are counted.
struct RecordingControl : DrawingWindowControl {
    int cancels = 0;
    bool minimized = true;
    int raised = 0;
    void CancelPick() override { ++cancels; }
    bool IsMinimized() override { return minimized; }
    void RestoreMinimized() override { minimized = false; }
    void BringToForeground() override { ++raised; }
};

TEST(SessionWindowsTest, TheLinkFindsTheDrawingWindowAndTheCancelEndsThePick) {
    DrawingSession session;
    SessionWindows windows(session);
    RecordingControl control;
    windows.SetControl(&control);
    CadWindowLink link(windows);

    // No drawing open: no CAD window, nothing sent.
    EXPECT_EQ(link.FindCadWindow(), 0);
    EXPECT_FALSE(link.SendCadCommand(u"\u0003"));

    session.Open(exampleDrawing());
    EXPECT_EQ(windows.WindowTitle(SessionWindows::kDrawingWindow), u"AutoCAD DXF - [table.dxf]");
    EXPECT_EQ(session.GetActiveApp()->AppWindow(), SessionWindows::kDrawingWindow);
    EXPECT_EQ(link.FindCadWindow(), SessionWindows::kDrawingWindow);
    EXPECT_TRUE(link.SendCadCommand(u"\u0003"));
    EXPECT_EQ(control.cancels, 1);
    EXPECT_TRUE(link.SendCadCommand(u"REGEN"));
    EXPECT_EQ(control.cancels, 1);
    EXPECT_EQ(windows.Commands(), std::vector<std::u16string>{u"REGEN"});

    // Minimize, restore and raise on the drawing window are passed on to the control.
    EXPECT_TRUE(windows.IsMinimized(SessionWindows::kDrawingWindow));
    windows.RestoreMinimized(SessionWindows::kDrawingWindow);
    windows.BringToForeground(SessionWindows::kDrawingWindow);
    EXPECT_FALSE(control.minimized);
    EXPECT_EQ(control.raised, 1);

    // Closed again: the handle found before names no window any more.
    session.Close();
    // After Close, the link still holds the old handle, but sending on it fails and no cancel
    // reaches the control.
    EXPECT_FALSE(link.SendCadCommand(u"\u0003"));
    EXPECT_EQ(control.cancels, 1);
}

} // namespace
} // namespace cadlink::dxf
