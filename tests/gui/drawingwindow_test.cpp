// The drawing window: the on-screen pick by simulated mouse and keys, the cancel command of
// the window link, opening and saving files, and a screenshot of the example drawing.

#include "gui/drawingview.h"
#include "gui/drawingwindow.h"
// moc cannot read the standard headers these bring in, and needs nothing of them.
#ifndef Q_MOC_RUN
#include "cadlink/dxf/sessionwindows.h"
#include "cadlink/windowlink.h"
#include "drawing/typefilter.h"
#endif
#include "grid/stringgrid.h"
#include "guitest.h"

#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

using Ids = std::vector<drawing::EntityId>;

// Six entities, ids in file order:
//   0 LINE (10,10)-(20,10)            3 CIRCLE at (40,15) radius 3
//   1 LINE (15,30)-(60,30)            4 LWPOLYLINE, closed square (70,0)-(80,10)
//   2 TEXT "T1" at (12,20), height 2  5 TEXT "far" at (90,40)
const std::string kDrawing =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1027\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n5\n10\n8\n0\n10\n10\n20\n10\n11\n20\n21\n10\n"
    "0\nLINE\n5\n11\n8\n0\n10\n15\n20\n30\n11\n60\n21\n30\n"
    "0\nTEXT\n5\n12\n8\n0\n10\n12\n20\n20\n40\n2\n1\nT1\n"
    "0\nCIRCLE\n5\n13\n8\n0\n10\n40\n20\n15\n40\n3\n"
    "0\nLWPOLYLINE\n5\n14\n8\n0\n90\n4\n70\n1\n10\n70\n20\n0\n10\n80\n20\n0\n10\n80\n20\n10\n"
    "10\n70\n20\n10\n"
    "0\nTEXT\n5\n15\n8\n0\n10\n90\n20\n40\n40\n2\n1\nfar\n"
    "0\nENDSEC\n0\nEOF\n";

QString exampleDrawing() {
    return QDir(qEnvironmentVariable("VERINOX_SOURCE_DIR", QStringLiteral(".")))
        .filePath(QStringLiteral("examples/table.dxf"));
}

void writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class DrawingWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    cadlink::dxf::DrawingSession m_session;
    std::unique_ptr<gui::DrawingWindow> m_window;
    std::vector<QString> m_boxes;

    gui::DrawingView& view() { return m_window->View(); }
    QPointF at(double x, double y) { return view().toWidget(QPointF(x, y)); }

    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* v = &view();
        sendMouse(v, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        sendMouse(v, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, modifiers);
        sendMouse(v, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
        sendMouse(v, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    void click(QPointF where, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        drag(where, where, modifiers);
    }

    // Runs user in the pick's event loop once a pick is under way.
    void whenPicking(const std::function<void()>& user) {
        auto* poll = new QTimer(m_window.get());
        QObject::connect(poll, &QTimer::timeout, m_window.get(), [this, poll, user] {
            if (m_window->Picking()) {
                poll->deleteLater();
                poll->stop();
                user();
            }
        });
        poll->start(5);
    }

    // Runs a pick with filter while `user` acts in the nested event loop.
    Ids pick(const std::string& filter, const std::function<void()>& user) {
        const drawing::TypeFilter types(filter);
        QTimer::singleShot(0, m_window.get(), user);
        return m_window->PickEntities(m_session.Document(), types);
    }

    void openFixture() {
        const QString path = m_dir.filePath(QStringLiteral("pick.dxf"));
        writeFile(path, kDrawing);
        QVERIFY(m_window->OpenFile(path));
        // A fixed view: 10 pixels a drawing unit around (50, 20).
        view().setView(QPointF(50, 20), 10.0);
    }

private slots:
    void initTestCase() {
        // The last folder goes to a test location, not the user's settings.
        QStandardPaths::setTestModeEnabled(true);
    }

    void init() {
        m_window = std::make_unique<gui::DrawingWindow>(m_session);
        m_boxes.clear();
        m_window->MessageBoxHook = [this](QMessageBox& box) {
            m_boxes.push_back(box.text());
            return QMessageBox::Cancel;
        };
        m_window->resize(1200, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        openFixture();
    }

    void cleanup() {
        m_session.SetPickProvider(nullptr);
        m_window.reset();
        m_session.Close();
    }

    void windowAndCrossingDragsSelectAsInACad() {
        // Left to right: only what lies entirely inside; the long line sticks out.
        const Ids window = pick("TEXT,*LINE", [&] {
            drag(at(5, 35), at(30, 5));
            QVERIFY(!m_window->View().prompt().isEmpty());
            guitest::TypeKey(&view(), Qt::Key_Return);
        });
        QCOMPARE(window, (Ids{0, 2}));
        // Right to left over the same area: also what it touches.
        const Ids crossing = pick("TEXT,*LINE", [&] {
            drag(at(30, 5), at(5, 35));
            guitest::TypeKey(&view(), Qt::Key_Space);
        });
        QCOMPARE(crossing, (Ids{0, 1, 2}));
        QVERIFY(view().prompt().isEmpty());
    }

    void clicksPickAndShiftRemoves() {
        const Ids picked = pick("TEXT,*LINE", [&] {
            click(at(15, 10));                               // the short line
            click(at(75, 0));                                // the square's edge
            click(at(13, 21));                               // inside the text's box
            click(at(40, 40));                               // nothing there
            click(at(15, 10), Qt::ShiftModifier);            // the short line leaves again
            drag(at(65, -5), at(95, 45), Qt::ShiftModifier); // so does the square
            sendMouse(&view(), QEvent::MouseButtonPress, at(40, 40), Qt::RightButton,
                      Qt::RightButton);
        });
        QCOMPARE(picked, (Ids{2}));
    }

    void escapeCancelsToAnEmptyPick() {
        const Ids picked = pick("*", [&] {
            drag(at(0, 50), at(100, -10));
            guitest::TypeKey(&view(), Qt::Key_Escape);
        });
        QVERIFY(picked.empty());
    }

    void onlyEntitiesPassingTheFilterAreOffered() {
        // The crossing covers the circle and the click hits it, but circles are not offered.
        const Ids lines = pick("TEXT,*LINE", [&] {
            click(at(43, 15));
            drag(at(50, 5), at(35, 25));
            guitest::TypeKey(&view(), Qt::Key_Return);
        });
        QVERIFY(lines.empty());
        const Ids circles = pick("CIRCLE", [&] {
            click(at(43, 15));
            drag(at(100, -10), at(0, 50)); // everything, but only the circle passes
            guitest::TypeKey(&view(), Qt::Key_Return);
        });
        QCOMPARE(circles, (Ids{3}));
    }

    void theLinksCancelCommandEndsAPickInProgress() {
        cadlink::dxf::SessionWindows windows(m_session);
        windows.SetControl(m_window.get());
        cadlink::CadWindowLink link(windows);
        QCOMPARE(link.FindCadWindow(), cadlink::dxf::SessionWindows::kDrawingWindow);
        bool sent = false;
        const Ids picked = pick("*", [&] {
            drag(at(0, 50), at(100, -10));
            sent = link.SendCadCommand(u"\x0003");
        });
        QVERIFY(sent);
        QVERIFY(picked.empty());
        QVERIFY(!m_window->Picking());
        // Without a pick the command is harmless.
        QVERIFY(link.SendCadCommand(u"\x0003"));
    }

    void anOpenErrorLeavesTheDrawingAsItWas() {
        const drawing::Document* before = &m_session.Document();
        const QString title = m_window->windowTitle();
        const QString broken = m_dir.filePath(QStringLiteral("broken.dxf"));
        writeFile(broken, "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n");
        QVERIFY(!m_window->OpenFile(broken));
        QCOMPARE(m_boxes.size(), std::size_t{1});
        QVERIFY(m_boxes[0].contains(QStringLiteral("broken.dxf")));
        QVERIFY(m_boxes[0].contains(QStringLiteral("行目"))); // the line the reader stopped at
        QCOMPARE(&m_session.Document(), before);
        QCOMPARE(QString::fromStdString(m_session.Path().filename().string()),
                 QStringLiteral("pick.dxf"));
        QCOMPARE(m_window->windowTitle(), title);
        QCOMPARE(view().itemCount(), std::size_t{6});
    }

    void saveWritesTheEditsAndClearsTheMark() {
        QVERIFY(m_window->windowTitle().startsWith(QStringLiteral("pick.dxf")));
        QVERIFY(!m_window->isWindowModified());
        m_session.Document().setTextValue(2, u"T2");
        QTRY_VERIFY(m_window->isWindowModified());
        // Opening another drawing asks first; cancelling keeps the edited one.
        m_window->FileDialogHook = [&](bool, const QString&) { return exampleDrawing(); };
        QVERIFY(!m_window->Open());
        QVERIFY(!m_window->OpenFile(exampleDrawing()));
        QCOMPARE(m_boxes.size(), std::size_t{2});
        QCOMPARE(QString::fromStdString(m_session.Path().filename().string()),
                 QStringLiteral("pick.dxf"));

        QVERIFY(m_window->Save());
        QVERIFY(!m_window->isWindowModified());
        QFile saved(m_dir.filePath(QStringLiteral("pick.dxf")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("\n1\nT2\n"));
        QCOMPARE(m_window->LastFolder(), QFileInfo(m_dir.path()).absoluteFilePath());

        // A save that fails says where and why, and the drawing stays edited in memory.
        m_session.Document().setTextValue(2, u"T3");
        m_boxes.clear();
        QVERIFY(!m_window->SaveAs(m_dir.filePath(QStringLiteral("no/such/folder/x.dxf"))));
        QCOMPARE(m_boxes.size(), std::size_t{1});
        QVERIFY(m_boxes[0].contains(QStringLiteral("x.dxf")));
        QTRY_VERIFY(m_window->isWindowModified());
    }

    void regenerateRedrawsAtOnce() {
        const auto doc = m_session.GetActiveApp()->CurrentDrawing();
        m_session.Document().erase(1);
        doc->Regenerate(0);
        QCOMPARE(view().itemCount(), std::size_t{5});
        QVERIFY(!view().entityAt(at(40, 30), {}).has_value());
    }

    // "取得" with the pick made in the drawing window fills the grid, the main window being
    // minimised for the pick; "更新" and Save write a drawing that ezdxf reads with the edit.
    void acquireByPickingThenUpdateAndSave() {
        const QString copy = m_dir.filePath(QStringLiteral("table.dxf"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(exampleDrawing(), copy));
        QVERIFY(m_window->OpenFile(copy));
        cadlink::dxf::SessionWindows windows(m_session);
        windows.SetControl(m_window.get());
        gui::MainWindow main(m_dir.filePath(QStringLiteral("verinox.ini")));
        m_session.SetPickProvider(m_window.get());
        main.Form().AttachCad(m_session, windows);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        bool minimizedForThePick = false;
        whenPicking([&] {
            minimizedForThePick = main.isMinimized();
            const QRectF all = view().extents();
            // A window around the whole drawing, from its lower left to its upper right.
            drag(view().toWidget(all.topLeft()) + QPointF(-5, 5),
                 view().toWidget(all.bottomRight()) + QPointF(5, -5));
            guitest::TypeKey(&view(), Qt::Key_Return);
        });
        auto* acquire = main.findChild<QPushButton*>(QStringLiteral("Button1"));
        QVERIFY(acquire != nullptr);
        QTest::mouseClick(acquire, Qt::LeftButton);
        QVERIFY(minimizedForThePick);
        QVERIFY(!main.isMinimized());
        const grid::StringGrid& g = main.Form().StringGrid1;
        QCOMPARE(g.RowCount(), 7);
        QCOMPARE(g.ColCount(), 5);
        QCOMPARE(g.Cells(2, 2), u"ボルト M8×20");
        QCOMPARE(g.Cells(4, 6), u"1");

        main.Form().StringGrid1.SetCells(4, 6, u"13");
        QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
        QCOMPARE(main.Form().LastUpdate.edited, 1);
        QTRY_VERIFY(m_window->isWindowModified());
        QVERIFY(m_window->Save());
        QVERIFY(!m_window->isWindowModified());

        // Debian's python3, which has python3-ezdxf, unless told otherwise.
        QProcess python;
        python.setProcessChannelMode(QProcess::MergedChannels);
        python.start(
            qEnvironmentVariable("VERINOX_PYTHON", QStringLiteral("/usr/bin/python3")),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, ezdxf\n"
                            "doc = ezdxf.readfile(sys.argv[1])\n"
                            "texts = [t.dxf.text for t in doc.modelspace().query('TEXT')]\n"
                            "errors = doc.audit().has_errors\n"
                            "sys.exit(0 if '13' in texts and '1' not in texts and not "
                            "errors else 1)\n"),
             copy});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAll().constData());
    }

    // The example drawing as the user sees it, with a crossing pick under way.
    void screenshotOfTheExampleDrawing() {
        QVERIFY(m_window->OpenFile(exampleDrawing()));
        QCOMPARE(view().skippedCount(), std::size_t{0});
        view().zoomExtents();
        const QString folder =
            qEnvironmentVariable("VERINOX_SCREENSHOT_DIR", QDir::current().filePath("screenshots"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(QStringLiteral("drawing-window.png"));
        const QRectF table = view().extents();
        const Ids picked = pick("TEXT,*LINE", [&] {
            const QPointF a = view().toWidget(table.topLeft());
            const QPointF b = view().toWidget(QPointF(table.center().x(), table.bottom()));
            drag(a, b); // a window over the left half's texts and lines
            QWidget* v = &view();
            sendMouse(v, QEvent::MouseButtonPress, b, Qt::LeftButton, Qt::LeftButton);
            sendMouse(v, QEvent::MouseMove, (a + b) / 2 + QPointF(40, 0), Qt::NoButton,
                      Qt::LeftButton);
            QVERIFY(m_window->grab().save(file, "PNG"));
            sendMouse(v, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
            guitest::TypeKey(v, Qt::Key_Escape);
        });
        QVERIFY(picked.empty());
        qInfo("screenshot: %s", qPrintable(file));
    }
};

VERINOX_GUI_TEST_MAIN(DrawingWindowTest)
#include "drawingwindow_test.moc"
