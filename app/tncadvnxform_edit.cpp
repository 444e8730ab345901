// SPDX-License-Identifier: Apache-2.0

// The grid editing handlers of the main window.

#include "app/copygrid.h"
#include "app/tncadvnxform.h"
#include "app/virtualkeys.h"
#include "edit/blockedit.h"
#include "edit/candidatelist.h"
#include "edit/clipboardtext.h"
#include "edit/navigation.h"

#include <exception>

namespace app {

namespace {

constexpr char16_t kLineFeed = u'\n'; // what Ctrl+Enter types
constexpr char16_t kReturn = u'\r';
constexpr char16_t kEscape = u'\x1B';

constexpr int kClipboardAttempts = 10;
constexpr std::uint32_t kClipboardRetryMs = 250;

// StringGrid1's designed place in the window; the candidate popup is placed from the current
// cell's offset plus this.
constexpr int kGridLeft = 8;
constexpr int kGridTop = 41;

// The popup stands this far right of and above the point CellScreenPos gives.
constexpr int kPopupOffsetX = 40;
constexpr int kPopupGapY = 20;

} // namespace

void TncadVNXForm::wireGridEvents() {
    StringGrid1.OnSelectCell = [this](int col, int row, bool& canSelect) {
        StringGrid1SelectCell(col, row, canSelect);
    };
    StringGrid1.OnClick = [this] { StringGrid1Click(); };
    StringGrid1.OnFixedCellClick = [this](int col, int row) {
        StringGrid1FixedCellClick(col, row);
    };
    StringGrid1.OnGetEditText = [this](int col, int row, std::u16string& text) {
        StringGrid1GetEditText(col, row, text);
    };
    StringGrid1.OnSetEditText = [this](int col, int row, const std::u16string& text) {
        StringGrid1SetEditText(col, row, text);
    };
    StringGrid1.OnDrawCell = [this](int col, int row, grid::PixelRect rect, grid::DrawState state) {
        StringGrid1DrawCell(col, row, rect, state);
    };
}

// --- navigation, selection and status -------------------------------------------------------

void TncadVNXForm::StringGrid1KeyPress(char16_t& key) {
    // CheckBox2 decides when both are ticked.
    const edit::EnterDirection direction = CheckBox2.Checked   ? edit::EnterDirection::Right
                                           : CheckBox3.Checked ? edit::EnterDirection::Down
                                                               : edit::EnterDirection::None;
    if (m_host.IsKeyDown(ModifierKey::Ctrl)) {
        if (key == kLineFeed) {
            key = 0;
            Log(u"[Ctrl]+[Enter]");
            if (Button2.Enabled) {
                Button2Click();
            }
        } else if (key == u' ') {
            key = 0;
            Log(u"[Ctrl]+[Space]");
            makeInputList();
        }
    } else if (m_host.IsKeyDown(ModifierKey::Shift)) {
        if (key == kReturn) {
            key = 0;
            Log(u"[Shift]+[Enter]");
            edit::MoveBackward(StringGrid1, direction);
        }
    } else if (key == kReturn) {
        // Not swallowed: the grid's own Enter then opens the editor on the new cell.
        edit::MoveForward(StringGrid1, direction);
    } else if (key == kEscape) {
        Log(u"[ESC]");
        bool undone = false;
        try {
            undone = StringGrid1.EditorUndo();
        } catch (const std::exception&) {
            undone = false;
        }
        if (!undone) {
            Log(u"UNDO 失敗");
        }
    }
    if (CheckBox4.Checked && key >= u'a' && key <= u'z') {
        key = static_cast<char16_t>(key - u'a' + u'A');
    }
}

void TncadVNXForm::StringGrid1EnterKey() {
    if (StringGrid1.EditorMode()) {
        StringGrid1.HideEditor();
    } else {
        StringGrid1.ShowEditor();
    }
}

void TncadVNXForm::StringGrid1MouseDown(MouseButton button, grid::CellPos cell) {
    if (button != MouseButton::Left || !StringGrid1.IsDataCell(cell)) {
        return;
    }
    startCol = cell.col;
    startRow = cell.row;
}

void TncadVNXForm::StringGrid1MouseMove(grid::CellPos cell) {
    if (startCol < 0 || startRow < 0 || cell.col < 0 || cell.row < 0) {
        return;
    }
    if ((cell.col == startCol && cell.row == startRow) ||
        (cell.col == moveCol && cell.row == moveRow)) {
        return;
    }
    const grid::CellRect rect = edit::DragSelection(StringGrid1, {startCol, startRow}, cell);
    // The grid may have been rebuilt since the drag began.
    if (!StringGrid1.IsValid(rect.left, rect.top) ||
        !StringGrid1.IsValid(rect.right, rect.bottom)) {
        return;
    }
    StringGrid1.SetSelection(rect);
    StringGrid1.Invalidate();
    moveCol = cell.col;
    moveRow = cell.row;
}

void TncadVNXForm::StringGrid1MouseUp(MouseButton /*button*/, grid::CellPos /*cell*/) {
    startCol = -1;
    startRow = -1;
    StringGrid1.Invalidate();
}

void TncadVNXForm::StringGrid1FixedCellClick(std::int32_t col, std::int32_t row) {
    const auto rect = edit::HeaderSelection(StringGrid1, col, row);
    if (!rect) {
        return;
    }
    StringGrid1.SetSelection(*rect);
    StringGrid1.Invalidate();
}

void TncadVNXForm::StringGrid1SelectCell(std::int32_t col, std::int32_t /*row*/,
                                         bool& /*canSelect*/) {
    if (col != clickCol) {
        // "更新" creates a new drawing text only as a copy of a text of the same column.
        const std::u16string status =
            edit::ColumnHasObject(StringGrid1, col) ? u"" : u"新規作成不可";
        if (StatusPanels[1] != status) {
            StatusPanels[1] = status;
            stateChanged();
        }
    }
    clickCol = col;
}

void TncadVNXForm::StringGrid1Click() {
    const std::int64_t id = StringGrid1.Objects(StringGrid1.Col(), StringGrid1.Row());
    // The cell edited before the previous click: its typed text now belongs to the snapshot.
    // A position left over from a larger, earlier table is skipped.
    if (edtColOld > 0 && edtRowOld > 0 && StringGrid1.IsValid(edtColOld, edtRowOld) &&
        StringGrid2.IsValid(edtColOld, edtRowOld) &&
        StringGrid2.Cells(edtColOld, edtRowOld) != StringGrid1.Cells(edtColOld, edtRowOld)) {
        StringGrid2.SetCells(edtColOld, edtRowOld, StringGrid1.Cells(edtColOld, edtRowOld));
    }
    edtColOld = edtCol;
    edtRowOld = edtRow;
    if (StringGrid1.Col() > 0 && StringGrid1.Row() > 0) {
        saveRect = editRect;
    }
    StatusPanels[0] = edit::IdStatusText(id);
    stateChanged();
}

void TncadVNXForm::StringGrid1SetEditText(std::int32_t col, std::int32_t row,
                                          const std::u16string& /*text*/) {
    edtCol = col;
    edtRow = row;
    editRect = StringGrid1.Selection();
}

void TncadVNXForm::StringGrid1DblClick() {
    Log(u"[DblClick]");
    makeInputList();
}

void TncadVNXForm::StringGrid1DrawCell(std::int32_t col, std::int32_t row, grid::PixelRect rect,
                                       grid::DrawState state) {
    // Selected and focused cells too: only the fixed state counts.
    if (state.fixed || edit::ColumnHasObject(StringGrid1, col)) {
        return;
    }
    CellCanvas& canvas = m_host.GridCanvas();
    // 4 pixels into the cell to the left, and over the grid lines right and below.
    canvas.FillRect({rect.left - 4, rect.top, rect.right + 1, rect.bottom + 1},
                    SystemColour::BtnFace);
    canvas.DrawText(rect, StringGrid1.Cells(col, row));
}

// --- undo -----------------------------------------------------------------------------------

void TncadVNXForm::StringGrid1GetEditText(std::int32_t col, std::int32_t row,
                                          std::u16string& /*text*/) {
    FUndoCells.Add(StringGrid1, col, row);
}

void TncadVNXForm::SpeedButton1Click() {
    FUndoCells.Undo(StringGrid1);
    stateChanged();
}

void TncadVNXForm::UNDO1Click() {
    RestoreSnapshot(StringGrid1, StringGrid2);
}

void TncadVNXForm::RestoreSnapshot(grid::StringGrid& grid, grid::StringGrid& snapshot) {
    if (refuseBlockCommand()) {
        return;
    }
    UNDO1.Enabled = true;
    CopyGrid(snapshot, grid);
    // saveRect may stem from an earlier, larger table or still be all 0 (the header corner):
    // the restore stays within the data cells.
    grid.SetSelection(edit::ClipToDataCells(grid, saveRect));
    // Each a move of its own (select and click events): a multi-column saveRect ends on its
    // bottom-left cell, a one-column one on its top cell.
    grid.SetCol(grid.Selection().left);
    grid.SetRow(grid.Selection().top);
    stateChanged();
}

// --- clipboard and block edits ----------------------------------------------------------------

void TncadVNXForm::StringGrid1KeyUp(std::uint16_t& key, bool ctrl) {
    if (key == vk::kDelete) {
        if (refuseBlockCommand()) {
            return;
        }
        Log(u"[DELETE]");
        key = 0;
        ClearSelection(StringGrid1, StringGrid2);
    }
    if (!ctrl) {
        return;
    }
    switch (key) {
    case vk::kX:
    case vk::kC: {
        const bool cut = key == vk::kX;
        if (cut && refuseBlockCommand()) {
            return;
        }
        key = 0;
        CopySelection(StringGrid1);
        if (cut) {
            Log(u"[Ctrl]+[X]");
            ClearSelection(StringGrid1, StringGrid2);
        } else {
            Log(u"[Ctrl]+[C]");
        }
        ScrollLogToTop();
        return;
    }
    case vk::kV:
        if (refuseBlockCommand()) {
            return;
        }
        Log(u"[Ctrl]+[V]");
        key = 0;
        PasteSelection(StringGrid1, StringGrid2);
        return;
    case vk::kZ:
        if (refuseBlockCommand()) {
            return;
        }
        Log(u"[Ctrl]+[Z]");
        RestoreSnapshot(StringGrid1, StringGrid2);
        return;
    case vk::kA:
        Log(u"[Ctrl]+[A]");
        StringGrid1.SetSelection({StringGrid1.FixedCols(), StringGrid1.FixedRows(),
                                  StringGrid1.ColCount() - 1, StringGrid1.RowCount() - 1});
        StringGrid1.Invalidate();
        return;
    default:
        return;
    }
}

void TncadVNXForm::CopySelection(grid::StringGrid& grid) {
    std::u16string text = edit::SelectionText(grid, grid.Selection());
    if (text.empty()) {
        return;
    }
    if (PutClipboardText(text, kClipboardAttempts)) {
        Memo1.SetText(std::move(text));
        stateChanged();
    } else {
        m_host.ShowMessage(u"クリップボードへのコピーに失敗しました．");
    }
}

bool TncadVNXForm::PutClipboardText(const std::u16string& text, int attempts) {
    for (; attempts > 0; --attempts) {
        if (m_host.TrySetClipboardText(text)) {
            return true;
        }
        // Another program may hold the clipboard open for a moment.
        m_host.Sleep(kClipboardRetryMs);
    }
    return false;
}

void TncadVNXForm::ClearSelection(grid::StringGrid& grid, grid::StringGrid& snapshot) {
    if (refuseBlockCommand()) {
        return;
    }
    saveRect = grid.Selection();
    CopyGrid(grid, snapshot);
    edit::ClearCells(grid, saveRect);
    stateChanged();
}

void TncadVNXForm::PasteSelection(grid::StringGrid& grid, grid::StringGrid& snapshot) {
    if (refuseBlockCommand()) {
        return;
    }
    saveRect = grid.Selection();
    CopyGrid(grid, snapshot);
    const edit::TextBlock rows = edit::PasteRows(m_host.ClipboardText());
    edit::PasteBlock(grid, rows, grid.Selection());
    stateChanged();
}

void TncadVNXForm::N1Click() {
    if (refuseBlockCommand()) {
        return;
    }
    CopySelection(StringGrid1);
    ClearSelection(StringGrid1, StringGrid2);
}

void TncadVNXForm::N2Click() {
    CopySelection(StringGrid1);
}

void TncadVNXForm::N3Click() {
    PasteSelection(StringGrid1, StringGrid2);
}

void TncadVNXForm::ScrollLogToTop() {
    Memo1.ScrollLines(-Memo1.CaretLine());
    Memo1.SetCaretPos(0);
    stateChanged();
}

// --- candidate list ---------------------------------------------------------------------------

bool TncadVNXForm::makeInputList() {
    std::vector<std::u16string> candidates =
        edit::CollectCandidates(StringGrid1, StringGrid1.Col());
    if (candidates.empty()) {
        return false;
    }
    edit::SortCandidates(candidates);

    const Point p = CellScreenPos();
    const Size popup = m_host.CandidateListSize();
    Point topLeft{p.x + kPopupOffsetX, p.y - popup.height - kPopupGapY};
    // Kept on the screen that holds the cell; it may cover the cell.
    const grid::PixelRect screen = m_host.ScreenAt(p);
    if (topLeft.x + popup.width > screen.right) {
        topLeft.x = screen.right - popup.width;
    }
    if (topLeft.x < screen.left) {
        topLeft.x = screen.left;
    }
    if (topLeft.y < screen.top) {
        topLeft.y = screen.top;
    }

    const std::optional<int> chosen = m_host.ShowCandidateList(candidates, topLeft);
    if (chosen && *chosen >= 0 && static_cast<std::size_t>(*chosen) < candidates.size()) {
        // Written without the editor: the snapshot does not see it until the next one.
        StringGrid1.SetCells(StringGrid1.Col(), StringGrid1.Row(),
                             std::move(candidates[static_cast<std::size_t>(*chosen)]));
        stateChanged();
    }
    return true;
}

Point TncadVNXForm::CellScreenPos() {
    Point p{kGridLeft, kGridTop};
    const std::int32_t col = StringGrid1.Col();
    const std::int32_t row = StringGrid1.Row();
    if (col > 0) {
        for (std::int32_t c = StringGrid1.LeftCol(); c < col; ++c) {
            p.x += StringGrid1.ColWidths(c);
        }
    }
    if (row > 0) {
        for (std::int32_t r = StringGrid1.TopRow(); r < row; ++r) {
            p.y += StringGrid1.RowHeights(r);
        }
    }
    return m_host.GridClientToScreen(p);
}

// --- find and replace -------------------------------------------------------------------------

void TncadVNXForm::N21Click() {
    if (refuseBlockCommand()) {
        return;
    }
    const grid::CellRect selection = StringGrid1.Selection();
    nTextTikanForm.Edit1 = StringGrid1.Cells(selection.left, selection.top);
    stateChanged();
    if (!m_host.ShowReplaceDialog(nTextTikanForm) || refuseBlockCommand()) {
        return;
    }
    CopyGrid(StringGrid1, StringGrid2);
    saveRect = StringGrid1.Selection();
    // Read once: the texts are not looked at again while the cells change.
    const std::u16string search = nTextTikanForm.Edit1;
    const std::u16string replacement = nTextTikanForm.Edit2;
    edit::ReplaceInCells(StringGrid1, saveRect, search, replacement);
    stateChanged();
}

} // namespace app
