// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

class QCoreApplication;
#include <memory>

namespace cadlink::dxf {
class DrawingSession;
class PickProvider;
} // namespace cadlink::dxf

namespace gui {

class DrawingWindow;
class MainWindow;
class TnTextTikanForm;
class TInputListForm;

// The drawing session the tool owns and plays the CAD with, the window system it reports, and
// who answers its picks; defined in startup.cpp, so that only it includes the backends.
struct CadAttachment;

// The tool's three windows, created at start-up in this order and kept until the end: the main
// window (its creation reads the settings file), then the replace dialog and the candidate
// popup, both hidden and owned by the main window. The CAD attachment is declared first so
// that it is destroyed after the window whose form points at it.
struct ToolWindows {
    ToolWindows();
    ~ToolWindows();
    ToolWindows(ToolWindows&&) noexcept;
    ToolWindows& operator=(ToolWindows&&) noexcept;

    std::unique_ptr<CadAttachment> cad;
    std::unique_ptr<MainWindow> main;
    TnTextTikanForm* replace = nullptr;
    TInputListForm* candidates = nullptr;
};

// What the main window's form plays the CAD with.
enum class CadBackend {
    None,           // nothing attached
    RunningCad,     // the running CAD through COM automation, its windows on the desktop
    DrawingSession, // the tool's own DXF drawing session
};

// The backend the main window's form is attached to now.
[[nodiscard]] CadBackend AttachedBackend(const ToolWindows& windows);

// Loads Qt's own Japanese texts (standard buttons, file dialogs), so that the interface is
// Japanese throughout. Without them installed Qt's English stays.
void InstallTranslations(QCoreApplication& application);

// settingsPath as MainWindow takes it (empty for the default place). On Windows the main
// window's form is attached to the running CAD through COM automation; elsewhere to a drawing
// session without a drawing, so that "取得" finds no running CAD until a drawing is opened.
[[nodiscard]] ToolWindows CreateToolWindows(const QString& settingsPath = {});

#if VERINOX_WITH_DXF
// The tool's drawing session.
[[nodiscard]] cadlink::dxf::DrawingSession& Session(ToolWindows& windows);

// The one place where the drawing session attaches to the main window's form: makes `pick`
// answer the session's on-screen picks (null: a pick fails and "取得" reads nothing) and
// hands the session to the form.
void AttachDrawingSession(ToolWindows& windows, std::unique_ptr<cadlink::dxf::PickProvider> pick);

// Gives the tool its drawing window, the CAD's window of the drawing session: the user sees the
// drawing there, picks on screen when "取得" asks, and opens and saves drawing files. From then
// on the session's picks are made in it and the window link finds it as the CAD's window.
// Closing it only minimises it; closing the main window asks first about unsaved changes of
// the drawing. Its 表示 menu brings the main window back in front, the main window's context
// menu the drawing window. Not shown yet.
DrawingWindow& CreateDrawingWindow(ToolWindows& windows);

// Gives the drawing window the place it had when the tool last ended or, the first time, the
// main window's screen (maximised), as a CAD's window fills the screen under its tools. Not
// shown yet.
void PlaceDrawingWindow(ToolWindows& windows);
#endif

// Opens a drawing given on the command line in the tool's drawing session. Until a drawing
// window picks on screen, a pick takes every entity of the drawing. A drawing that cannot be
// read is reported in a message box over the main window (the file and the reason), in the log
// and on standard error, and false returned; the session then keeps the drawing it had.
// Without the DXF backend every drawing is refused so.
bool OpenDrawing(ToolWindows& windows, const QString& path);

} // namespace gui
