// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QLineEdit>

namespace gui {

class GridView;

// The in-place editor of a GridView: a frameless text box over the current cell. It shows the
// grid's editor text and hands every change to the grid; what it does itself is what a text box
// does (caret, selection, its native copy, cut and paste). Its one-step undo is the grid's.
class GridEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit GridEditor(GridView& view);

    // The composition the input method is building, not yet part of the text.
    [[nodiscard]] const QString& Preedit() const { return m_preedit; }
    // Called when the grid opens its editor: a new typing run starts.
    void StartRun() { m_lastTyped = false; }
    // Handles a typed character that the key-press hook has already seen: `typed` as the key
    // carried it, `k` what the hook left of it.
    void TypeHooked(QKeyEvent* event, char16_t typed, char16_t k);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool event(QEvent* event) override;

private:
    void textWasEdited(const QString& text);
    // Finishes a composition as the input method would on Enter: the composed text goes in.
    void commitPreedit();

    GridView& m_view;
    QString m_preedit;
    // Set while a keystroke that types (a character, Backspace, Delete) is being handled, so
    // that consecutive keystrokes form one run for the undo.
    bool m_typing = false;
    bool m_lastTyped = false;
};

} // namespace gui
