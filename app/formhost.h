// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "grid/stringgrid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// A point and a size in screen pixels.
struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The modifier keys whose state the key handlers ask for.
enum class ModifierKey { Ctrl, Shift };
// The mouse buttons the grid's mouse handlers tell apart.
enum class MouseButton { Left, Right, Middle };

// Colours of the desktop's system palette.
enum class SystemColour {
    BtnFace, // the face of buttons and dialogs (clBtnFace)
};

// The surface a cell of the main grid is being painted on, after the grid's own painting.
class CellCanvas {
public:
    virtual ~CellCanvas() = default;
    virtual void FillRect(const grid::PixelRect& rect, SystemColour colour) = 0;
    // Draws text as one line, left-aligned at rect.left with no inset, vertically centred in
    // rect, in the cell's font, over the colour last filled.
    virtual void DrawText(const grid::PixelRect& rect, const std::u16string& text) = 0;
};

// The replace dialog "文字列置換" (TnTextTikanForm) as the form keeps it between uses: the
// search text (Edit1), the replacement (Edit2) and the box "大文字/小文字を無視" (CheckBox1,
// ticked when the dialog is created).
struct TnTextTikanFormState {
    std::u16string Edit1;
    std::u16string Edit2;
    bool CheckBox1 = true;
};

// What only a real desktop can do for the main window. The desktop implements it over its
// widgets; tests implement it with a recording fake.
class FormHost {
public:
    virtual ~FormHost() = default;

    // Lets pending window events run (repaint, progress, user input) and returns.
    virtual void ProcessMessages() = 0;
    // Shows a message box with an OK button and waits until it is closed.
    virtual void ShowMessage(const std::u16string& text) = 0;
    // Asks the user a yes/no question; true for yes. A host without a user answers yes.
    [[nodiscard]] virtual bool Confirm(const std::u16string& /*question*/) { return true; }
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

    // --- grid editing ---------------------------------------------------------------------
    // The state of a modifier key at this moment (not the state a queued key event carried).
    [[nodiscard]] virtual bool IsKeyDown(ModifierKey key) = 0;

    // The canvas of the main grid's cell being painted. Only asked from StringGrid1DrawCell,
    // which the view raises (StringGrid1.DrawCell) after its own painting of the cell.
    [[nodiscard]] virtual CellCanvas& GridCanvas() = 0;

    // A point in the main grid's client coordinates, in screen coordinates.
    [[nodiscard]] virtual Point GridClientToScreen(Point client) = 0;
    // The area of the screen that holds p, in screen coordinates; the primary screen's when
    // no screen holds it.
    [[nodiscard]] virtual grid::PixelRect ScreenAt(Point p) = 0;

    // The outer size of the candidate popup (it can be resized by the user).
    [[nodiscard]] virtual Size CandidateListSize() = 0;
    // Shows the candidate popup modally with its outer top-left corner at topLeft, the items in
    // the order given and the first one selected. Returns the index chosen (Enter or
    // double-click), or nullopt when the popup was cancelled (Esc, another program activated)
    // or closed without a selected item.
    virtual std::optional<int> ShowCandidateList(const std::vector<std::u16string>& items,
                                                 Point topLeft) = 0;

    // Shows the replace dialog modally over the main window with the texts and check state of
    // `dialog`, and writes back what the user left in it (also on cancel: the replacement
    // and the check box keep their state between uses). True for "実行" (OK), false for
    // "取り消し" or the close box.
    virtual bool ShowReplaceDialog(TnTextTikanFormState& dialog) = 0;

    // The form's visible state changed (captions, check marks, log, panels, progress, enabled
    // states); the desktop mirrors it into its widgets.
    virtual void StateChanged() {}
};

} // namespace app
