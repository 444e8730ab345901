// verinox: the desktop tool.

#if VERINOX_WITH_DXF
#include "gui/drawingwindow.h"
#endif
#include "gui/fonts.h"
#include "gui/mainwindow.h"
#include "gui/startup.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("verinox"));
    QApplication::setApplicationVersion(QStringLiteral(VERINOX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Edits the texts of tables drawn in a CAD drawing."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("drawing"),
                                 QStringLiteral("A DXF drawing to open (optional)."),
                                 QStringLiteral("[DRAWING.dxf]"));
    parser.process(application);
    const QStringList drawings = parser.positionalArguments();
    if (drawings.size() > 1) {
        parser.showHelp(2);
    }

    gui::InstallFontSubstitutions();
    gui::ToolWindows windows = gui::CreateToolWindows();
    windows.main->show();
#if VERINOX_WITH_DXF
    gui::CreateDrawingWindow(windows).show();
#endif
    if (!drawings.isEmpty()) {
        gui::OpenDrawing(windows, drawings.front());
    }
    return QApplication::exec();
}
