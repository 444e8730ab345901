// SPDX-License-Identifier: Apache-2.0

#include "gui/keymap.h"

namespace gui {

// Alt is tested before the key, so Alt with any key, Enter and Escape included, types nothing. The
// keys that have fixed characters come next. With Ctrl held, only letters and Space type.
// Otherwise the event's own text is used, but only when it is a single printable code unit.
std::optional<char16_t> TypedCharacter(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    if (mods.testFlag(Qt::AltModifier)) {
        return std::nullopt;
    }
    const int key = event.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter gives LF (10) and plain Enter gives CR (13), on the main keyboard and the
        // keypad alike.
        return ctrl ? u'\n' : u'\r';
    case Qt::Key_Escape:
        return char16_t{27};
    case Qt::Key_Backspace:
        return ctrl ? std::nullopt : std::optional<char16_t>(u'\b');
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return std::nullopt; // Tab moves between cells
    default:
        break;
    }
    // Ctrl+letter counts from 1, so Ctrl+A gives 1 and Ctrl+C gives 67 - 65 + 1 = 3. Any other
    // Ctrl combination types nothing.
    if (ctrl) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            return static_cast<char16_t>(key - Qt::Key_A + 1);
        }
        if (key == Qt::Key_Space) {
            return u' ';
        }
        return std::nullopt;
    }
    const QString text = event.text();
    // Empty text, from arrows or function keys, and text of two units, such as a surrogate pair,
    // are both refused.
    if (text.size() != 1) {
        return std::nullopt;
    }
    const char16_t c = text.at(0).unicode();
    // Control characters, DEL and a lone surrogate half are refused even when they arrive as one
    // code unit.
    if (c < 0x20 || c == 0x7F || QChar::isSurrogate(c)) {
        return std::nullopt;
    }
    return c;
}

int VirtualKey(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey; // the same codes
    }
    // F1 to F24 fall on one run of codes from 0x70, so F3 gives 0x70 + 2 = 0x72.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return 0x70 + (qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        // Keys not listed give 0, and so do Meta and the keypad operators.
        return 0;
    }
}

} // namespace gui
