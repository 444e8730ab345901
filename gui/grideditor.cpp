// SPDX-License-Identifier: Apache-2.0

#include "gui/grideditor.h"

#include "gui/gridview.h"
#include "gui/keymap.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>

namespace gui {

namespace {

// Keys that move the current cell even while the editor is open. Left and Right do so only
// at the ends of the text.
bool movesCell(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

// Control characters the text box acts on itself: select all and copy. Cut (Ctrl+X) and paste
// (Ctrl+V) are left to the grid's block commands on the key's release: done by the text box
// first, they would change the cell before the block command takes its snapshot, and the
// block undo could no longer bring the cell's text back.
bool textBoxControl(char16_t c) {
    return c == 1 || c == 3;
}

} // namespace

GridEditor::GridEditor(GridView& view) : QLineEdit(view.viewport()), m_view(view) {
    setObjectName(QStringLiteral("InplaceEdit"));
    setFrame(false);
    // A right click shows the grid's popup menu; the text box's own menu would bypass the grid.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    hide();
    connect(this, &QLineEdit::textEdited, this, &GridEditor::textWasEdited);
}

bool GridEditor::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void GridEditor::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Enter during a composition only confirms the conversion.
    if (!m_preedit.isEmpty() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        commitPreedit();
        return;
    }
    const bool atStart = cursorPosition() == 0 && !hasSelectedText();
    const bool atEnd = cursorPosition() == text().size() && !hasSelectedText();
    if (movesCell(key) || (key == Qt::Key_Left && atStart) || (key == Qt::Key_Right && atEnd)) {
        m_view.Navigate(*event);
        return;
    }
    const std::optional<char16_t> typed = TypedCharacter(*event);
    if (!typed) {
        m_typing = key == Qt::Key_Delete;
        QLineEdit::keyPressEvent(event);
        m_typing = false;
        return;
    }
    TypeHooked(event, *typed, m_view.KeyPress(*typed));
}

void GridEditor::TypeHooked(QKeyEvent* event, char16_t typed, char16_t k) {
    const int key = event->key();
    grid::StringGrid& grid = m_view.Grid();
    switch (k) {
    case 0:
    case u'\n':
    case 27: // Esc never closes the editor
        return;
    case u'\r':
        m_view.EnterKey();
        return;
    case 26: // Ctrl+Z: the text box's one-step undo, which is the grid editor's
        m_view.Run([&grid] { grid.EditorUndo(); });
        m_lastTyped = false;
        return;
    default:
        break;
    }
    // The handler may have moved the current cell, which closes the editor.
    if (!grid.EditorMode()) {
        return;
    }
    if (k < 0x20 && k != u'\b') {
        if (textBoxControl(k)) {
            QLineEdit::keyPressEvent(event);
        }
        return;
    }
    m_typing = true;
    if (k != typed) {
        QKeyEvent changed(event->type(), key, event->modifiers(), QString(QChar(k)),
                          event->isAutoRepeat(), event->count());
        QLineEdit::keyPressEvent(&changed);
    } else {
        QLineEdit::keyPressEvent(event);
    }
    m_typing = false;
}

void GridEditor::keyReleaseEvent(QKeyEvent* event) {
    m_view.KeyUp(*event);
    QLineEdit::keyReleaseEvent(event);
    // Handled: passed on to the grid, the release would run its commands a second time.
    event->accept();
}

void GridEditor::inputMethodEvent(QInputMethodEvent* event) {
    // Every committed character goes through the key-press hook like a typed one.
    QString kept;
    for (const QChar c : event->commitString()) {
        const char16_t k = m_view.KeyPress(c.unicode());
        if (k != 0) {
            kept += QChar(k);
        }
    }
    if (!m_view.Grid().EditorMode()) {
        m_preedit.clear();
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    m_typing = true;
    QLineEdit::inputMethodEvent(&filtered);
    m_typing = false;
    m_preedit = event->preeditString();
    event->accept();
}

void GridEditor::commitPreedit() {
    QInputMethodEvent commit;
    commit.setCommitString(m_preedit);
    inputMethodEvent(&commit);
    QGuiApplication::inputMethod()->reset();
}

void GridEditor::textWasEdited(const QString& text) {
    const bool merge = m_typing && m_lastTyped;
    m_lastTyped = m_typing;
    m_view.EditorEdited(text, merge);
}

} // namespace gui
