// SPDX-License-Identifier: Apache-2.0

// verinox: the desktop tool.

#ifdef _WIN32
#include "cadlink/com/comautomation.h"
#endif
#if VERINOX_WITH_DXF
#include "gui/drawingwindow.h"
#endif
#include "gui/fonts.h"
#include "gui/mainwindow.h"
#include "gui/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

void describe(QCoreApplication& application, QCommandLineParser& parser) {
    QCoreApplication::setApplicationName(QStringLiteral("verinox"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VERINOX_VERSION));
    parser.setApplicationDescription(
        QStringLiteral("Edits the texts of tables drawn in a CAD drawing."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("drawing"),
                                 QStringLiteral("A DXF drawing to open (optional)."),
                                 QStringLiteral("[DRAWING.dxf]"));
    parser.process(application);
}

// --help and --version print and end before any window system is needed.
bool asksForHelpOrVersion(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication application(argc, argv);
        QCommandLineParser parser;
        describe(application, parser); // prints and exits
        return 0;
    }

#if defined(__GLIBC__)
    // Opening a drawing allocates and frees blocks of megabytes on several threads (its index,
    // its picture). glibc raises its mmap threshold whenever such a block is freed, after which
    // blocks of that size come from the threads' heaps and stay with the process once freed:
    // a fixed threshold keeps giving them back (a quarter less memory after opening a 50 MB
    // drawing).
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
#ifdef _WIN32
    // "取得" and "更新" call the running CAD from this thread: it enters a single-threaded
    // apartment before any COM call (Qt's own OleInitialize then joins it) and leaves it last,
    // after the windows and the application have let go of every COM object.
    cadlink::com::ComApartment apartment;
    // The process declares itself not DPI-aware: its windows are laid out in pixels at 96 dots
    // per inch and the system scales them on a scaled display. Qt's Windows platform would
    // otherwise declare per-monitor awareness and scale them itself. Where the system keeps
    // every process aware and scales none (Wine), Qt does not scale either: the windows keep
    // their designed sizes in pixels, as an unaware program's there.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "windows:dpiawareness=0");
    }
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) {
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    }
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
#endif
    QApplication application(argc, argv);
    QCommandLineParser parser;
    describe(application, parser);
    const QStringList drawings = parser.positionalArguments();
    if (drawings.size() > 1) {
        parser.showHelp(2);
    }

    gui::InstallTranslations(application);
    gui::InstallFontSubstitutions();
    gui::ToolWindows windows = gui::CreateToolWindows();
    // The program runs until the main window closes; the other windows go with it. Not
    // through quit(), which first asks every window to close: the drawing window only
    // minimises when asked, and so would keep the program running.
    application.setQuitOnLastWindowClosed(false);
    QObject::connect(
        windows.main.get(), &gui::MainWindow::closed, &application,
        [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    windows.main->show();
#if VERINOX_WITH_DXF
    gui::DrawingWindow& drawing = gui::CreateDrawingWindow(windows);
    gui::PlaceDrawingWindow(windows);
    drawing.show();
    // The main window stays in front of the drawing window, as a tool over its CAD; the pick
    // of "取得" minimises it and brings it back in front.
    windows.main->raise();
    windows.main->activateWindow();
#endif
    if (!drawings.isEmpty()) {
        // Once the windows are up, so that a drawing that cannot be opened is shown over them.
        const QString path = drawings.front();
        QTimer::singleShot(0, windows.main.get(),
                           [&windows, path] { gui::OpenDrawing(windows, path); });
    }
    return QApplication::exec();
}
