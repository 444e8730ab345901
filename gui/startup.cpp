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

#ifdef _WIN32
namespace {

// The running CAD as the desktop tool looks for it: a machine where the CAD was never installed
// (its ProgID unknown) has no CAD running, as one where it is not started.
class RunningCad final : public cadlink::com::ComCadServer {
public:
    bool IsCadRunning() override {
        try {
            return ComCadServer::IsCadRunning();
        } catch (const cadlink::CadError&) {
            return false;
        }
    }
};

} // namespace
#endif

struct CadAttachment {
#ifdef _WIN32
    // On Windows "取得" and "更新" talk to the running CAD, whose windows are the desktop's.
    RunningCad running;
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
#ifdef _WIN32
    windows.main->SetNoCadMessage(
        QStringLiteral("CAD が起動していません。CAD で図面を開いてから「取得」してください。"));
#else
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
    const QWidget& main = *windows.main;
    const QRect screen = main.screen()->availableGeometry();
    QRect frame = main.frameGeometry();
    // Before the window manager has framed the main window its frame is not known yet: take
    // a usual title bar and border.
    QMargins margins(4, 30, 4, 4);
    if (frame != main.geometry()) {
        margins = QMargins(
            main.geometry().left() - frame.left(), main.geometry().top() - frame.top(),
            frame.right() - main.geometry().right(), frame.bottom() - main.geometry().bottom());
    } else {
        frame = frame.marginsAdded(margins);
    }
    const QRect beside[] = {
        QRect(QPoint(screen.left(), screen.top()), QPoint(frame.left() - 1, screen.bottom())),
        QRect(QPoint(frame.right() + 1, screen.top()), QPoint(screen.right(), screen.bottom())),
        QRect(QPoint(screen.left(), screen.top()), QPoint(screen.right(), frame.top() - 1)),
        QRect(QPoint(screen.left(), frame.bottom() + 1), QPoint(screen.right(), screen.bottom())),
    };
    QRect best;
    for (const QRect& r : beside) {
        const QRect area = r.intersected(screen);
        if (area.isValid() && area.width() * area.height() > best.width() * best.height()) {
            best = area;
        }
    }
    const QRect client = best.marginsRemoved(margins);
    if (client.width() < 200 || client.height() < 150) {
        return; // no room beside it: the drawing window keeps its own place
    }
    drawing.setGeometry(client);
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
    return true;
}

#else

bool OpenDrawing(ToolWindows& windows, const QString& path) {
    reportUnopened(windows, path, QStringLiteral("この版は DXF の図面を読めません。"));
    return false;
}

#endif

} // namespace gui
