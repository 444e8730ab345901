// The CAD headers come before any Qt header (see CadAttachment).
// clang-format off
#include "cadlink/nowindows.h"
#if VERINOX_WITH_DXF
#include "cadlink/dxf/drawingsession.h"
#include "cadlink/dxf/sessionwindows.h"
#endif
#ifdef _WIN32
#include "cadlink/com/comautomation.h"
#include "cadlink/com/userwindows.h"
#endif
#include "gui/startup.h"
// clang-format on

#if VERINOX_WITH_DXF
#include "gui/drawingwindow.h"
#endif
#include "gui/mainwindow.h"
#include "gui/tinputlistform.h"
#include "gui/tntexttikanform.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <exception>
#include <filesystem>

namespace gui {

struct CadAttachment {
#ifdef _WIN32
    // On Windows "取得" and "更新" talk to the running CAD, whose windows are the desktop's.
    cadlink::com::ComCadServer running;
    cadlink::com::UserWindows desktop;
#endif
#if VERINOX_WITH_DXF
    cadlink::dxf::DrawingSession session;
    std::unique_ptr<cadlink::dxf::PickProvider> pick;
    // The drawing window, once the tool has one, and the window system that shows it to the
    // window link as the CAD's window.
    std::unique_ptr<cadlink::dxf::SessionWindows> sessionWindows;
    std::unique_ptr<DrawingWindow> drawingWindow;
#endif
    // A drawing session's CAD windows are the tool's own: no other program's window to find.
    cadlink::NoWindows noWindows;
};

namespace {

void log(ToolWindows& windows, const QString& line) {
    windows.main->Form().Log(line.toStdU16String());
    std::fprintf(stderr, "verinox: %s\n", line.toLocal8Bit().constData());
}

} // namespace

ToolWindows::ToolWindows() = default;
ToolWindows::~ToolWindows() = default;
ToolWindows::ToolWindows(ToolWindows&&) noexcept = default;
ToolWindows& ToolWindows::operator=(ToolWindows&&) noexcept = default;

ToolWindows CreateToolWindows(const QString& settingsPath) {
    ToolWindows windows;
    windows.cad = std::make_unique<CadAttachment>();
    windows.main = std::make_unique<MainWindow>(settingsPath);
    windows.replace = new TnTextTikanForm(windows.main.get());
    windows.candidates = new TInputListForm(windows.main.get());
    windows.main->SetDialogs(windows.replace, windows.candidates);
#ifdef _WIN32
    windows.main->Form().AttachCad(windows.cad->running, windows.cad->desktop);
#elif VERINOX_WITH_DXF
    AttachDrawingSession(windows, nullptr);
#endif
    return windows;
}

#if VERINOX_WITH_DXF

cadlink::dxf::DrawingSession& Session(ToolWindows& windows) {
    return windows.cad->session;
}

void AttachDrawingSession(ToolWindows& windows, std::unique_ptr<cadlink::dxf::PickProvider> pick) {
    CadAttachment& cad = *windows.cad;
    cad.session.SetPickProvider(pick.get());
    cad.pick = std::move(pick);
    windows.main->Form().AttachCad(cad.session, cad.noWindows);
}

DrawingWindow& CreateDrawingWindow(ToolWindows& windows) {
    CadAttachment& cad = *windows.cad;
    if (!cad.drawingWindow) {
        cad.sessionWindows = std::make_unique<cadlink::dxf::SessionWindows>(cad.session);
        cad.drawingWindow = std::make_unique<DrawingWindow>(cad.session);
        cad.sessionWindows->SetControl(cad.drawingWindow.get());
        cad.drawingWindow->SetCloseMinimizes(true);
        // The program ends with the main window, the drawing window going with it.
        cad.drawingWindow->setAttribute(Qt::WA_QuitOnClose, false);
        cad.drawingWindow->GuardClosingOf(*windows.main);
        cad.session.SetPickProvider(cad.drawingWindow.get());
        cad.pick.reset();
        windows.main->Form().AttachCad(cad.session, *cad.sessionWindows);
    }
    return *cad.drawingWindow;
}

bool OpenDrawing(ToolWindows& windows, const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        log(windows, QStringLiteral("図面が見つかりません: %1").arg(shown));
        return false;
    }
    try {
        windows.cad->session.Open(std::filesystem::path(path.toStdU16String()));
    } catch (const std::exception& e) {
        log(windows,
            QStringLiteral("図面 %1 を開けません: %2").arg(shown, QString::fromUtf8(e.what())));
        return false;
    }
    if (windows.cad->drawingWindow) {
        windows.cad->drawingWindow->ShowSessionDrawing();
    } else {
        AttachDrawingSession(windows, std::make_unique<cadlink::dxf::RectanglePick>());
    }
    return true;
}

#else

bool OpenDrawing(ToolWindows& windows, const QString& path) {
    log(windows, QStringLiteral("図面 %1 を開けません: この版は DXF の図面を読めません。")
                     .arg(QDir::toNativeSeparators(path)));
    return false;
}

#endif

} // namespace gui
