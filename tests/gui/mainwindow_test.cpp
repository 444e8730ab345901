// SPDX-License-Identifier: Apache-2.0

// The main window through its real widgets: layout, settings file, options, spinners, errors.

#include "gui/gridview.h"
#include "gui/settingsfile.h"
#include "gui/spinner.h"
#include "gui/statusbar.h"
#include "guitest.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstring>
#include <stdexcept>

using gui::MainWindow;

namespace {

// Writes every pair into the "AcadVNX" group as a string. sync() flushes to disk, so a window made
// right after reads these values. Pairs are written in order, so a repeated key keeps its last
// value.
void writeSettings(const QString& path, const QList<QPair<QString, QString>>& values) {
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("AcadVNX"));
    for (const auto& [key, value] : values) {
        ini.setValue(key, value);
    }
    ini.endGroup();
    ini.sync();
}

// Looks a box up by object name. It returns null when no child has that name, and callers
// dereference the result at once, so a renamed box shows up as a crash in the test.
QCheckBox* checkBox(MainWindow& w, const char* name) {
    return w.findChild<QCheckBox*>(QLatin1String(name));
}

} // namespace

// QTest runs each private slot as a test function. A `_data` slot supplies rows to the slot of the
// same name without the suffix. Every window is built on the same settings path inside one
// temporary folder.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so every test function shares one folder. Blocker files
    // made in it by earlier tests stay there.
    QTemporaryDir m_dir;
    [[nodiscard]] QString iniPath() const { return m_dir.filePath(QStringLiteral("verinox.ini")); }

