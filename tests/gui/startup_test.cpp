// SPDX-License-Identifier: Apache-2.0

// Start-up: the three windows, a drawing opened from the command line, "取得" and "更新" on it
// through the buttons, and the screenshot of the main window with the example table.

#include "gui/dxfreasons.h"
#include "gui/gridview.h"
#include "gui/startup.h"
#include "gui/tinputlistform.h"
#include "gui/tntexttikanform.h"
#include "guitest.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QString exampleDrawing() {
    return QDir(qEnvironmentVariable("VERINOX_SOURCE_DIR", QStringLiteral(".")))
        .filePath(QStringLiteral("examples/table.dxf"));
}

void clickButton(gui::MainWindow& w, const char* name) {
    auto* button = w.findChild<QPushButton*>(QLatin1String(name));
    QVERIFY(button != nullptr);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

#ifdef _WIN32
// Registers or unregisters the fake CAD automation server's ProgID ("Gcad.Application") on
// this machine: the server is built beside the test.
bool fakeCadCommand(const char* command) {
    const QString server =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fakecadserver.exe"));
    return QProcess::execute(server, {QLatin1String(command)}) == 0;
}
#endif

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    [[nodiscard]] QString iniPath() const { return m_dir.filePath(QStringLiteral("verinox.ini")); }

    // A copy of the example drawing that the test may change.
    [[nodiscard]] QString drawingCopy() const {
        const QString copy = m_dir.filePath(QStringLiteral("table.dxf"));
        QFile::remove(copy);
        QFile::copy(exampleDrawing(), copy);
        return copy;
    }

private slots:
    void dialogsCreatedHiddenAfterTheMainWindow() {
        gui::ToolWindows tool = gui::CreateToolWindows(iniPath());
        QVERIFY(tool.replace != nullptr && tool.candidates != nullptr);
        QCOMPARE(tool.replace->parent(), tool.main.get());
        QCOMPARE(tool.candidates->parent(), tool.main.get());
        QVERIFY(!tool.replace->isVisible() && !tool.candidates->isVisible());
        QCOMPARE(tool.replace->windowTitle(), QStringLiteral("文字列置換"));
        QVERIFY(tool.replace->CheckBox1()->isChecked());
    }

    // Each platform's desktop tool plays the CAD with one backend from start-up on: on Windows
    // the running CAD through COM, even with the DXF backend in the build; elsewhere the
    // drawing session, also once the drawing window is there.
    void backendOfThisPlatform() {
        gui::ToolWindows tool = gui::CreateToolWindows(iniPath());
#ifdef _WIN32
        QCOMPARE(gui::AttachedBackend(tool), gui::CadBackend::RunningCad);
#else
        QCOMPARE(gui::AttachedBackend(tool), gui::CadBackend::DrawingSession);
#if VERINOX_WITH_DXF
        gui::CreateDrawingWindow(tool);
        QCOMPARE(gui::AttachedBackend(tool), gui::CadBackend::DrawingSession);
        QVERIFY(gui::OpenDrawing(tool, drawingCopy()));
        QCOMPARE(gui::AttachedBackend(tool), gui::CadBackend::DrawingSession);
#endif
#endif
    }

    // With no CAD to read from "取得" leaves the start grid as it was. The drawing session
    // (no drawing open) says what to do; with the running CAD not started (on Windows) the
    // command ends quietly.
    void acquireWithoutCadChangesNothing() {
#ifdef _WIN32
        QVERIFY(fakeCadCommand("--register"));
#endif
        gui::ToolWindows tool = gui::CreateToolWindows(iniPath());
        guitest::MessageBoxes boxes;
        boxes.Attach(*tool.main);
        tool.main->show();
        clickButton(*tool.main, "Button1");
#ifdef _WIN32
        QCOMPARE(boxes.shown.size(), std::size_t{0});
#else
        QCOMPARE(boxes.shown.size(), std::size_t{1});
        QVERIFY(boxes.shown[0].text.contains(QStringLiteral("図面が開かれていません")));
#endif
        QCOMPARE(tool.main->Form().StringGrid1.RowCount(), 5);
        QCOMPARE(tool.main->Form().StringGrid1.ColCount(), 5);
        QVERIFY(!tool.main->findChild<QPushButton*>(QStringLiteral("Button2"))->isEnabled());
    }

    // A machine where the CAD is not registered at all: the lookup of its ProgID fails, and
    // "取得" and "更新" each end with that error in the standard error box.
    void unregisteredCadIsAnError() {
#ifndef _WIN32
        QSKIP("the running CAD is reached through COM on Windows only");
#else
        QVERIFY(fakeCadCommand("--unregister"));
        gui::ToolWindows tool = gui::CreateToolWindows(iniPath());
        gui::MainWindow& w = *tool.main;
        guitest::MessageBoxes boxes;
        boxes.Attach(w);
        w.show();
        clickButton(w, "Button1");
        w.Form().Button2.Enabled = true;
        w.StateChanged();
        clickButton(w, "Button2");
        QVERIFY(fakeCadCommand("--register")); // as the other tests expect to find it
        QCOMPARE(boxes.shown.size(), std::size_t{2});
        for (const auto& box : boxes.shown) {
            QCOMPARE(box.icon, QMessageBox::Critical);
            QVERIFY2(box.text.contains(QStringLiteral("CLSIDFromProgID")), qPrintable(box.text));
        }
        QCOMPARE(w.Form().StringGrid1.RowCount(), 5);
        QVERIFY(w.Memo1().toPlainText().isEmpty());
#endif
    }

    // The standard buttons of the save prompt and the file dialogs speak Japanese.
    void qtsOwnTextsAreJapanese() {
        gui::InstallTranslations(*QCoreApplication::instance());
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("t"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Save)->text().remove(QRegularExpression("\\(&.\\)|&")),
                 QStringLiteral("保存"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QRegularExpression("\\(&.\\)|&")),
                 QStringLiteral("キャンセル"));
    }

    // Reasons the drawing layer gives in English, as the desktop shows them.
    void readingAndSavingReasonsInJapanese_data() {
        QTest::addColumn<bool>("saving");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("missing") << false << "cannot open the file: No such file or directory"
                                 << "ファイルを開けません（ファイルまたはフォルダーがありません）";
        QTest::newRow("binary")
            << false << "binary DXF is not supported; save the drawing as ASCII DXF"
            << "バイナリ形式の DXF は読めません。ASCII 形式の DXF で保存し直してください";
        QTest::newRow("number") << false << "group 10 needs a finite number, found \"x\""
                                << "グループ 10 は数値のはずですが \"x\" です";
        QTest::newRow("rare reason keeps its words")
            << false << "LWPOLYLINE: something odd"
            << "図面の内容を読めません: LWPOLYLINE: something odd";
        QTest::newRow("read-only folder")
            << true << "cannot create a temporary file in /srv: Permission denied"
            << "/srv に一時ファイルを作れません（アクセスが許可されていません）";
    }
    void readingAndSavingReasonsInJapanese() {
        QFETCH(bool, saving);
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        QCOMPARE(saving ? gui::JapaneseSaveReason(reason) : gui::JapaneseOpenReason(reason), shown);
    }

    // A drawing named on the command line that cannot be opened: a message box names the file
    // and says why in Japanese; the log has the same line.
    // Without the drawing session (the Windows tool) every drawing is refused so.
    void missingOrBrokenDrawingIsReported() {
        gui::ToolWindows tool = gui::CreateToolWindows(iniPath());
        guitest::MessageBoxes boxes;
        boxes.Attach(*tool.main);
#if !VERINOX_WITH_DXF
        QVERIFY(!gui::OpenDrawing(tool, drawingCopy()));
        QCOMPARE(boxes.shown.size(), std::size_t{1});
        QVERIFY(boxes.shown[0].text.contains(QStringLiteral("table.dxf")));
        QVERIFY(boxes.shown[0].text.contains(QStringLiteral("DXF の図面を読めません")));
        return;
#endif
        QVERIFY(!gui::OpenDrawing(tool, m_dir.filePath(QStringLiteral("nothing.dxf"))));
        QVERIFY(tool.main->Memo1().toPlainText().contains(QStringLiteral("nothing.dxf")));
        QCOMPARE(boxes.shown.size(), std::size_t{1});
        QCOMPARE(boxes.shown[0].icon, QMessageBox::Warning);
        QVERIFY(boxes.shown[0].text.contains(QStringLiteral("nothing.dxf")));
        QVERIFY(boxes.shown[0].text.contains(QStringLiteral("ファイルがありません")));

        const QString broken = m_dir.filePath(QStringLiteral("broken.dxf"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n");
        file.close();
        QVERIFY(!gui::OpenDrawing(tool, broken));
        QVERIFY(tool.main->Memo1().toPlainText().contains(QStringLiteral("broken.dxf")));
        QCOMPARE(boxes.shown.size(), std::size_t{2});
        QVERIFY(boxes.shown[1].text.contains(QStringLiteral("broken.dxf")));
        QVERIFY(boxes.shown[1].text.contains(QStringLiteral("行目")));
        QVERIFY(tool.main->Form().Model.TextAry.empty());
    }

    // The drawing given on the command line: "取得" fills the grid from it, "更新" writes an
    // edited cell into it, and the next "取得" reads the edit back.
    void acquireAndUpdateThroughTheButtons() {
#if !VERINOX_WITH_DXF
        QSKIP("needs the drawing session");
#endif
        gui::ToolWindows tool = gui::CreateToolWindows(iniPath());
        gui::MainWindow& w = *tool.main;
        w.show();
        QVERIFY(gui::OpenDrawing(tool, drawingCopy()));
        clickButton(w, "Button1");
        const grid::StringGrid& g = w.Form().StringGrid1;
        QCOMPARE(w.windowTitle(), QStringLiteral("table.dxf"));
        QCOMPARE(g.RowCount(), 7);
        QCOMPARE(g.ColCount(), 5);
        QCOMPARE(g.Cells(1, 1), u"品番");
        QCOMPARE(g.Cells(2, 2), u"ボルト M8×20");
        QCOMPARE(g.Cells(4, 6), u"1");
        QVERIFY(w.Memo1().toPlainText().contains(QStringLiteral("Yoko = ")));

        // Type into the last cell and write it back.
        gui::GridView& view = w.StringGrid1();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.CellRect(4, 6)->center());
        guitest::TypeKey(&view, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        guitest::TypeKeyToFocus(Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), "3");
        guitest::TypeKeyToFocus(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCOMPARE(g.Cells(4, 6), u"13");
        clickButton(w, "Button2");
        QCOMPARE(w.Form().LastUpdate.failed, 0);
        QCOMPARE(w.Form().LastUpdate.edited, 1);

        // A new pick asks before it throws away an edit "更新" has not written.
        guitest::MessageBoxes boxes;
        boxes.Attach(w);
        w.Form().StringGrid1.SetCells(4, 6, u"changed in the grid only");
        boxes.answer = QMessageBox::No;
        clickButton(w, "Button1");
        QCOMPARE(boxes.shown.size(), std::size_t{1});
        QCOMPARE(boxes.shown[0].icon, QMessageBox::Question);
        QCOMPARE(w.Form().StringGrid1.Cells(4, 6), u"changed in the grid only");
        boxes.answer = QMessageBox::Yes;
        clickButton(w, "Button1");
        QCOMPARE(w.Form().StringGrid1.Cells(4, 6), u"13");
    }

    // The main window as a user sees it after "取得" on the example drawing.
    void screenshotOfTheExampleTable() {
#if !VERINOX_WITH_DXF
        QSKIP("needs the drawing session");
#endif
        gui::ToolWindows tool = gui::CreateToolWindows(iniPath());
        gui::MainWindow& w = *tool.main;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(gui::OpenDrawing(tool, drawingCopy()));
        clickButton(w, "Button1");
        QCOMPARE(w.Form().StringGrid1.RowCount(), 7);
        w.StringGrid1().setFocus();
        QApplication::processEvents();

        const QString file = guitest::ScreenshotPath(QStringLiteral("main-window.png"));
        QVERIFY(!file.isEmpty());
        QVERIFY(w.grab().save(file, "PNG"));
        qInfo("screenshot: %s", qPrintable(file));

        // The two dialogs as they open over it.
        tool.replace->Edit1()->setText(QStringLiteral("ボルト"));
        tool.replace->show();
        QVERIFY(tool.replace->grab().save(guitest::ScreenshotPath("replace-dialog.png"), "PNG"));
        tool.replace->hide();
        QListWidget* list = tool.candidates->ListBox1();
        list->addItems(
            {QStringLiteral("ナット M8"), QStringLiteral("ブラケット"), QStringLiteral("平座金")});
        list->setCurrentRow(0);
        tool.candidates->show();
        QVERIFY(tool.candidates->grab().save(guitest::ScreenshotPath("candidate-list.png"), "PNG"));
        tool.candidates->hide();
    }
};

VERINOX_GUI_TEST_MAIN(StartupTest)
#include "startup_test.moc"
