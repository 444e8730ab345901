// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "app/formhost.h"
#include "app/memo.h"
#include "cadlink/automation.h"
#include "cadlink/windowlink.h"
#include "cadlink/windowsystem.h"
#include "edit/undocells.h"
#include "grid/cellpos.h"
#include "grid/stringgrid.h"
#include "table/drawingupdate.h"
#include "table/tablemodel.h"
#include "zenHanUtil/zenhanutil.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace app {

struct ButtonState {
    std::u16string Caption;
    bool Enabled = true;
};

struct CheckBoxState {
    std::u16string Caption;
    bool Checked = false;
};

struct UpDownState {
    int Position = 0;
    int Min = 0;
    int Max = 2;
    bool Enabled = true;
};

struct ProgressBarState {
    int Min = 0;
    int Max = 100;
    int Position = 0;
};

struct MenuItemState {
    std::u16string Caption;
    bool Enabled = true;
};

// The main window, headless: the state of every control as plain data and every handler.
// The desktop mirrors this state into widgets and calls the handlers from widget events; what
// only a desktop can do is asked of the FormHost.
class TncadVNXForm {
public:
    explicit TncadVNXForm(FormHost& host);
    TncadVNXForm(const TncadVNXForm&) = delete;
    TncadVNXForm& operator=(const TncadVNXForm&) = delete;

    // --- controls -------------------------------------------------------------------------
    std::u16string Caption = u"Verinox  2023.2.10";
    ButtonState Button1{u"取得", true};
    ButtonState Button2{u"更新 (Ctrl+Enter) ", false};
    ButtonState SpeedButton1{u"UNDO", true};
    std::u16string Edit1Text = u"0.1"; // the tolerance
    std::u16string Edit2Text = u"0";   // shows UpDown1's position
    std::u16string Edit3Text = u"0";   // shows UpDown2's position
    UpDownState UpDown1;               // fixed rows
    UpDownState UpDown2;               // fixed columns
    CheckBoxState CheckBox2{u"Enter:[→]"};
    CheckBoxState CheckBox3{u"Enter:[↓]"};
    CheckBoxState CheckBox4{u"a -> A"};
    grid::StringGrid StringGrid1{40, 20};
    grid::StringGrid StringGrid2{40, 22}; // the snapshot, never shown
    Memo Memo1;
    ProgressBarState ProgressBar1;
    std::array<std::u16string, 3> StatusPanels{u"", u"", u"入力候補表示 = [Ctrl+Space] / DblClick"};
    MenuItemState N6{u"更新", false};
    MenuItemState UNDO1{u"UNDO ( Ctrl + Z )", false};

    // --- fields ---------------------------------------------------------------------------
    std::int32_t startCol = -1;
    std::int32_t startRow = -1;
    std::int32_t moveCol = 0;
    std::int32_t moveRow = 0;
    std::int32_t clickCol = 0;
    std::int32_t edtCol = 0;
    std::int32_t edtRow = 0;
    std::int32_t edtColOld = 0;
    std::int32_t edtRowOld = 0;
    // The selection that belongs to the snapshot, and the selection at the last edit.
    grid::CellRect saveRect{};
    grid::CellRect editRect{};

    // The drawn table behind the grid.
    table::TableModel Model;
    // What the last "更新" did, for callers that report it (the command line).
    table::UpdateResult LastUpdate;

    // --- option handlers ------------------------------------------------------------------
    // The two Enter-direction boxes exclude each other.
    void CheckBox2Click();
    void CheckBox3Click();
    // The spinners already show their new position; they freeze header rows and columns.
    void UpDown1Click();
    void UpDown2Click();

    // --- the CAD --------------------------------------------------------------------------
    // Where the running CAD is found and the desktop's windows that hold its main window.
    // Both must outlive the form. Without them the CAD never counts as running.
    void AttachCad(cadlink::CadServer& server, cadlink::WindowSystem& windows);
    // The server and window system attached last (null before the first AttachCad).
    [[nodiscard]] const cadlink::CadServer* AttachedServer() const { return m_cadServer; }
    [[nodiscard]] const cadlink::WindowSystem* AttachedWindows() const { return m_windows; }

