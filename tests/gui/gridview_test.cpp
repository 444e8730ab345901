// SPDX-License-Identifier: Apache-2.0

// Grid editing through the real widgets: typing (also Japanese) and the two undos, the
// clipboard, the candidate popup and the replace dialog.

#include "app/copygrid.h"
#include "cadlink/caderror.h"
#include "cadlink/nowindows.h"
#include "gui/grideditor.h"
#include "gui/gridview.h"
#include "gui/startup.h"
#include "gui/tinputlistform.h"
#include "gui/tntexttikanform.h"
#include "guitest.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <tuple>

using gui::MainWindow;

namespace {

QString cellText(MainWindow& w, int col, int row) {
    return QString::fromStdU16String(w.Form().StringGrid1.Cells(col, row));
}

// A grid of 5 columns and 6 rows (one fixed of each) holding `rows`, the snapshot taken as an
// acquisition takes it.
void fill(MainWindow& w, const std::vector<std::vector<std::u16string>>& rows) {
    grid::StringGrid& g = w.Form().StringGrid1;
    g.SetColCount(5);
    g.SetRowCount(6);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            g.SetCells(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
        }
    }
    app::CopyGrid(g, w.Form().StringGrid2);
}

void clickCell(MainWindow& w, int col, int row) {
    gui::GridView& view = w.StringGrid1();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.CellRect(col, row)->center());
}

void dragCells(MainWindow& w, grid::CellPos from, grid::CellPos to) {
    gui::GridView& view = w.StringGrid1();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {},
                      view.CellRect(from.col, from.row)->center());
    QMouseEvent move(QEvent::MouseMove, view.CellRect(to.col, to.row)->center(),
                     view.viewport()->mapToGlobal(view.CellRect(to.col, to.row)->center()),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {},
                        view.CellRect(to.col, to.row)->center());
}

// Ctrl+letter as the keyboard delivers it: the control character with the press, the Ctrl flag
// with the release.
void ctrlKey(char letter) {
    const int key = Qt::Key_A + (letter - 'A');
    guitest::TypeKeyToFocus(key, Qt::ControlModifier, QString(QChar(letter - 'A' + 1)));
}

// A CAD whose picks offer multi-line texts; none is running.
class MultiLineCad : public cadlink::CadServer {
public:
    bool IsCadRunning() override { return false; }
    std::shared_ptr<cadlink::CadApp> GetActiveApp() override {
        throw cadlink::CadError("no CAD is running");
    }
    bool TextsHoldLineBreaks() override { return true; }
};

// Binds cell (col, row) to a drawing text of the model holding the cell's text, a multi-line
// text or not.
void bindText(MainWindow& w, int col, int row, std::int64_t id, bool multiLine) {
    app::TncadVNXForm& form = w.Form();
    table::TVnxText text;
    text.sText = form.StringGrid1.Cells(col, row);
    text.objID = id;
    text.multiLine = multiLine;
    form.Model.TextAry.push_back(text);
    form.StringGrid1.SetObjects(col, row, id);
}

void commitJapanese(const QString& text) {
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target != nullptr);
    QInputMethodEvent composing(text, {});
    QApplication::sendEvent(target, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
}

} // namespace

class GridViewTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    [[nodiscard]] QString iniPath() const { return m_dir.filePath(QStringLiteral("verinox.ini")); }

