// SPDX-License-Identifier: Apache-2.0

#include "gui/startup.h"

#include "cadlink/nowindows.h"
#if VERINOX_WITH_DXF
#include "cadlink/dxf/drawingsession.h"
#include "cadlink/dxf/sessionwindows.h"
#endif
#ifdef _WIN32
#include "cadlink/com/comautomation.h"
#include "cadlink/com/userwindows.h"
#endif

#if VERINOX_WITH_DXF
#include "gui/drawingwindow.h"
#endif
#include "gui/dxfreasons.h"
#include "gui/mainwindow.h"
#include "gui/tinputlistform.h"
#include "gui/tntexttikanform.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>
#include <cstdio>
#include <exception>
#include <filesystem>

namespace gui {

struct CadAttachment {
#ifdef _WIN32
    // On Windows "取得" and "更新" talk to the running CAD, whose windows are the desktop's. A
    // machine where the CAD is not registered at all is an error of the running check, which
    // the command reports; one where it is not started has no CAD running.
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

// A drawing that cannot be opened: in the log and on standard error in one line, in a message
// box with the file and the reason on lines of their own.
void reportUnopened(ToolWindows& windows, const QString& path, const QString& reason) {
    const QString shown = QDir::toNativeSeparators(path);
    log(windows, QStringLiteral("図面 %1 を開けません: %2").arg(shown, reason));
    windows.main->ShowWarning(QStringLiteral("図面を開けません。\n\n%1\n%2").arg(shown, reason));
}

} // namespace

void InstallTranslations(QCoreApplication& application) {
    // Qt's installed translations, else the copy built into the program (Windows).
    for (const QString& folder :
         {QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral(":/translations")}) {
        auto* translator = new QTranslator(&application);
        if (translator->load(QStringLiteral("qtbase_ja"), folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
        delete translator;
    }
}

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
#ifndef _WIN32
    // With no CAD running "取得" ends quietly. The drawing session's "no drawing open" is the
    // tool's own state, and the user is told how to leave it.
    windows.main->SetNoCadMessage(QStringLiteral(
        "図面が開かれていません。図面ウィンドウの「ファイル → 開く」で DXF 図面を開いてから"
        "「取得」してください。"));
#endif
#ifdef _WIN32
    windows.main->Form().AttachCad(windows.cad->running, windows.cad->desktop);
#elif VERINOX_WITH_DXF
    AttachDrawingSession(windows, nullptr);
#endif
    return windows;
}

CadBackend AttachedBackend(const ToolWindows& windows) {
    const cadlink::CadServer* server = windows.main->Form().AttachedServer();
#ifdef _WIN32
    if (server == &windows.cad->running &&
        windows.main->Form().AttachedWindows() == &windows.cad->desktop) {
        return CadBackend::RunningCad;
    }
#endif
#if VERINOX_WITH_DXF
    if (server == &windows.cad->session) {
        return CadBackend::DrawingSession;
    }
#endif
    (void)server;
    return CadBackend::None;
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
        // Each window brings the other back: the drawing window's 表示 menu the main window,
        // the main window's context menu (outside the grid, which has its own) the drawing
        // window.
        cad.drawingWindow->SetMainWindow(windows.main.get());
        auto* showDrawing =
            new QAction(QStringLiteral("図面ウィンドウを表示(&D)"), windows.main.get());
        showDrawing->setObjectName(QStringLiteral("ShowDrawingWindow"));
        DrawingWindow* drawingWindow = cad.drawingWindow.get();
        QObject::connect(showDrawing, &QAction::triggered, drawingWindow,
                         [drawingWindow] { drawingWindow->ShowInFront(); });
        windows.main->addAction(showDrawing);
        windows.main->setContextMenuPolicy(Qt::ActionsContextMenu);
        cad.session.SetPickProvider(cad.drawingWindow.get());
        cad.pick.reset();
        windows.main->Form().AttachCad(cad.session, *cad.sessionWindows);
    }
    return *cad.drawingWindow;
}

void PlaceDrawingWindow(ToolWindows& windows) {
    DrawingWindow& drawing = *windows.cad->drawingWindow;
    if (drawing.RestoreStoredGeometry()) {
        return;
    }
    // The first time the drawing window takes the screen, as a CAD's window does: maximised on
    // the main window's screen, and restored to the screen's free area less a usual frame.
    const QRect screen = windows.main->screen()->availableGeometry();
    drawing.setGeometry(screen.marginsRemoved(QMargins(4, 30, 4, 4)));
    drawing.setWindowState(drawing.windowState() | Qt::WindowMaximized);
}

bool OpenDrawing(ToolWindows& windows, const QString& path) {
    if (!QFileInfo(path).isFile()) {
        reportUnopened(windows, path,
                       QFileInfo::exists(path)
                           ? JapaneseOpenReason(QStringLiteral("not a regular file"))
                           : QStringLiteral("ファイルがありません"));
        return false;
    }
    try {
        windows.cad->session.Open(std::filesystem::path(path.toStdU16String()));
    } catch (const std::exception& e) {
        reportUnopened(windows, path, JapaneseOpenFailure(e));
        return false;
    }
    if (windows.cad->drawingWindow) {
        windows.cad->drawingWindow->ShowSessionDrawing();
    } else {
        AttachDrawingSession(windows, std::make_unique<cadlink::dxf::RectanglePick>());
    }
    if (windows.cad->drawingWindow) {
        windows.cad->drawingWindow->TellRepairs(path);
    }
    return true;
}

#else

bool OpenDrawing(ToolWindows& windows, const QString& path) {
    reportUnopened(windows, path, QStringLiteral("この版は DXF の図面を読めません。"));
    return false;
}

#endif

} // namespace gui
