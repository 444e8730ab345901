// SPDX-License-Identifier: Apache-2.0

// The drawing window: the on-screen pick by simulated mouse and keys, the cancel command of
// the window link, opening and saving files, and a screenshot of the example drawing.

#include "gui/drawingview.h"
#include "gui/drawingwindow.h"
#include "gui/startup.h"
#include "gui/textwidths.h"
// moc cannot read the standard headers these bring in, and needs nothing of them.
#ifndef Q_MOC_RUN
#include "cadlink/dxf/sessionwindows.h"
#include "cadlink/windowlink.h"
#include "drawing/typefilter.h"
#endif
#include "grid/stringgrid.h"
#include "guitest.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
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

// One of each kind the view draws, ids in file order:
//   0 TEXT "middle" aligned middle (72 4) at (50,50), height 5
//   1 TEXT "right" aligned right (72 2) at (100,30), rotated 90 degrees
//   2 TEXT "fit" fitted from (0,0) to (40,0), height 4
//   3 MTEXT of two lines, attached top left at (0,100)
//   4 ARC centre (120,50) radius 10 from 0 to 180 degrees, on layer RED
//   5 LWPOLYLINE (0,-20)-(20,-20) with bulge 1 (a half circle below the chord)... clockwise
//   6 INSERT of block BOX (a 10 x 10 square) at (150,0), two columns 20 apart
//   7 POLYLINE of VERTEX records (150,40)-(170,40)-(170,60)
//   8 a LINE in paper space and 9 an invisible LINE: not drawn
const std::string kShapes =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1027\n0\nENDSEC\n"
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nRED\n70\n0\n62\n1\n"
    "0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nBOX\n10\n0\n20\n0\n"
    "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n"
    "10\n0\n20\n10\n0\nENDBLK\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nTEXT\n10\n0\n20\n0\n11\n50\n21\n50\n40\n5\n1\nmiddle\n72\n4\n"
    "0\nTEXT\n10\n0\n20\n0\n11\n100\n21\n30\n40\n5\n50\n90\n1\nright\n72\n2\n"
    "0\nTEXT\n10\n0\n20\n0\n11\n40\n21\n0\n40\n4\n1\nfit\n72\n5\n"
    "0\nMTEXT\n10\n0\n20\n100\n40\n4\n71\n1\n1\n{\\C1;部品}\\P二行目\n"
    "0\nARC\n8\nRED\n10\n120\n20\n50\n40\n10\n50\n0\n51\n180\n"
    "0\nLWPOLYLINE\n62\n3\n90\n2\n10\n0\n20\n-20\n42\n1\n10\n20\n20\n-20\n"
    "0\nINSERT\n2\nBOX\n10\n150\n20\n0\n70\n2\n44\n20\n"
    "0\nPOLYLINE\n66\n1\n70\n0\n0\nVERTEX\n10\n150\n20\n40\n0\nVERTEX\n10\n170\n20\n40\n"
    "0\nVERTEX\n10\n170\n20\n60\n0\nSEQEND\n"
    "0\nLINE\n67\n1\n10\n0\n20\n0\n11\n500\n21\n500\n"
    "0\nLINE\n60\n1\n10\n0\n20\n0\n11\n500\n21\n500\n"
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
    // The part of the drawing the view shows.
    QRectF shownArea() {
        return {view().toDrawing(QPointF(0, view().height())),
                view().toDrawing(QPointF(view().width(), 0))};
    }

    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              QWidget* target = nullptr) {
        QWidget* v = target != nullptr ? target : &view();
        sendMouse(v, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        sendMouse(v, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, modifiers);
        sendMouse(v, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
        sendMouse(v, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    void click(QPointF where, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        drag(where, where, modifiers);
    }

    // Runs user in the pick's event loop once a pick is under way in window.
    void whenPicking(const std::function<void()>& user, gui::DrawingWindow* window = nullptr) {
        if (window == nullptr) {
            window = m_window.get();
        }
        auto* poll = new QTimer(window);
        QObject::connect(poll, &QTimer::timeout, window, [window, poll, user] {
            if (window->Picking()) {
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
        return m_window->PickEntities(m_session.Document(), types, {});
    }

    void openFixture() {
        const QString path = m_dir.filePath(QStringLiteral("pick.dxf"));
        writeFile(path, kDrawing);
        QVERIFY(m_window->OpenFile(path));
        // A fixed view once the drawing is shown (until then it gives way to the extents): 10
        // pixels a drawing unit around (50, 20).
        view().waitForBuild();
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

    // The wheel zooms about the pointer, the middle button pans, a double middle click shows
    // everything; the pointer's drawing coordinates go to the status line.
    void wheelMiddleButtonAndExtents() {
        QWidget* v = &view();
        const QPointF pointer = at(20, 10);
        QWheelEvent wheel(pointer, v->mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v, &wheel);
        QCOMPARE(view().pixelsPerUnit(), 12.5);
        QVERIFY((view().toDrawing(pointer) - QPointF(20, 10)).manhattanLength() < 1e-9);

        const QPointF from = at(50, 20);
        sendMouse(v, QEvent::MouseButtonPress, from, Qt::MiddleButton, Qt::MiddleButton);
        sendMouse(v, QEvent::MouseMove, from + QPointF(25, -50), Qt::NoButton, Qt::MiddleButton);
        sendMouse(v, QEvent::MouseButtonRelease, from + QPointF(25, -50), Qt::MiddleButton,
                  Qt::NoButton);
        // The point that was under the pointer went along with it.
        QVERIFY((view().toDrawing(from + QPointF(25, -50)) - QPointF(50, 20)).manhattanLength() <
                1e-9);
        auto* status = m_window->findChild<QLabel*>();
        QVERIFY(status != nullptr);
        QCOMPARE(status->text(), QStringLiteral("X = 50.000  Y = 20.000"));

        QMouseEvent twice(QEvent::MouseButtonDblClick, from, v->mapToGlobal(from), Qt::MiddleButton,
                          Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(v, &twice);
        // The extents are known once the drawing is built; the zoom waits for them.
        const QRectF extents = view().extents();
        const QRectF shown = shownArea();
        QVERIFY(shown.contains(extents));
        QVERIFY(shown.width() < extents.width() * 1.2 || shown.height() < extents.height() * 1.2);

        // Showing everything goes on when the window changes size.
        const int before = v->width();
        m_window->resize(800, 400);
        QTRY_VERIFY(v->width() < before);
        const QRectF smaller = shownArea();
        QVERIFY(smaller.contains(view().extents()));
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

    // A multi-line text is picked as the window draws it, in every way a text is.
    void multiLineTextsArePickedAsTexts() {
        const QString path = m_dir.filePath(QStringLiteral("mtext.dxf"));
        writeFile(path, "0\nSECTION\n2\nENTITIES\n"
                        "0\nLINE\n5\n10\n10\n0\n20\n0\n11\n10\n21\n0\n"
                        "0\nMTEXT\n5\n11\n10\n85\n20\n20\n40\n2\n71\n7\n1\nM1\n"
                        "0\nENDSEC\n0\nEOF\n");
        QVERIFY(m_window->OpenFile(path));
        view().waitForBuild();
        view().setView(QPointF(50, 20), 10.0);
        const std::string withMText = "TEXT,*LINE,MTEXT";
        const Ids window = pick(withMText, [&] {
            drag(at(84, 25), at(90, 19));
            guitest::TypeKey(&view(), Qt::Key_Return);
        });
        QCOMPARE(window, (Ids{1}));
        const Ids crossing = pick(withMText, [&] {
            drag(at(86, 19), at(84, 21));
            guitest::TypeKey(&view(), Qt::Key_Return);
        });
        QCOMPARE(crossing, (Ids{1}));
        const Ids removed = pick(withMText, [&] {
            click(at(85.5, 21));
            click(at(85.5, 21), Qt::ShiftModifier);
            guitest::TypeKey(&view(), Qt::Key_Return);
        });
        QVERIFY(removed.empty());
        const Ids clicked = pick(withMText, [&] {
            click(at(85.5, 21));
            guitest::TypeKey(&view(), Qt::Key_Return);
        });
        QCOMPARE(clicked, (Ids{1}));
    }

    void escapeCancelsToAnEmptyPick() {
        const Ids picked = pick("*", [&] {
            drag(at(0, 50), at(100, -10));
            guitest::TypeKey(&view(), Qt::Key_Escape);
        });
        QVERIFY(picked.empty());
    }

    // The drawing's spaces are tabs, as a CAD shows them: モデル, then the layouts in their
    // order. The tab chosen is drawn and is where the pick is made; a pick asked for in
    // another space shows that one.
    void layoutsAreTabsAndThePickIsMadeInTheSpaceShown() {
        const QString path = m_dir.filePath(QStringLiteral("layouts.dxf"));
        writeFile(
            path,
            "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1027\n0\nENDSEC\n"
            "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n"
            "0\nBLOCK_RECORD\n5\n1F\n2\n*Model_Space\n0\nBLOCK_RECORD\n5\n1E\n2\n*Paper_Space\n"
            "0\nBLOCK_RECORD\n5\n20\n2\n*Paper_Space0\n0\nENDTAB\n0\nENDSEC\n"
            "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n5\n23\n330\n20\n2\n*Paper_Space0\n"
            "0\nLINE\n5\n24\n10\n0\n20\n0\n11\n30\n21\n0\n"
            "0\nLINE\n5\n25\n10\n0\n20\n5\n11\n30\n21\n5\n0\nENDBLK\n5\n26\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n40\n10\n0\n20\n0\n11\n9\n21\n9\n"
            "0\nLINE\n5\n41\n67\n1\n10\n0\n20\n0\n11\n9\n21\n0\n0\nENDSEC\n"
            "0\nSECTION\n2\nOBJECTS\n"
            "0\nLAYOUT\n5\n51\n100\nAcDbLayout\n1\nシート2\n71\n2\n330\n20\n"
            "0\nLAYOUT\n5\n52\n100\nAcDbLayout\n1\nシート1\n71\n1\n330\n1E\n"
            "0\nENDSEC\n0\nEOF\n");
        QVERIFY(m_window->OpenFile(path));
        QTabBar& tabs = m_window->SpaceTabs();
        QCOMPARE(tabs.count(), 3);
        QCOMPARE(tabs.tabText(0), QStringLiteral("モデル"));
        QCOMPARE(tabs.tabText(1), QStringLiteral("シート1"));
        QCOMPARE(tabs.tabText(2), QStringLiteral("シート2"));
        QCOMPARE(tabs.currentIndex(), 0);
        view().waitForBuild();
        QCOMPARE(view().itemCount(), std::size_t{1});

        tabs.setCurrentIndex(2); // the layout kept as a block
        QVERIFY(m_session.Space() == view().space());
        view().waitForBuild();
        QCOMPARE(view().itemCount(), std::size_t{2});
        const Ids both = pick("*LINE", [&] { guitest::TypeKey(&view(), Qt::Key_Escape); });
        QVERIFY(both.empty());
        const drawing::Document::Space paper{drawing::Document::Space::Kind::Paper, 0};
        const drawing::TypeFilter lines("*LINE");
        QTimer::singleShot(0, m_window.get(), [&] {
            QVERIFY(!tabs.isEnabled()); // the pick stays in its space
            view().waitForBuild();
            view().zoomExtents();
            drag(at(-1, -1), at(10, 10));
            guitest::TypeKey(&view(), Qt::Key_Return);
        });
        const Ids onPaper = m_window->PickEntities(m_session.Document(), lines, paper);
        QCOMPARE(tabs.currentIndex(), 1);
        QCOMPARE(onPaper, (Ids{1}));
        QVERIFY(tabs.isEnabled());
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

    // A drawing whose writer gave two records one handle opens repaired, and the user is told
    // what saving will write.
    void aRepairedDrawingIsToldOf() {
        const QString path = m_dir.filePath(QStringLiteral("repaired.dxf"));
        writeFile(path, "0\nSECTION\n2\nENTITIES\n"
                        "0\nLINE\n5\n1A\n10\n0\n20\n0\n11\n10\n21\n0\n"
                        "0\nLINE\n5\n1A\n10\n0\n20\n5\n11\n10\n21\n5\n"
                        "0\nENDSEC\n0\nEOF\n");
        QVERIFY(m_window->OpenFile(path));
        QCOMPARE(m_boxes.size(), std::size_t{1});
        QVERIFY(m_boxes[0].contains(QStringLiteral("修復")));
        QVERIFY(m_boxes[0].contains(QStringLiteral("17 行目の LINE: ハンドル 1A → 1B")));
        QVERIFY(!m_window->isWindowModified());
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

    void closingAsksThenClosesTheDrawing() {
        m_session.Document().setTextValue(2, u"edited");
        QTRY_VERIFY(m_window->isWindowModified());
        QVERIFY(!m_window->close()); // the hook answers Cancel
        QCOMPARE(m_boxes.size(), std::size_t{1});
        QVERIFY(m_session.HasDrawing());
        m_window->MessageBoxHook = [](QMessageBox&) { return QMessageBox::Discard; };
        QVERIFY(m_window->close());
        QVERIFY(!m_session.HasDrawing());
        QVERIFY(!m_session.IsCadRunning());
    }

    // Beside the main window closing only minimises; the first time in a run it says so.
    void closingBesideTheMainWindowOnlyMinimises() {
        m_window->SetCloseMinimizes(true);
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isMinimized());
        QVERIFY(m_session.HasDrawing());
        QCOMPARE(m_boxes.size(), std::size_t{1});
        QVERIFY(m_boxes[0].contains(QStringLiteral("最小化")));
        m_window->showNormal();
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isMinimized());
        QCOMPARE(m_boxes.size(), std::size_t{1});
    }

    void closingTheGuardedMainWindowAsksFirst() {
        QWidget main;
        main.show();
        m_window->GuardClosingOf(main);
        QVERIFY(main.close()); // nothing unsaved: no question
        QVERIFY(m_boxes.empty());
        main.show();
        m_session.Document().setTextValue(2, u"edited");
        QVERIFY(!main.close()); // the hook answers Cancel
        QCOMPARE(m_boxes.size(), std::size_t{1});
        QVERIFY(main.isVisible());
    }

    // The picture is built off the GUI thread: opening returns at once, the event loop goes
    // on, and the view shows the drawing (zoomed to it, whatever was zoomed on the empty view
    // meanwhile) once built. A drawing closed or replaced while it is being built is not
    // drawn.
    void buildsWhileTheWindowGoesOn() {
        const QString path = m_dir.filePath(QStringLiteral("pick.dxf"));
        QVERIFY(m_window->OpenFile(path));
        QVERIFY(view().isBuilding());
        view().zoomAbout(QPointF(10, 10), 8.0); // a wheel turn on nothing yet
        QSignalSpy built(&view(), &gui::DrawingView::built);
        QVERIFY(built.wait(5000));
        QVERIFY(!view().isBuilding());
        QCOMPARE(view().itemCount(), std::size_t{6});
        const QRectF fitted = shownArea();
        QVERIFY(fitted.contains(view().extents()));

        QVERIFY(m_window->OpenFile(path));
        QVERIFY(view().isBuilding());
        m_session.Close(); // the document goes while its picture is being built
        QVERIFY(!view().isBuilding());
        QTRY_COMPARE(view().document(), nullptr);
        QCOMPARE(view().itemCount(), std::size_t{0});
        const QString other = m_dir.filePath(QStringLiteral("shapes.dxf"));
        writeFile(other, kShapes);
        QVERIFY(m_window->OpenFile(other));
        QVERIFY(m_window->OpenFile(path)); // in place of the one being built
        QVERIFY(built.wait(5000));
        QCOMPARE(view().itemCount(), std::size_t{6});
        // Zoomed to the drawing, as a drawing just opened is.
        const QRectF shown = shownArea();
        QVERIFY(shown.contains(view().extents()));
    }

    // The entities the picture cannot draw are told of when a drawing is shown, not again each
    // time it is drawn anew.
    void unreadableEntitiesAreToldOfOnce() {
        std::string bytes = kDrawing;
        bytes.insert(bytes.find("0\nENDSEC\n0\nEOF"), "0\nCIRCLE\n62\n1.5\n10\n0\n20\n0\n40\n1\n");
        const QString path = m_dir.filePath(QStringLiteral("unreadable.dxf"));
        writeFile(path, bytes);
        QVERIFY(m_window->OpenFile(path));
        view().waitForBuild();
        QCOMPARE(m_window->statusBar()->currentMessage(),
                 QStringLiteral("読めない図形 1 個を表示していません"));
        m_window->statusBar()->clearMessage();
        view().rebuild();
        view().waitForBuild();
        QCOMPARE(m_window->statusBar()->currentMessage(), QString());
    }

    // Texts are measured by their characters' widths where a script gives each character one
    // glyph: the sum is what the font measures for the whole text, in every such script and
    // beside those measured whole.
    void textWidthsAreTheWholeTextsWidths() {
        const QFont font = gui::DrawingTextFont();
        const QFontMetricsF metrics(font);
        gui::TextWidths widths(font);
        const std::u16string texts[] = {
            u"R12C3",
            u"note 12345",
            u"Ø 25 ±0.1° ¼",
            u"表示 テーブル ｱｲｳｴｵ",
            u"ＡＢＣ１２３（株）",
            u"漢字かなカナ、。",
            u"AV Ta fi ffl",
            u"e\u0301 combining",
            u"soft\u00ADhyphen \u302E\u302F marks",
            u"שלום",
            u"مرحبا",
            u"",
        };
        for (const std::u16string& text : texts) {
            const double whole = metrics.horizontalAdvance(QString::fromStdU16String(text));
            QVERIFY2(std::abs(widths.width(text) - whole) <= 1e-9 * (1 + whole),
                     qPrintable(QString::fromStdU16String(text)));
        }
    }

    void regenerateRedrawsAtOnce() {
        const auto doc = m_session.GetActiveApp()->CurrentDrawing();
        m_session.Document().erase(1);
        doc->Regenerate(0);
        QCOMPARE(view().itemCount(), std::size_t{5});
        QVERIFY(!view().entityAt(at(40, 30), {}).has_value());
    }

    // The session tells the window of edits made elsewhere; it redraws once they stop, and
    // shows the session's drawing when one is opened or closed elsewhere.
    void editsElsewhereAreDrawnOnceTheyStop() {
        // The drawing is being built again: the edit waits for that picture.
        view().rebuild();
        QVERIFY(view().isBuilding());
        m_session.Document().erase(1);
        QVERIFY(!view().isBuilding());
        QCOMPARE(view().itemCount(), std::size_t{6}); // not while the caller goes on
        QVERIFY(m_window->isWindowModified());
        QTRY_COMPARE(view().itemCount(), std::size_t{5});
        m_session.Close();
        QTRY_COMPARE(view().document(), nullptr);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("(図面なし)[*] - Verinox 図面"));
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

    // Where the view draws what: alignment points, arcs, block copies, the paper space left
    // out. The screenshot beside the example's shows the rest.
    void shapesLandWhereTheCadPutsThem() {
        const QString path = m_dir.filePath(QStringLiteral("shapes.dxf"));
        writeFile(path, kShapes);
        QVERIFY(m_window->OpenFile(path));
        QCOMPARE(view().itemCount(), std::size_t{8});
        QCOMPARE(view().skippedCount(), std::size_t{0});
        view().setView(QPointF(85, 40), 5.0);
        const auto hit = [&](double x, double y) { return view().entityAt(at(x, y), {}, 2.0); };
        using Hit = std::optional<drawing::EntityId>;
        QCOMPARE(hit(50, 50), Hit(0));  // a middle text's centre is its alignment point
        QCOMPARE(hit(98, 28), Hit(1));  // rotated up from its right end
        QCOMPARE(hit(38, 1), Hit(2));   // fitted between its two points
        QCOMPARE(hit(1, 98), Hit(3));   // hangs from its top left corner
        QCOMPARE(hit(120, 60), Hit(4)); // the arc's top
        QCOMPARE(hit(120, 40), Hit());  // the arc ends at 180 degrees
        QCOMPARE(hit(10, -30), Hit(5)); // the bulge's half circle, below the chord
        QCOMPARE(hit(175, 5), Hit());   // between the block's two copies
        QCOMPARE(hit(180, 5), Hit(6));  // the second copy's left edge
        QCOMPARE(hit(170, 50), Hit(7));
        QVERIFY(view().extents().right() < 200); // the paper space line is not drawn

        const QString file = guitest::ScreenshotPath(QStringLiteral("drawing-shapes.png"));
        QVERIFY(!file.isEmpty());
        QVERIFY(m_window->grab().save(file, "PNG"));
    }

    // The tool as started: its drawing window shows the drawing opened on the command line and
    // answers the pick of "取得".
    void theToolsDrawingWindowAnswersThePick() {
        const QString copy = m_dir.filePath(QStringLiteral("tool.dxf"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(exampleDrawing(), copy));
        gui::ToolWindows tool = gui::CreateToolWindows(m_dir.filePath(QStringLiteral("t.ini")));
        gui::DrawingWindow& drawingWindow = gui::CreateDrawingWindow(tool);
        tool.main->show();
        drawingWindow.show();
        QVERIFY(gui::OpenDrawing(tool, copy));
        QCOMPARE(drawingWindow.View().document(), &gui::Session(tool).Document());
        QVERIFY(drawingWindow.windowTitle().startsWith(QStringLiteral("tool.dxf")));

        whenPicking(
            [&] {
                gui::DrawingView& v = drawingWindow.View();
                const QRectF table = v.extents();
                // A crossing over the table's top rows only.
                drag(v.toWidget(QPointF(table.right(), table.bottom())),
                     v.toWidget(QPointF(table.left(), table.bottom() - 20)), Qt::NoModifier, &v);
                guitest::TypeKey(&v, Qt::Key_Return);
            },
            &drawingWindow);
        QTest::mouseClick(tool.main->findChild<QPushButton*>(QStringLiteral("Button1")),
                          Qt::LeftButton);
        // Only the rows the crossing touched: the header and the first data row.
        QCOMPARE(tool.main->Form().StringGrid1.RowCount(), 3);
        QCOMPARE(tool.main->Form().StringGrid1.Cells(1, 1), u"品番");
    }

    // The tool's drawing window takes the screen at the first start, as a CAD's window does,
    // and afterwards the place it had when the tool ended. Each window has a command that
    // brings the other back in front: 表示 → メインウィンドウ and the main window's context
    // menu.
    void theToolsDrawingWindowTakesTheScreenAndEachWindowBringsTheOtherBack() {
        QSettings(QStringLiteral("Verinox"), QStringLiteral("verinox"))
            .remove(QStringLiteral("drawingWindow/geometry"));
        const QString ini = m_dir.filePath(QStringLiteral("t.ini"));
        const QRect kept(120, 140, 500, 400);
        {
            gui::ToolWindows tool = gui::CreateToolWindows(ini);
            gui::DrawingWindow& drawing = gui::CreateDrawingWindow(tool);
            tool.main->show();
            gui::PlaceDrawingWindow(tool);
            drawing.show();
            QVERIFY(QTest::qWaitForWindowExposed(&drawing));
            QVERIFY(drawing.isMaximized());
            const QRect screen = tool.main->screen()->availableGeometry();
            const QRect normal = drawing.normalGeometry();
            QVERIFY2(screen.contains(normal) && normal.width() * normal.height() >=
                                                    screen.width() * screen.height() * 3 / 4,
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(normal.x())
                                    .arg(normal.y())
                                    .arg(normal.width())
                                    .arg(normal.height())));

            QAction* showMain = nullptr;
            for (QAction* action : drawing.menuBar()->actions()) {
                for (QAction* item :
                     action->menu() ? action->menu()->actions() : QList<QAction*>()) {
                    if (item->text() == QStringLiteral("メインウィンドウ(&M)")) {
                        showMain = item;
                    }
                }
            }
            QVERIFY(showMain != nullptr && showMain->isVisible());
            tool.main->showMinimized();
            showMain->trigger();
            QVERIFY(!tool.main->isMinimized());

            auto* showDrawing = tool.main->findChild<QAction*>(QStringLiteral("ShowDrawingWindow"));
            QVERIFY(showDrawing != nullptr);
            QVERIFY(tool.main->actions().contains(showDrawing));
            QCOMPARE(tool.main->contextMenuPolicy(), Qt::ActionsContextMenu);
            drawing.showMinimized();
            showDrawing->trigger();
            QVERIFY(!drawing.isMinimized());
            QVERIFY(drawing.isMaximized()); // back as it was

            drawing.showNormal();
            drawing.setGeometry(kept);
        }
        gui::ToolWindows tool = gui::CreateToolWindows(ini);
        gui::DrawingWindow& drawing = gui::CreateDrawingWindow(tool);
        gui::PlaceDrawingWindow(tool);
        QVERIFY(!drawing.isMaximized());
        QCOMPARE(drawing.geometry(), kept);
    }

    // The example drawing as the user sees it, with a crossing pick under way.
    void screenshotOfTheExampleDrawing() {
        QVERIFY(m_window->OpenFile(exampleDrawing()));
        QCOMPARE(view().skippedCount(), std::size_t{0});
        view().zoomExtents();
        const QString file = guitest::ScreenshotPath(QStringLiteral("drawing-window.png"));
        QVERIFY(!file.isEmpty());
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