    // "取得": the user picks the table in the CAD; its lines and texts become the grid. Edits
    // that "更新" has not written yet are thrown away only when the user agrees.
    void Button1Click();
    // "更新": the grid's changes are written back into the drawing.
    void Button2Click();
    // The popup menu's "更新" runs the same.
    void N6Click() { Button2Click(); }

    // True while a command that lets pending events run is under way; starting another such
    // command meanwhile does nothing, and the desktop waits for it before closing.
    [[nodiscard]] bool Busy() const { return m_busy; }
    // Whether a CAD (a drawing) is there for "取得" and "更新" to talk to.
    [[nodiscard]] bool CadRunning() { return cadRunning(); }
    // Whether "更新" can write a line break into data cell (col, row) of StringGrid1: the CAD
    // offers multi-line texts, and the cell's text is one or, for a cell without a text, the
    // new one would be copied from one (its column's reference text). Only there does the
    // editor take the grid's line-break mark for a line break; elsewhere it is a character.
    [[nodiscard]] bool CellTakesLineBreaks(std::int32_t col, std::int32_t row);

    // --- width conversion ---------------------------------------------------------------------
    // The ten conversion items of the popup menu share this handler; the item clicked tells
    // which conversion. Takes the snapshot, then converts every selected cell.
    void N8Click(zenHanUtil::Conversion conversion);

    // --- acquisition ------------------------------------------------------------------------
    // Rebuilds boundaries and grid from LineAry and TextAry with the tolerance in Edit1,
    // logs "Yoko = %d, Tate = %d", takes the snapshot and sets the update command's state.
    void Reconstruct();
    // The steps that end every acquisition: progress and status panels cleared, the spinners
    // enabled when the grid has rows or columns to freeze.
    void CloseAcquisition();

    // --- grid editing -----------------------------------------------------------------------
    // Navigation, selection and status; undo; clipboard and block edits; candidate list;
    // find and replace. Defined in tncadvnxform_edit.cpp.
    //
    // The block commands (cut, paste, Delete, Ctrl+Z, UNDO1, replace) rewrite the grid, and
    // while Busy() a long command is walking it: meanwhile they are refused without a word.

    // A typed character, before the grid sees it; setting key to 0 swallows it. Ctrl+Enter
    // (LF) runs "更新", Ctrl+Space the candidate list, Enter and Shift+Enter move by the
    // Enter option, Esc undoes the editor's last change, and with "a -> A" ticked a-z become
    // upper case. A CR left in key is the grid's own: the desktop then opens or closes the
    // editor (StringGrid1EnterKey).
    void StringGrid1KeyPress(char16_t& key);
    // The grid's own handling of an Enter that StringGrid1KeyPress left: opens the in-place
    // editor on the current cell when it is closed, closes it when it is open.
    void StringGrid1EnterKey();
    // Range selection by dragging. `cell` is the cell under the pointer, (-1, -1) on none.
    void StringGrid1MouseDown(MouseButton button, grid::CellPos cell);
    void StringGrid1MouseMove(grid::CellPos cell);
    void StringGrid1MouseUp(MouseButton button, grid::CellPos cell);
    // A click on a fixed cell: the corner selects all data cells, a row or column header its
    // row or column.
    void StringGrid1FixedCellClick(std::int32_t col, std::int32_t row);
    // Before the current cell moves: status panel 1 says "新規作成不可" while the target
    // column holds no drawing text. Always allows the move.
    void StringGrid1SelectCell(std::int32_t col, std::int32_t row, bool& canSelect);
    // After every click and every move of the current cell: folds the cell edited before the
    // previous click into the snapshot, points saveRect at the last edit, and shows the
    // cell's object id in status panel 0.
    void StringGrid1Click();
    // The editor wrote its text into (col, row).
    void StringGrid1SetEditText(std::int32_t col, std::int32_t row, const std::u16string& text);
    void StringGrid1DblClick();
    // After the view's own painting of a cell: cells of columns without drawing texts are
    // repainted on the button face, on the canvas the host gives.
    void StringGrid1DrawCell(std::int32_t col, std::int32_t row, grid::PixelRect rect,
                             grid::DrawState state);