private slots:
    // The form paints over the view's own painting: a column whose cells hold no drawn text
    // is shown on the button face.
    void columnsWithoutDrawnTextsOnTheButtonFace() {
        MainWindow w(iniPath());
        w.show();
        fill(w, {{u"a", u"b"}, {u"c", u"d"}, {u"e", u"f"}});
        w.Form().StringGrid1.SetObjects(1, 2, 0x2A);
        gui::GridView& view = w.StringGrid1();
        const QImage image = view.viewport()->grab().toImage();
        const auto colourIn = [&](int col, int row) {
            // Low in the cell, below its text, clear of the 4 pixels the next column paints.
            const QRect cell = *view.CellRect(col, row);
            return image.pixelColor(cell.center().x(), cell.bottom() - 1);
        };
        QCOMPARE(colourIn(1, 3), view.palette().color(QPalette::Base));
        QCOMPARE(colourIn(2, 3), view.palette().color(QPalette::Button));
        QCOMPARE(colourIn(2, 0), QColor(166, 202, 240)); // fixed cells sky blue
    }

    // Fixed rows and columns stay while the rest scrolls; borders in the fixed cells size.
    void fixedCellsStayAndBordersSize() {
        MainWindow w(iniPath());
        w.show();
        grid::StringGrid& g = w.Form().StringGrid1;
        g.SetRowCount(500);
        g.SetColCount(30);
        gui::GridView& view = w.StringGrid1();
        view.setFocus();
        guitest::TypeKey(&view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(g.Current(), (grid::CellPos{29, 499}));
        QVERIFY(g.TopRow() > 400 && g.LeftCol() > 10);
        QCOMPARE(view.CellRect(0, 0), QRect(0, 0, 40, 20));
        QVERIFY(view.CellRect(29, 499).has_value());
        QCOMPARE(view.verticalScrollBar()->value(), g.TopRow());
        // The scroll bar's thumb moves the rows.
        view.verticalScrollBar()->setValue(1);
        QCOMPARE(g.TopRow(), 1);

        guitest::TypeKey(&view, Qt::Key_Home, Qt::ControlModifier);
        const int border = view.CellRect(1, 0)->right() + 1;
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(border, 10));
        QMouseEvent drag(QEvent::MouseMove, QPointF(border + 30, 10),
                         view.viewport()->mapToGlobal(QPointF(border + 30, 10)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &drag);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(border + 30, 10));
        QCOMPARE(g.ColWidths(1), 70);
        QCOMPARE(g.ColWidths(2), 40);
    }

    // Typing opens the editor over the selected cell; a composition goes into it; Enter during
    // the composition only confirms it; Down moves on; "UNDO" and Ctrl+Z take the typing back.
    void typeJapaneseMoveAndUndo() {
        MainWindow w(iniPath());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fill(w, {{u"x", u"y"}, {u"z", u"w"}});
        clickCell(w, 2, 1);
        QVERIFY(!w.Form().StringGrid1.EditorMode());
        // The first event of a composition opens the editor over the selected cell.
        commitJapanese(QStringLiteral("日本"));
        QVERIFY(w.Form().StringGrid1.EditorMode());
        QTest::keyClicks(QApplication::focusWidget(), "ab");
        QInputMethodEvent preedit(QStringLiteral("語"), {});
        QApplication::sendEvent(QApplication::focusWidget(), &preedit);
        guitest::TypeKeyToFocus(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QVERIFY(w.Form().StringGrid1.EditorMode()); // still open, still on (2,1)
        QCOMPARE(w.Form().StringGrid1.Current(), (grid::CellPos{2, 1}));
        guitest::TypeKeyToFocus(Qt::Key_Down);
        QCOMPARE(cellText(w, 2, 1), QStringLiteral("日本ab語"));
        QCOMPARE(w.Form().StringGrid1.Current(), (grid::CellPos{2, 2}));
        QVERIFY(!w.Form().StringGrid1.EditorMode());

        // Delete empties the selected cell; Ctrl+Z brings it back and keeps the typed text,
        // which the move folded into the snapshot.
        guitest::TypeKeyToFocus(Qt::Key_Delete);
        QCOMPARE(cellText(w, 2, 2), QString());
        ctrlKey('Z');
        QCOMPARE(cellText(w, 2, 2), QStringLiteral("w"));
        QCOMPARE(cellText(w, 2, 1), QStringLiteral("日本ab語"));
        QVERIFY(w.Memo1().toPlainText().contains(QStringLiteral("[DELETE]\n[Ctrl]+[Z]")));
        QVERIFY(w.PopupMenu1().actions().at(6)->isEnabled()); // UNDO1

        // The per-cell undo: the text the editor took up comes back, and the cell is current.
        QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("SpeedButton1")),
                          Qt::LeftButton);
        QCOMPARE(cellText(w, 2, 1), QStringLiteral("y"));
        QCOMPARE(w.Form().StringGrid1.Current(), (grid::CellPos{2, 1}));
    }

    // Keys a keyboard sends while the editor is open: modifiers pressed alone and before a
    // letter, function and lock keys. None may bring the tool down (each once recursed between
    // the editor and the grid without end); the cell ends as the keys say.
    void keysWithTheEditorOpen_data() {
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("editorOpen");
        // A stream: +KEY presses, -KEY releases; KEY is shift, ctrl, alt, a letter, F5, ins,
        // caps, esc or up.
        QTest::newRow("Shift alone") << "+shift -shift"
                                     << "x" << true;
        QTest::newRow("capital letter") << "+shift +A -A -shift"
                                        << "xA" << true;
        QTest::newRow("Ctrl alone") << "+ctrl -ctrl"
                                    << "x" << true;
        QTest::newRow("Alt alone") << "+alt -alt"
                                   << "x" << true;
        QTest::newRow("F5") << "+F5 -F5"
                            << "x" << true;
        QTest::newRow("Insert") << "+ins -ins"
                                << "x" << true;
        QTest::newRow("Caps Lock") << "+caps -caps +b -b"
                                   << "xb" << true;
        QTest::newRow("Esc takes the typing back") << "+esc -esc"
                                                   << "w" << true;
        QTest::newRow("Ctrl+Z restores the snapshot") << "+ctrl +Z -Z -ctrl"
                                                      << "w" << false;
        QTest::newRow("Shift+Up extends") << "+shift +up -up -shift"
                                          << "x" << false;
    }
    void keysWithTheEditorOpen() {
        QFETCH(QString, stream);
        QFETCH(QString, cell);
        QFETCH(bool, editorOpen);
        MainWindow w(iniPath());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fill(w, {{u"y"}, {u"w"}});
        clickCell(w, 1, 2);
        guitest::TypeKeyToFocus(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QVERIFY(w.Form().StringGrid1.EditorMode());

        Qt::KeyboardModifiers held;
        for (const QString& step : stream.split(' ')) {
            const bool press = step.front() == '+';
            const QString name = step.mid(1);
            int key = 0;
            Qt::KeyboardModifier modifier = Qt::NoModifier;
            QString text;
            if (name == "shift") {
                key = Qt::Key_Shift;
                modifier = Qt::ShiftModifier;
            } else if (name == "ctrl") {
                key = Qt::Key_Control;
                modifier = Qt::ControlModifier;
            } else if (name == "alt") {
                key = Qt::Key_Alt;
                modifier = Qt::AltModifier;
            } else if (name == "F5") {
                key = Qt::Key_F5;
            } else if (name == "ins") {
                key = Qt::Key_Insert;
            } else if (name == "caps") {
                key = Qt::Key_CapsLock;
            } else if (name == "esc") {
                key = Qt::Key_Escape;
                text = QStringLiteral("\x1b");
            } else if (name == "up") {
                key = Qt::Key_Up;
            } else {
                const QChar letter = name.front();
                key = Qt::Key_A + (letter.toUpper().unicode() - 'A');
                text = held.testFlag(Qt::ControlModifier)
                           ? QString(QChar(letter.toUpper().unicode() - 'A' + 1))
                           : (held.testFlag(Qt::ShiftModifier) ? name.toUpper() : name.toLower());
            }
            // A modifier's own press already carries its flag; its release no longer does.
            if (press) {
                held |= modifier;
                guitest::PressKeyToFocus(key, held, text);
            } else {
                held &= ~Qt::KeyboardModifiers(modifier);
                guitest::ReleaseKeyToFocus(key, held, text);
            }
        }
        if (w.Form().StringGrid1.EditorMode()) {
            QCOMPARE(w.StringGrid1().Editor().text(), cell);
        }
        QCOMPARE(w.Form().StringGrid1.EditorMode(), editorOpen);
        QCOMPARE(cellText(w, 1, 2), cell);
    }

    void ctrlCPutsTheSelectionOnTheClipboard() {
        MainWindow w(iniPath());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fill(w, {{u"a", u"b", u"c"}, {u"", u"日本", u"tab\there"}, {u"x", u"y", u"z"}});
        dragCells(w, {2, 1}, {3, 2});
        QCOMPARE(w.Form().StringGrid1.Selection(), (grid::CellRect{2, 1, 3, 2}));
        ctrlKey('C');
        const QString copied = QStringLiteral("b\tc\r\n日本\ttab\there\r\n");
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        // The log shows the copied text, then the key, from its first line.
        QCOMPARE(w.Memo1().toPlainText(), QString(copied + "[Ctrl]+[C]\n").remove('\r'));
        QCOMPARE(w.Memo1().textCursor().position(), 0);
    }

    // Another program holds the clipboard: after its tries the copy says so and the log keeps
    // its text; a cut empties the cells all the same, and Ctrl+Z brings them back.
    void failedClipboardWriteIsReported() {
        MainWindow w(iniPath());
        guitest::MessageBoxes boxes;
        boxes.Attach(w);
        w.ClipboardWriteHook = [](QClipboard&, QMimeData* data) { delete data; };
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fill(w, {{u"a", u"b"}});
        QGuiApplication::clipboard()->setText(QStringLiteral("someone else's"));
        dragCells(w, {1, 1}, {2, 1});
        ctrlKey('C');
        QCOMPARE(boxes.shown.size(), std::size_t{1});
        QCOMPARE(boxes.shown[0].text, QStringLiteral("クリップボードへのコピーに失敗しました．"));
        QVERIFY(!w.Memo1().toPlainText().contains(QStringLiteral("a\tb")));
        ctrlKey('X');
        QCOMPARE(boxes.shown.size(), std::size_t{2});
        QCOMPARE(cellText(w, 1, 1), QString());
        ctrlKey('Z');
        QCOMPARE(cellText(w, 1, 1), QStringLiteral("a"));
    }

    // A block copied from a spreadsheet: CR LF rows, a quoted field with a line break and a
    // doubled quote, with and without the final line break.
    void ctrlVPastesASpreadsheetBlock_data() {
        QTest::addColumn<QString>("clipboard");
        const QString block = QStringLiteral("h1\th2\r\n\"m\r\nl\"\tq\r\nr\t\"t\"\"u\"");
        QTest::newRow("trailing line break") << block + QStringLiteral("\r\n");
        QTest::newRow("no trailing line break") << block;
    }
    void ctrlVPastesASpreadsheetBlock() {
        QFETCH(QString, clipboard);
        MainWindow w(iniPath());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fill(w, {{u"1", u"2", u"3"}, {u"4", u"5", u"6"}, {u"7", u"8", u"9"}, {u"10", u"11"}});
        QGuiApplication::clipboard()->setText(clipboard);
        // With the editor open on the cell, as a click on the current cell leaves it.
        clickCell(w, 1, 1);
        clickCell(w, 1, 1);
        QVERIFY(w.Form().StringGrid1.EditorMode());
        ctrlKey('V');
        // A line that opens with a quote is one quoted line: its LF stays inside, and what
        // follows the closing quote is a line of its own.
        const QStringList expected[] = {
            {"h1", "h2", "3"}, {"m\nl", "5", "6"}, {"", "q", "9"}, {"r", "t\"u", ""}, {"", "", ""}};
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 3; ++c) {
                QCOMPARE(cellText(w, c + 1, r + 1), expected[r][c]);
            }
        }
        ctrlKey('Z');
        QCOMPARE(cellText(w, 1, 1), QStringLiteral("1"));
        QCOMPARE(cellText(w, 2, 4), QStringLiteral("11"));
        QCOMPARE(cellText(w, 1, 5), QString());
    }

    // Where a line break can be written (a multi-line text of the drawing, picks taking them)
    // the editor shows each break as a mark on its one line and turns a mark typed or
    // committed back into a break; in a single-line text the mark is a character and stays.
    void lineBreaksShowAsAMarkWhereTheyCanBeWritten() {
        MultiLineCad cad;
        cadlink::NoWindows noWindows;
        MainWindow w(iniPath());
        w.Form().AttachCad(cad, noWindows);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fill(w, {{u"a\nb", u"x\u21B5y"}});
        bindText(w, 1, 1, 0x2A, true);
        bindText(w, 2, 1, 0x2B, false);

        clickCell(w, 1, 1);
        clickCell(w, 1, 1);
        QVERIFY(w.Form().StringGrid1.EditorMode());
        QCOMPARE(w.StringGrid1().Editor().text(), QStringLiteral("a\u21B5b"));
        QTest::keyClick(&w.StringGrid1().Editor(), Qt::Key_End);
        QTest::keyClick(&w.StringGrid1().Editor(), Qt::Key_C);
        QCOMPARE(cellText(w, 1, 1), QStringLiteral("a\nbc"));
        commitJapanese(QStringLiteral("\u21B5d"));
        QCOMPARE(cellText(w, 1, 1), QStringLiteral("a\nbc\nd"));

        clickCell(w, 2, 1);
        clickCell(w, 2, 1);
        QVERIFY(w.Form().StringGrid1.EditorMode());
        QCOMPARE(w.StringGrid1().Editor().text(), QStringLiteral("x\u21B5y"));
        QTest::keyClick(&w.StringGrid1().Editor(), Qt::Key_End);
        QTest::keyClick(&w.StringGrid1().Editor(), Qt::Key_C);
        commitJapanese(QStringLiteral("\u21B5"));
        QCOMPARE(cellText(w, 2, 1), QStringLiteral("x\u21B5yc\u21B5"));
    }

    // The tool as it starts (on Windows the running CAD through COM, which offers single-line
    // texts only; elsewhere the drawing session before picks take multi-line texts) writes no
    // line break: a mark typed is a character, in whatever cell.
    void theToolAsStartedKeepsTheMark() {
        gui::ToolWindows tool = gui::CreateToolWindows(iniPath());
        MainWindow& w = *tool.main;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fill(w, {{u"a"}});
        bindText(w, 1, 1, 0x2A, true);
        clickCell(w, 1, 1);
        clickCell(w, 1, 1);
        QVERIFY(w.Form().StringGrid1.EditorMode());
        QTest::keyClick(&w.StringGrid1().Editor(), Qt::Key_End);
        commitJapanese(QStringLiteral("\u21B5b"));
        QCOMPARE(cellText(w, 1, 1), QStringLiteral("a\u21B5b"));
    }

    // Ctrl+Space lists the column's texts in the popup; Enter writes the one chosen straight
    // into the cell (the editor never opens), so the block undo takes it back.
    void ctrlSpaceOpensTheCandidatesAndEnterWrites() {
        MainWindow w(iniPath());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fill(w, {{u"b"}, {u"a"}, {u" "}, {u"b"}});
        clickCell(w, 1, 5);
        QStringList listed;
        bool answered = false;
        QTimer::singleShot(0, &w, [&] {
            gui::TInputListForm& popup = w.CandidateList();
            QListWidget* list = popup.ListBox1();
            for (int i = 0; i < list->count(); ++i) {
                listed << list->item(i)->text();
            }
            answered = popup.isVisible() && !w.Form().StringGrid1.EditorMode();
            guitest::TypeKey(list, Qt::Key_Down);
            guitest::TypeKey(list, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        });
        // As a keyboard sends it to the grid: Ctrl alone first, then Space with it held.
        for (const auto& [type, key, modifiers, text] :
             {std::tuple{QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, ""},
              std::tuple{QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, " "},
              std::tuple{QEvent::KeyRelease, Qt::Key_Space, Qt::ControlModifier, " "},
              std::tuple{QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, ""}}) {
            QKeyEvent event(type, key, modifiers, QString::fromLatin1(text));
            QApplication::sendEvent(&w.StringGrid1(), &event);
        }
        QVERIFY(answered);
        QCOMPARE(listed, (QStringList{"a", "b"}));
        QVERIFY(!w.CandidateList().isVisible());
        QVERIFY(!w.Form().StringGrid1.EditorMode());
        QCOMPARE(cellText(w, 1, 5), QStringLiteral("b"));
        QVERIFY(w.Memo1().toPlainText().contains(QStringLiteral("[Ctrl]+[Space]")));
        QTRY_COMPARE(QApplication::focusWidget(), &w.StringGrid1()); // keys go on to the grid
        ctrlKey('Z');
        QCOMPARE(cellText(w, 1, 5), QString());
    }

    // "置換" over the whole table; Enter and Esc leave the dialog open; Ctrl+Z takes it back.
    void replaceDialogRunsAndBlockUndoTakesItBack() {
        MainWindow w(iniPath());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fill(w, {{u"aabb", u"xABy"}, {u"ab"}});
        clickCell(w, 1, 1);
        ctrlKey('A');
        bool stayedOpen = false;
        QString searchAtOpening;
        QTimer::singleShot(0, &w, [&] {
            gui::TnTextTikanForm& dialog = w.ReplaceDialog();
            searchAtOpening = dialog.Edit1()->text();
            dialog.Edit1()->selectAll();
            QTest::keyClicks(dialog.Edit1(), "ab");
            guitest::TypeKey(dialog.Edit1(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            guitest::TypeKey(dialog.Edit1(), Qt::Key_Escape, Qt::NoModifier,
                             QStringLiteral("\x1b"));
            stayedOpen = dialog.isVisible();
            QTest::mouseClick(dialog.Button1(), Qt::LeftButton);
        });
        QAction* replace = nullptr;
        for (QAction* a : w.PopupMenu1().actions()) {
            if (a->objectName() == QLatin1String("N21")) {
                replace = a;
            }
        }
        QVERIFY(replace != nullptr);
        replace->trigger();
        QVERIFY(stayedOpen);
        QCOMPARE(searchAtOpening, QStringLiteral("aabb")); // the top-left selected cell
        QCOMPARE(cellText(w, 1, 1), QStringLiteral("ab"));
        QCOMPARE(cellText(w, 2, 1), QStringLiteral("xABy")); // always case-sensitive
        QCOMPARE(cellText(w, 1, 2), QString());
        QTRY_COMPARE(QApplication::focusWidget(), &w.StringGrid1()); // keys go on to the grid
        ctrlKey('Z');
        QCOMPARE(cellText(w, 1, 1), QStringLiteral("aabb"));
        QCOMPARE(cellText(w, 2, 1), QStringLiteral("xABy"));
        QCOMPARE(cellText(w, 1, 2), QStringLiteral("ab"));
    }
};

VERINOX_GUI_TEST_MAIN(GridViewTest)
#include "gridview_test.moc"