private slots:
    // Runs before every test function and every data row. Each window therefore starts without a
    // stored settings file unless the test writes one first. Removing a file that is not there is
    // harmless.
    void init() { QFile::remove(iniPath()); }

    // The window's title and size, and each control's geometry relative to its parent, must match
    // the designed values exactly.
    void controlsAsDesignedAndAnchored() {
        MainWindow w(iniPath());
        QCOMPARE(w.windowTitle(), QStringLiteral("Verinox  2023.2.10"));
        QCOMPARE(w.size(), QSize(635, 349));
        const struct {
            const char* name;
            QRect place;
        } designed[] = {
            {"Button1", {5, 3, 65, 32}},         {"Button2", {71, 3, 99, 32}},
            {"Panel2", {171, 3, 131, 32}},       {"Edit3", {9, 6, 29, 21}},
            {"UpDown2", {36, 6, 33, 21}},        {"Edit2", {75, 6, 23, 21}},
            {"UpDown1", {97, 6, 23, 21}},        {"Panel1", {303, 3, 278, 32}},
            {"CheckBox2", {8, 8, 64, 17}},       {"CheckBox3", {78, 4, 66, 25}},
            {"CheckBox4", {142, 8, 58, 17}},     {"Label1", {200, 9, 24, 13}},
            {"Edit1", {230, 4, 44, 24}},         {"SpeedButton1", {587, 3, 38, 32}},
            {"StringGrid1", {8, 41, 619, 215}},  {"Memo1", {0, 259, 635, 61}},
            {"ProgressBar1", {0, 319, 635, 12}},
        };
        for (const auto& control : designed) {
            const auto* widget = w.findChild<QWidget*>(QLatin1String(control.name));
            QVERIFY2(widget != nullptr, control.name);
            QCOMPARE(widget->geometry(), control.place);
        }
        // At start Button2 is disabled and the second grid is hidden.
        QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("Button2"))->isEnabled());
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("StringGrid2"))->isHidden());

        // The grid follows all four sides, the log and the progress bar the left, right and
        // bottom; the controls at the top stay.
        w.show();
        // Grows the window by 100 pixels each way. Anchored edges move with it: grid width 619→719
        // and height 215→315, Memo1 y 259→359 and width 635→735, progress bar y 319→419.
        // SpeedButton1 stays at x 587 even though the right edge moved.
        w.resize(735, 449);
        QCOMPARE(w.findChild<QWidget*>(QStringLiteral("StringGrid1"))->geometry(),
                 QRect(8, 41, 719, 315));
        QCOMPARE(w.findChild<QWidget*>(QStringLiteral("Memo1"))->geometry(),
                 QRect(0, 359, 735, 61));
        QCOMPARE(w.findChild<QWidget*>(QStringLiteral("ProgressBar1"))->geometry(),
                 QRect(0, 419, 735, 12));
        QCOMPARE(w.findChild<QWidget*>(QStringLiteral("SpeedButton1"))->geometry(),
                 QRect(587, 3, 38, 32));

        auto* status = w.findChild<gui::StatusBar*>();
        // The status bar is 19 pixels high and sits on the bottom edge, so its y is 449 − 19 = 430
        // at the new height.
        QCOMPARE(status->geometry(), QRect(0, 449 - 19, 735, 19));
        QCOMPARE(status->Panel(2)->text(),
                 QStringLiteral("入力候補表示 = [Ctrl+Space] / DblClick"));
        // Panel 0 starts empty, while panel 2 carries the completion hint.
        QVERIFY(status->Panel(0)->text().isEmpty());
    }

    // Every caption fits its control as designed: nothing is clipped.
    void captionsFitTheirControls() {
        // Shown first, so the style and fonts in effect are the ones a user sees.
        MainWindow w(iniPath());
        w.show();
        for (const char* name : {"CheckBox2", "CheckBox3", "CheckBox4"}) {
            const QCheckBox* box = checkBox(w, name);
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            // The caption area is the part of the box beside the indicator. `needed` is the text's
            // advance in the box's own font, so the check fails as soon as the text is wider than
            // that area.
            const QRect caption =
                box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
            const int needed = QFontMetrics(box->font()).horizontalAdvance(box->text());
#ifdef _WIN32
            // Qt's offscreen platform on Windows measures IPA P Gothic through FreeType without
            // the system's hinting: this caption comes out one pixel wider than on Linux.
            if (std::strcmp(name, "CheckBox2") == 0 && needed == caption.width() + 1) {
                // With Continue, the one-pixel overflow is recorded as an expected failure and the
                // loop goes on to the next box. Any other overflow still fails.
                QEXPECT_FAIL("", "one pixel wider under the offscreen platform on Windows",
                             Continue);
            }
#endif
            // The message gives name, needed width and available width, e.g. "CheckBox3: 70 > 66".
            QVERIFY2(needed <= caption.width(),
                     qPrintable(
                         QStringLiteral("%1: %2 > %3").arg(name).arg(needed).arg(caption.width())));
        }
        for (const char* name : {"Button1", "Button2"}) {
            const auto* button = w.findChild<QPushButton*>(QLatin1String(name));
            const int needed = QFontMetrics(button->font()).horizontalAdvance(button->text());
            // Leaves at least 8 pixels for the button frame: text 60 pixels wide needs a button at
            // least 68 wide.
            QVERIFY2(needed + 8 <= button->width(), name);
        }
        const auto* label = w.findChild<QLabel*>(QStringLiteral("Label1"));
        QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width());
    }

    void popupMenuItems() {
        MainWindow w(iniPath());
        QStringList shown;
        // Flattens the menu in order: separators become "-" and disabled items get " (off)".
        // Comparing the whole list checks order, count and enabled state together.
        for (const QAction* a : w.PopupMenu1().actions()) {
            shown << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text() + (a->isEnabled() ? "" : " (off)"));
        }
        const QStringList expected{"更新 (off)",
                                   "-",
                                   "カット ( Ctrl + X )",
                                   "コピー ( Ctrl + C )",
                                   "ペースト ( Ctrl + V )",
                                   "-",
                                   "UNDO ( Ctrl + Z ) (off)",
                                   "-",
                                   "置換",
                                   "-",
                                   "全角->半角",
                                   "半角->全角",
                                   "-",
                                   "半角カタカナ->全角",
                                   "半角数字->全角",
                                   "半角アルファベット->全角",
                                   "半角記号->全角",
                                   "-",
                                   "全角カタカナ->半角",
                                   "全角数字->半角",
                                   "全角アルファベット->半角",
                                   "全角記号->半角"};
        QCOMPARE(shown, expected);
    }

    // The grid's font and the window's font must draw Japanese, not empty boxes.
    void fontsLayOutJapaneseGlyphs() {
        MainWindow w(iniPath());
        const QString japanese = QStringLiteral("取得更新許容置換入力候補表示ゴシックｶﾀｶﾅ全角→↓");
        // The same checks apply to the grid's font and to the window's font.
        for (const QFont& font : {w.StringGrid1().font(), w.font()}) {
            // Resolves the font actually used, with any writing system allowed. An invalid raw
            // font means no font file backs the family.
            const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Any);
            QVERIFY2(raw.isValid(), qPrintable(font.family()));
            const QFontMetrics metrics(font);
            for (const QChar c : japanese) {
                QVERIFY2(raw.supportsCharacter(c),
                         qPrintable(QString(c) + " in " + raw.familyName()));
                // QFontMetrics must agree with the raw font that each character is present.
                QVERIFY(metrics.inFont(c));
            }
            // Glyph index 0 in the shaped string would mean some character fell back to the
            // missing-glyph box.
            const QList<quint32> glyphs = raw.glyphIndexesForString(japanese);
            QVERIFY(!glyphs.contains(0u)); // glyph 0 is the "missing" box
        }
    }

    // Beside the executable with the extension ".ini"; in the user's folder when the
    // executable's folder cannot be written.
    void settingsFilePlace() {
        using Places = gui::SettingsFile::Places;
        // The file beside the executable is its path with ".ini". The first call expects it to be
        // used both for reading and writing.
        const QString exe = m_dir.filePath(QStringLiteral("verinox"));
        const QString user = m_dir.filePath(QStringLiteral("config"));
        const QString beside = m_dir.filePath("verinox.ini");
        QCOMPARE(gui::SettingsFile::DefaultPlaces(exe, user), (Places{beside, beside}));
        // A ".exe" suffix is dropped before ".ini" is added, so both executable names give the
        // same file.
        QCOMPARE(gui::SettingsFile::DefaultPlaces(exe + QStringLiteral(".exe"), user),
                 (Places{beside, beside}));
        // A folder that is a file cannot be written, whoever runs the test.
        const QString blocker = m_dir.filePath(QStringLiteral("installed"));
        // An ordinary file named "installed" makes "installed/bin" impossible to create. This
        // holds for any user, including one who could write anywhere.
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString installed = blocker + QStringLiteral("/bin/verinox.ini");
        // Expects to read beside the executable and write in the user's folder.
        QCOMPARE(gui::SettingsFile::DefaultPlaces(blocker + QStringLiteral("/bin/verinox"), user),
                 (Places{installed, QDir(user).filePath("verinox.ini")}));
        // A folder whose attributes say it can be written, where no file can be made (as an
        // executable's folder under Program Files to a user): the kernel's own folder.
#ifdef _WIN32
        const QString refusing = QStringLiteral("Z:/sys/kernel");
#else
        const QString refusing = QStringLiteral("/sys/kernel");
#endif
        // Only checked where that folder exists on the machine running the test.
        if (QFileInfo(refusing).isDir()) {
            QCOMPARE(gui::SettingsFile::DefaultPlaces(refusing + QStringLiteral("/verinox"), user),
                     (Places{refusing + QStringLiteral("/verinox.ini"),
                             QDir(user).filePath("verinox.ini")}));
        }

        // The choice: written beside the executable where it can be; otherwise written in the
        // user's folder and read from there once that file exists, before that from beside the
        // executable (a read-only file left there by an administrator still counts).
        const QString u = QStringLiteral("/home/u/.config/verinox/verinox.ini");
        const QString b = QStringLiteral("/opt/verinox/verinox.ini");
        // Places hold the read place first and the write place second. When beside is writable,
        // both are beside.
        QCOMPARE(gui::SettingsFile::ChoosePlaces(b, u, true, true), (Places{b, b}));
        // Beside not writable and no user file yet: read beside, write to the user's file.
        QCOMPARE(gui::SettingsFile::ChoosePlaces(b, u, false, false), (Places{b, u}));
        // Once the user's file exists, it is both read and written.
        QCOMPARE(gui::SettingsFile::ChoosePlaces(b, u, false, true), (Places{u, u}));
        // With no user path, both places stay beside even though beside cannot be written.
        QCOMPARE(gui::SettingsFile::ChoosePlaces(b, QString(), false, false), (Places{b, b}));
    }

    // FormCreate with the settings file as stored; position and options as the window opens.
    void settingsAtStart_data() {
        // `stored` is written through QSettings; `raw` bytes, when present, are written instead.
        QTest::addColumn<QStringList>("stored"); // key=value pairs; empty: no file
        QTest::addColumn<QString>("where");      // "centred", "clamped" or "x,y"
        QTest::addColumn<QString>("ticked");     // the three boxes as "000".."111"
        QTest::addColumn<QString>("edt1");
        QTest::addColumn<QByteArray>("raw"); // the file's bytes, instead of `stored`
        // No file: the window is centred, the three boxes are clear, and Edit1 holds 0.1.
        QTest::newRow("no file") << QStringList{} << "centred"
                                 << "000"
                                 << "0.1" << QByteArray();
        // A position far off screen is pulled back so the frame's right and bottom edges meet the
        // screen's.
        QTest::newRow("right and bottom pulled back")
            << QStringList{"Left=5000", "Top=5000"} << "clamped"
            << "000"
            << "0.1" << QByteArray();
        // A negative left edge is kept as stored rather than pulled back.
        QTest::newRow("Left -50 kept") << QStringList{"Left=-50", "Top=7"} << "-50,7"
                                       << "000"
                                       << "0.1" << QByteArray();
        // Unparsable or empty coordinates centre the window. edt1 is taken as text, so "x1" is
        // shown unchanged.
        QTest::newRow("not a number is centred")
            << QStringList{"Left=abc", "Top=", "edt1=x1"} << "centred"
            << "000"
            << "x1" << QByteArray();
        // chk2 and chk3 exclude each other: with both set, chk3 wins and chk2 is cleared; chk4 is
        // unaffected.
        QTest::newRow("chk2 and chk3 both set")
            << QStringList{"chk2=1", "chk3=1", "chk4=1"} << "centred"
            << "011"
            << "0.1" << QByteArray();
        // Any nonzero integer ticks a box, so "5" counts as set; "0" clears.
        QTest::newRow("chk2 alone") << QStringList{"chk2=5", "chk3=0"} << "centred"
                                    << "100"
                                    << "0.1" << QByteArray();
        // Integers are stored in decimal: hexadecimal is no number.
        QTest::newRow("hexadecimal is no number")
            << QStringList{"Left=0x20", "Top=$20", "chk2=0x1", "chk4=$1"} << "centred"
            << "000"
            << "0.1" << QByteArray();
        // Values outside the signed 32-bit range count as no number: the window is centred and the
        // boxes are clear.
        QTest::newRow("beyond 32 bits is no number")
            << QStringList{"Left=2147483648", "Top=-2147483649", "chk3=4294967297",
                           "chk4=99999999999999999999999999"}
            << "centred"
            << "000"
            << "0.1" << QByteArray();
        // The largest 32-bit value still parses and is then clamped like 5000.
        QTest::newRow("32-bit limit pulled back")
            << QStringList{"Left=2147483647", "Top=2147483647"} << "clamped"
            << "000"
            << "0.1" << QByteArray();
        // 64 KiB of pseudo-random bytes from a fixed seed. The file is identical on every run, so
        // a failure can be reproduced.
        QByteArray garbage(64 * 1024, '\0');
        quint32 seed = 12345;
        for (char& byte : garbage) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<char>(seed >> 24);
        }
        QTest::newRow("binary garbage file") << QStringList{} << "centred"
                                             << "000"
                                             << "0.1" << garbage;
        // A valid group whose values are bytes that form no number. Every setting falls back to
        // its default.
        QTest::newRow("binary garbage values")
            << QStringList{} << "centred"
            << "000"
            << "0.1"
            << QByteArray("[AcadVNX]\r\nLeft=\x01\xff\xfe\r\nTop=\x7f\x80\r\nchk2=\x80\r\n"
                          "chk3=\x01\r\nchk4=\xef\xbb\xbf\r\n");
        // Valid keys followed by over a megabyte of ';'. The row expects the same result as having
        // no file, so none of those keys take effect.
        QByteArray huge("[AcadVNX]\nLeft=-50\nTop=7\nchk4=1\nedt1=0.5\n");
        huge.append(QByteArray(1100 * 1024, ';')).append('\n');
        QTest::newRow("huge file") << QStringList{} << "centred"
                                   << "000"
                                   << "0.1" << huge;
    }
    void settingsAtStart() {
        QFETCH(QStringList, stored);
        QFETCH(QString, where);
        QFETCH(QString, ticked);
        QFETCH(QString, edt1);
        QFETCH(QByteArray, raw);
        // `raw` takes precedence; an empty `stored` with empty `raw` leaves no file at all.
        if (!raw.isEmpty()) {
            QFile file(iniPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(raw), raw.size());
        } else if (!stored.isEmpty()) {
            QList<QPair<QString, QString>> values;
            for (const QString& pair : stored) {
                // Splits at the first '=': "Top=" gives key Top with an empty value.
                values.append({pair.section('=', 0, 0), pair.section('=', 1)});
            }
            writeSettings(iniPath(), values);
        }
        MainWindow w(iniPath());
        // Expected positions use the frame's outer size, not the client size.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QSize outer = w.frameGeometry().size();
        QPoint expected;
        if (where == "centred") {
            // Integer division, e.g. screen width 800 and frame width 641 give x = 79.
            expected = {(screen.width() - outer.width()) / 2,
                        (screen.height() - outer.height()) / 2};
        } else if (where == "clamped") {
            expected = {screen.width() - outer.width(), screen.height() - outer.height()};
        } else {
            // A literal "x,y", e.g. "-50,7" gives QPoint(-50, 7).
            expected = {where.section(',', 0, 0).toInt(), where.section(',', 1).toInt()};
        }
        QCOMPARE(w.pos(), expected);
        const QString boxes = QString("%1%2%3")
                                  .arg(checkBox(w, "CheckBox2")->isChecked() ? 1 : 0)
                                  .arg(checkBox(w, "CheckBox3")->isChecked() ? 1 : 0)
                                  .arg(checkBox(w, "CheckBox4")->isChecked() ? 1 : 0);
        QCOMPARE(boxes, ticked);
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), edt1);
        // The form's model must agree with the CheckBox3 widget.
        QCOMPARE(w.Form().CheckBox3.Checked, ticked[1] == '1');
    }

    void enterBoxesExcludeEachOther() {
        MainWindow w(iniPath());
        w.show();
        QCheckBox* right = checkBox(w, "CheckBox2");
        QCheckBox* down = checkBox(w, "CheckBox3");
        // Clicks 6 pixels in at half height, which lands on the indicator rather than only the
        // caption.
        const auto click = [](QCheckBox* box) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        };
        click(right);
        QVERIFY(right->isChecked() && !down->isChecked());
        // Ticking the down box clears the right box, and the form model follows.
        click(down);
        QVERIFY(!right->isChecked() && down->isChecked());
        QVERIFY(w.Form().CheckBox3.Checked && !w.Form().CheckBox2.Checked);
        click(right);
        QVERIFY(right->isChecked() && !down->isChecked());
        // Only ticking clears the other box; unticking right leaves down as it was.
        click(right); // unchecking changes nothing else
        QVERIFY(!right->isChecked() && !down->isChecked());
    }

    // Each click of the up arrow of UpDown1 steps it and sets the fixed rows to its position + 1
    // while that leaves a scrollable row.
    void fixedRowsSpinner_data() {
        // `rows` is the grid's row count. The list gives the expected fixed rows after each click
        // of the up arrow.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("fixedAfterEachClick");
        // Four rows: positions 1, 2, 2 give 2, 3, 3 fixed rows. Three rows stay at 2 fixed rows,
        // because 3 would leave no scrollable row.
        QTest::newRow("4 rows") << 4 << QList<int>{2, 3, 3};
        QTest::newRow("3 rows") << 3 << QList<int>{2, 2, 2};
    }
    void fixedRowsSpinner() {
        QFETCH(int, rows);
        QFETCH(QList<int>, fixedAfterEachClick);
        MainWindow w(iniPath());
        w.show();
        w.Form().StringGrid1.SetRowCount(rows);
        auto* spinner = w.findChild<gui::Spinner*>(QStringLiteral("UpDown1"));
        auto* buddy = w.findChild<QLineEdit*>(QStringLiteral("Edit2"));
        // The grid starts with one fixed row before any click.
        QCOMPARE(w.Form().StringGrid1.FixedRows(), 1);
        for (int i = 0; i < fixedAfterEachClick.size(); ++i) {
            QTest::mouseClick(spinner->IncrementButton(), Qt::LeftButton);
            // The buddy shows the position, which stops at 2 however often the arrow is clicked.
            QCOMPARE(buddy->text(), QString::number(std::min(i + 1, 2)));
            QCOMPARE(w.Form().StringGrid1.FixedRows(), fixedAfterEachClick[i]);
        }
        // Stepping down to 1 gives 1 + 1 = 2 fixed rows for both row counts.
        QTest::mouseClick(spinner->DecrementButton(), Qt::LeftButton);
        QCOMPARE(buddy->text(), QStringLiteral("1"));
        QCOMPARE(w.Form().StringGrid1.FixedRows(), 2);
    }

    void fixedColumnsSpinner() {
        MainWindow w(iniPath());
        w.show();
        // With three columns, the second click moves the spinner to 2. The fixed columns stay at
        // 2, since 3 would leave no scrollable column.
        w.Form().StringGrid1.SetColCount(3);
        auto* spinner = w.findChild<gui::Spinner*>(QStringLiteral("UpDown2"));
        QTest::mouseClick(spinner->IncrementButton(), Qt::LeftButton);
        QCOMPARE(w.Form().StringGrid1.FixedCols(), 2);
        QTest::mouseClick(spinner->IncrementButton(), Qt::LeftButton);
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("Edit3"))->text(), QStringLiteral("2"));
        QCOMPARE(w.Form().StringGrid1.FixedCols(), 2);
    }

    void closeWritesAllSixKeys() {
        {
            // Each window lives in its own block, so it is destroyed before the next one reads the
            // file.
            MainWindow w(iniPath());
            w.show();
            QVERIFY(w.close());
            QSettings ini(iniPath(), QSettings::IniFormat);
            ini.beginGroup(QStringLiteral("AcadVNX"));
            // Exactly six keys: Left, Top, chk2, chk3, chk4 and edt1, with no extras.
            QCOMPARE(ini.childKeys().size(), 6);
            QCOMPARE(ini.value("Left").toInt(), w.pos().x());
            QCOMPARE(ini.value("Top").toInt(), w.pos().y());
            for (const char* key : {"chk2", "chk3", "chk4"}) {
                QCOMPARE(ini.value(key).toString(), QStringLiteral("0"));
            }
            QCOMPARE(ini.value("edt1").toString(), QStringLiteral("0.1"));
        }
        // What the user changed is what the next start reads.
        {
            MainWindow w(iniPath());
            w.show();
            // A negative x is stored and read back as is, matching the "Left -50 kept" row.
            w.move(-50, 33);
            QTest::mouseClick(checkBox(w, "CheckBox4"), Qt::LeftButton, {}, QPoint(6, 8));
            auto* edit1 = w.findChild<QLineEdit*>(QStringLiteral("Edit1"));
            // Selecting all first makes the typed text replace "0.1" rather than extend it.
            edit1->selectAll();
            QTest::keyClicks(edit1, "0.25");
            QVERIFY(w.close());
        }
        // A fresh window built from the file written on close.
        MainWindow again(iniPath());
        QCOMPARE(again.pos(), QPoint(-50, 33));
        QVERIFY(checkBox(again, "CheckBox4")->isChecked());
        QCOMPARE(again.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(),
                 QStringLiteral("0.25"));
    }

    // A settings file that cannot be written is reported, and the window closes all the same.
    void failedSettingsWriteIsReportedAndWindowCloses() {
        // A file named "not-a-folder" makes "not-a-folder/sub" impossible to create, so writing
        // the settings fails.
        const QString blocker = m_dir.filePath(QStringLiteral("not-a-folder"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString unwritable = blocker + QStringLiteral("/sub/verinox.ini");
        MainWindow w(unwritable);
        guitest::MessageBoxes boxes;
        // Attached before show so the warning on close is captured and answered without blocking.
        boxes.Attach(w);
        w.show();
        // close() still succeeds and hides the window after the failed write.
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        // Exactly one warning, naming the path that could not be written.
        QCOMPARE(boxes.shown.size(), std::size_t{1});
        QCOMPARE(boxes.shown[0].icon, QMessageBox::Warning);
        QVERIFY2(boxes.shown[0].text.contains(QStringLiteral("sub")),
                 qPrintable(boxes.shown[0].text));
    }

    // An exception that escapes a handler shows its text, and the window goes on working.
    void exceptionInHandlerIsShownAndWindowStaysUsable() {
        MainWindow w(iniPath());
        guitest::MessageBoxes boxes;
        boxes.Attach(w);
        w.show();
        gui::GridView& grid = w.StringGrid1();
        // The double-click handler throws. The window must catch the exception, show its text as
        // it stands in a critical box, and keep running.
        grid.onDblClick = [] { throw std::runtime_error("セルを読めません"); };
        // Clicks at the centre of cell (1, 1) in viewport coordinates.
        const QPoint cell = grid.CellRect(1, 1)->center();
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(boxes.shown.size(), std::size_t{1});
        QCOMPARE(boxes.shown[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("セルを読めません"));

        // After the error a single click still moves the current cell, and a box still toggles, so
        // the window keeps working.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(2, 2)->center());
        QCOMPARE(w.Form().StringGrid1.Current(), (grid::CellPos{2, 2}));
        QTest::mouseClick(checkBox(w, "CheckBox4"), Qt::LeftButton, {}, QPoint(6, 8));
        QVERIFY(w.Form().CheckBox4.Checked);
        QVERIFY(w.close());
    }
};

// Expands to a main that prepares the environment before QApplication exists, installs the font
// substitutions, then runs every slot of the test class.
VERINOX_GUI_TEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
