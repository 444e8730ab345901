#pragma once

#include <QString>
#include <memory>

namespace gui {

class MainWindow;
class TnTextTikanForm;
class TInputListForm;

// The tool's three windows, created at start-up in this order and kept until the end: the main
// window (its creation reads the settings file), then the replace dialog and the candidate
// popup, both hidden and owned by the main window.
struct ToolWindows {
    std::unique_ptr<MainWindow> main;
    TnTextTikanForm* replace = nullptr;
    TInputListForm* candidates = nullptr;
};

// settingsPath as MainWindow takes it (empty for the default place).
[[nodiscard]] ToolWindows CreateToolWindows(const QString& settingsPath = {});

// Opens a drawing in the drawing session given on the command line. This is the one place
// where the drawing session attaches to the main window.
void OpenDrawing(MainWindow& window, const QString& path);

} // namespace gui
