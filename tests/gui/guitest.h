// SPDX-License-Identifier: Apache-2.0

#pragma once

// What every desktop test program shares: the environment the offscreen platform needs, the
// application object, and small helpers that drive the real widgets.

#include "gui/fonts.h"
#include "gui/mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

namespace guitest {

// Qt refuses a runtime folder that others may read; the offscreen platform is the default so
// that a test program started by hand runs without a display too.
inline void PrepareEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
    }
}

// The path of a screenshot the test keeps: in the folder the test command gives (under build/),
// else in ./screenshots; the folder is made when missing (empty when that fails).
inline QString ScreenshotPath(const QString& name) {
    const QString folder =
        qEnvironmentVariable("VERINOX_SCREENSHOT_DIR", QDir::current().filePath("screenshots"));
    if (!QDir().mkpath(folder)) {
        return {};
    }
    return QDir(folder).filePath(name);
}

// The message boxes a window showed, answered at once: with `answer` where the box has that
// button, else closed without a choice.
struct MessageBoxes {
    struct Shown {
        QMessageBox::Icon icon;
        QString text;
    };
    std::vector<Shown> shown;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;

    void Attach(gui::MainWindow& window) {
        window.MessageBoxHook = [this](QMessageBox& box) {
            shown.push_back({box.icon(), box.text()});
            if (QAbstractButton* button = box.button(answer)) {
                button->click();
            }
        };
    }
};

// A key typed as a user types it: press, then release, each with the text it carries. Japanese
// goes this way too (QTest::keyClicks fails on text outside Latin-1 in Qt 6.4).
inline void TypeKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// One press or one release sent to the widget that has the keyboard focus, as a keyboard
// sends them: a modifier is a key of its own, pressed before the letter and released after.
inline void PressKeyToFocus(int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target != nullptr);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
}
inline void ReleaseKeyToFocus(int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target != nullptr);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// A key sent to the widget that has the keyboard focus, as the window system sends it.
inline void TypeKeyToFocus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                           const QString& text = {}) {
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target != nullptr);
    TypeKey(target, key, modifiers, text);
}

} // namespace guitest

#define VERINOX_GUI_TEST_MAIN(TestClass)                                                           \
    int main(int argc, char* argv[]) {                                                             \
        guitest::PrepareEnvironment();                                                             \
        QApplication application(argc, argv);                                                      \
        gui::InstallFontSubstitutions();                                                           \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
