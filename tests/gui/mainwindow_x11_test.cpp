// SPDX-License-Identifier: Apache-2.0

// The main window's clipboard on a real X server (Xvfb), where another client can hold the
// selection: a copy that does not land is told apart from one that does.

#include "app/copygrid.h"
#include "guitest.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The clipboard's text as another client (xclip) reads it. While the tool owns the clipboard
// it must answer the request: then its events are handled meanwhile.
QString clipboardSeenByOthers(bool handlingEvents = false) {
    QProcess reader;
    reader.start(QStringLiteral("xclip"),
                 {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    QElapsedTimer waited;
    waited.start();
    while (!reader.waitForFinished(20) && waited.elapsed() < 10000) {
        if (handlingEvents) {
            QCoreApplication::processEvents();
        }
    }
    return QString::fromUtf8(reader.readAllStandardOutput());
}

} // namespace

class MainWindowX11Test : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("needs an X server");
        }
    }

    // Another client takes the clipboard after the last event the tool has seen: the X server
    // keeps that client as the owner, so the tool's write does not land although Qt counts the
    // tool as the owner. The copy goes through its attempts and says it failed, the log keeps
    // its text. Once the tool has seen a later event, the same copy lands.
    void aCopyThatAnotherClientKeepsFromLandingFails() {
        gui::MainWindow w(m_dir.filePath(QStringLiteral("verinox.ini")));
        guitest::MessageBoxes boxes;
        boxes.Attach(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Form().StringGrid1.SetCells(1, 1, u"ours");
        app::CopyGrid(w.Form().StringGrid1, w.Form().StringGrid2);
        QCoreApplication::processEvents();

        // From here on the tool handles no event until its copy.
        QProcess holder;
        holder.start(QStringLiteral("xclip"),
                     {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                      QStringLiteral("clipboard"), QStringLiteral("-i")});
        QVERIFY(holder.waitForStarted());
        holder.write("theirs");
        QVERIFY(holder.waitForBytesWritten(10000));
        holder.closeWriteChannel();
        QElapsedTimer waited;
        waited.start();
        while (clipboardSeenByOthers() != QStringLiteral("theirs") && waited.elapsed() < 10000) {
            QThread::msleep(50);
        }
        QCOMPARE(clipboardSeenByOthers(), QStringLiteral("theirs"));

        w.Form().CopySelection(w.Form().StringGrid1);
        QCOMPARE(boxes.shown.size(), std::size_t{1});
        QCOMPARE(boxes.shown[0].text, QStringLiteral("クリップボードへのコピーに失敗しました．"));
        QVERIFY(!w.Memo1().toPlainText().contains(QStringLiteral("ours")));
        QCOMPARE(clipboardSeenByOthers(), QStringLiteral("theirs"));

        // A change of the window's title comes back as an event of the server's present time.
        w.setWindowTitle(QStringLiteral("later"));
        QTest::qWait(200);
        w.Form().CopySelection(w.Form().StringGrid1);
        QCOMPARE(boxes.shown.size(), std::size_t{1});
        QVERIFY(w.Memo1().toPlainText().contains(QStringLiteral("ours")));
        QCOMPARE(clipboardSeenByOthers(true), QStringLiteral("ours\r\n"));
        holder.kill();
        holder.waitForFinished(10000);
    }
};

VERINOX_GUI_TEST_MAIN(MainWindowX11Test)
#include "mainwindow_x11_test.moc"
