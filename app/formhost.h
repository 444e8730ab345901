#pragma once

#include <cstdint>
#include <string>

namespace app {

// What only a real desktop can do for the main window. The desktop implements it over its
// widgets; tests implement it with a recording fake.
class FormHost {
public:
    virtual ~FormHost() = default;

    // Lets pending window events run (repaint, progress, user input) and returns.
    virtual void ProcessMessages() = 0;
    // Shows a message box with an OK button and waits until it is closed.
    virtual void ShowMessage(const std::u16string& text) = 0;
    // Width in pixels of a text drawn in the main grid's font.
    [[nodiscard]] virtual int TextWidth(const std::u16string& text) = 0;

    // The main window: minimised while the user picks in the CAD, then set back to the
    // normal state and brought to the front.
    virtual void MinimizeWindow() = 0;
    virtual void RestoreWindow() = 0;

    // Puts a text on the system clipboard, replacing its content. False when the clipboard
    // cannot be opened or written (it may be held by another program).
    virtual bool TrySetClipboardText(const std::u16string& text) = 0;
    // The clipboard's text; empty when it holds no text.
    [[nodiscard]] virtual std::u16string ClipboardText() = 0;

    // Milliseconds since some fixed moment, wrapping at 2^32.
    [[nodiscard]] virtual std::uint32_t TickCount() = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;

    // The form's visible state changed (captions, check marks, log, panels, progress, enabled
    // states); the desktop mirrors it into its widgets.
    virtual void StateChanged() {}
};

} // namespace app
