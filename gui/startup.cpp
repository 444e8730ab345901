#include "gui/startup.h"

#include "gui/mainwindow.h"
#include "gui/tinputlistform.h"
#include "gui/tntexttikanform.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace gui {

ToolWindows CreateToolWindows(const QString& settingsPath) {
    ToolWindows windows;
    windows.main = std::make_unique<MainWindow>(settingsPath);
    windows.replace = new TnTextTikanForm(windows.main.get());
    windows.candidates = new TInputListForm(windows.main.get());
    windows.main->SetDialogs(windows.replace, windows.candidates);
    return windows;
}

void OpenDrawing(MainWindow& window, const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    QString line;
    if (!QFileInfo(path).isFile()) {
        line = QStringLiteral("図面が見つかりません: %1").arg(shown);
    } else {
        // No drawing backend is built into this version yet: say so instead of failing quietly.
        line = QStringLiteral("図面 %1 を開けません: この版には図面セッションがありません。")
                   .arg(shown);
    }
    window.Form().Log(line.toStdU16String());
    std::fprintf(stderr, "verinox: %s\n", line.toLocal8Bit().constData());
}

} // namespace gui
