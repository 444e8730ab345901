// The drawing headers come before any Qt header (see CadAttachment).
// clang-format off
#include "cadlink/dxf/drawingsession.h"
#include "cadlink/nowindows.h"
#include "gui/startup.h"
// clang-format on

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
    cadlink::dxf::DrawingSession session;
    // The CAD's windows are the tool's own: there is no other program's window to find.
    cadlink::NoWindows windows;
    std::unique_ptr<cadlink::dxf::PickProvider> pick;
};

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
    AttachDrawingSession(windows, nullptr);
    return windows;
}

cadlink::dxf::DrawingSession& Session(ToolWindows& windows) {
    return windows.cad->session;
}

void AttachDrawingSession(ToolWindows& windows, std::unique_ptr<cadlink::dxf::PickProvider> pick) {
    CadAttachment& cad = *windows.cad;
    cad.session.SetPickProvider(pick.get());
    cad.pick = std::move(pick);
    windows.main->Form().AttachCad(cad.session, cad.windows);
}

bool OpenDrawing(ToolWindows& windows, const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    QString failure;
    if (!QFileInfo(path).isFile()) {
        failure = QStringLiteral("図面が見つかりません: %1").arg(shown);
    } else {
        try {
            windows.cad->session.Open(std::filesystem::path(path.toStdU16String()));
        } catch (const std::exception& e) {
            failure = QStringLiteral("図面 %1 を開けません: %2").arg(shown, QString::fromUtf8(e.what()));
        }
    }
    if (!failure.isEmpty()) {
        windows.main->Form().Log(failure.toStdU16String());
        std::fprintf(stderr, "verinox: %s\n", failure.toLocal8Bit().constData());
        return false;
    }
    AttachDrawingSession(windows, std::make_unique<cadlink::dxf::RectanglePick>());
    return true;
}

} // namespace gui