    // The editor takes up (col, row): its text is recorded for the per-cell undo.
    void StringGrid1GetEditText(std::int32_t col, std::int32_t row, std::u16string& text);
    // "UNDO": takes back the newest per-cell record.
    void SpeedButton1Click();
    // "UNDO ( Ctrl + Z )": the block undo.
    void UNDO1Click();
    // Copies the snapshot back into the grid, selects saveRect (clipped to the data cells) and
    // makes its bottom-left cell current, or its top cell for a one-column saveRect.
    void RestoreSnapshot(grid::StringGrid& grid, grid::StringGrid& snapshot);
    [[nodiscard]] const edit::TUndoCells& UndoCells() const { return FUndoCells; }

    // A key released in the grid or its editor: Delete empties the selection; with the Ctrl
    // flag of the release, X cuts, C copies, V pastes, Z restores the snapshot and A selects
    // all data cells. `key` is the virtual-key code; set to 0 when swallowed.
    void StringGrid1KeyUp(std::uint16_t& key, bool ctrl);
    // Puts the selection on the clipboard (TAB between cells, CR LF after each row); on
    // success the log shows the copied text, on failure a message box says so.
    void CopySelection(grid::StringGrid& grid);
    // Tries `attempts` times, sleeping 250 ms after every failed attempt; true on success.
    bool PutClipboardText(const std::u16string& text, int attempts);
    // saveRect := the selection, snapshot taken, the selected cells emptied.
    void ClearSelection(grid::StringGrid& grid, grid::StringGrid& snapshot);
    // saveRect := the selection, snapshot taken, the clipboard's text pasted at the selection.
    void PasteSelection(grid::StringGrid& grid, grid::StringGrid& snapshot);
    void N1Click(); // "カット ( Ctrl + X )"
    void N2Click(); // "コピー ( Ctrl + C )"
    void N3Click(); // "ペースト ( Ctrl + V )"
    // Scrolls the log up by the caret's line number and puts the caret at the start.
    void ScrollLogToTop();

    // The candidate list of the current column next to the current cell; the value chosen is
    // written into the current cell. False when the column holds no non-blank text.
    bool makeInputList();
    // The current cell's offset in the scrolled area, plus the grid's designed place in the
    // window, in screen coordinates: where the candidate popup is placed from.
    [[nodiscard]] Point CellScreenPos();

    // "置換": replace-all in every cell of the selection, after the dialog is confirmed.
    void N21Click();
    // The replace dialog's state between uses.
    TnTextTikanFormState nTextTikanForm;

    // --- shared ----------------------------------------------------------------------------
    [[nodiscard]] FormHost& Host() { return m_host; }
    // Appends one line to the log.
    void Log(std::u16string_view line);

private:
    void stateChanged() { m_host.StateChanged(); }
    bool cadRunning();
    // Connects StringGrid1's events to the handlers of the same names.
    void wireGridEvents();
    // Grid editing: the per-cell undo list, and the block commands' refusal while busy.
    edit::TUndoCells FUndoCells;
    [[nodiscard]] bool refuseBlockCommand() const { return m_busy; }
    void harvest(cadlink::PickSet& pickSet, std::int32_t members);

    // Marks the form busy for one long command.
    class BusyScope {
    public:
        explicit BusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
        ~BusyScope() { m_busy = false; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        bool& m_busy;
    };

    FormHost& m_host;
    cadlink::CadServer* m_cadServer = nullptr;
    cadlink::WindowSystem* m_windows = nullptr;
    std::unique_ptr<cadlink::CadWindowLink> m_windowLink;
    bool m_busy = false;
};

} // namespace app
