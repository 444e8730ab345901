// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "grid/cellpos.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace grid {

// The state a cell is painted in, handed to OnDrawCell.
struct DrawState {
    bool fixed = false;
    bool selected = false;
    bool focused = false;
};

// A rectangle in pixels, right and bottom exclusive.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The headless string grid the table is edited in.
//
// Cells hold a UTF-16 string and a 64-bit object slot (0 = no object). The grid keeps the
// rules the editing handlers rely on:
//  1. SetCol/SetRow/MoveCurrent move the current cell and the anchor together (the selection
//     shrinks to the new cell). A move raises, in this order: OnSelectCell(target)
//     (canSelect = false cancels the move and nothing else happens); the open editor closes,
//     writing its cell while the selection is still the old one; the current cell (and the
//     anchor) change; OnClick. Setting Col or Row to the value it already has changes nothing
//     and raises nothing.
//  2. SetSelection(l, t, r, b) puts the anchor at (l, t) and the current cell at (r, b) as
//     given (not reordered) and raises neither OnSelectCell nor OnClick.
//  3. ClickCell on a data cell makes it current (raising as rule 1); on the current cell it
//     opens the editor instead; OnClick is raised once either way. On a fixed cell it raises
//     OnFixedCellClick only.
//  4. OnSetEditText is raised whenever the editor writes its text into its cell: after every
//     change of the editor's text, and once more when the editor closes.
//  5. DrawCell raises OnDrawCell; the view calls it after its own painting of each cell.
// Key presses reach the form's handlers through the desktop layer, not through the grid.
//
// Indexes outside the grid throw std::out_of_range. SetCol, SetRow and SetSelection accept any
// cell of the grid, fixed ones included: a click on the header of a frozen column selects that
// column's data rows, which puts the current cell into it, and Enter from there sets the next
// column or row, fixed or not. MoveCurrent and ExtendSelection (the arrow keys) move among the
// data cells only and throw std::out_of_range for a fixed cell.
class StringGrid {
public:
    static constexpr int kStartCount = 5;

    explicit StringGrid(int defaultColWidth = 40, int defaultRowHeight = 20);

    // --- size -------------------------------------------------------------------------
    [[nodiscard]] int RowCount() const { return m_rowCount; }
    [[nodiscard]] int ColCount() const { return m_colCount; }
    // New rows and columns are empty and get the default height and width. Fixed rows or
    // columns that would no longer be fewer than the count are lowered to count - 1; the
    // current cell, the anchor, LeftCol and TopRow are clamped into the data cells without
    // raising events. An editor open on a cell that disappears is closed without writing.
    // Counts below 1 throw std::out_of_range. Linear in the number of cells.
    void SetRowCount(int rows);
    void SetColCount(int cols);

    [[nodiscard]] int FixedRows() const { return m_fixedRows; }
    [[nodiscard]] int FixedCols() const { return m_fixedCols; }
    // Must stay below the count (std::out_of_range otherwise). The current cell and anchor are
    // moved onto the first data row/column if they fall into the fixed area; no select or
    // click events, but an open editor is closed as on any move of the current cell (rule 1).
    void SetFixedRows(int rows);
    void SetFixedCols(int cols);

    // --- cells ----------------------------------------------------------------------------
    [[nodiscard]] const std::u16string& Cells(int col, int row) const;
    // Setting the cell the open editor is on also shows the new text in the editor (and
    // clears the editor's undo, as replacing a text box's text does); no OnSetEditText.
    void SetCells(int col, int row, std::u16string text);
    [[nodiscard]] std::int64_t Objects(int col, int row) const;
    void SetObjects(int col, int row, std::int64_t id);
    [[nodiscard]] bool IsValid(int col, int row) const {
        return col >= 0 && row >= 0 && col < m_colCount && row < m_rowCount;
    }

    // --- widths and heights -----------------------------------------------------------
    [[nodiscard]] int DefaultColWidth() const { return m_defaultColWidth; }
    [[nodiscard]] int DefaultRowHeight() const { return m_defaultRowHeight; }
    // Negative widths and heights throw std::invalid_argument.
    [[nodiscard]] int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    [[nodiscard]] int RowHeights(int row) const;
    void SetRowHeights(int row, int height);

    // --- current cell, anchor, selection ------------------------------------------------
    [[nodiscard]] int Col() const { return m_current.col; }
    [[nodiscard]] int Row() const { return m_current.row; }
    [[nodiscard]] CellPos Current() const { return m_current; }
    [[nodiscard]] CellPos Anchor() const { return m_anchor; }
    void SetCol(int col);
    void SetRow(int row);
    // Moves the current cell and the anchor to (col, row) as one move (rule 1). A move to the
    // current cell does nothing.
    void MoveCurrent(int col, int row);
    // Moves the current cell only, keeping the anchor (Shift+arrow); raises as rule 1.
    void ExtendSelection(int col, int row);
    // The rectangle spanned by anchor and current cell, ordered.
    [[nodiscard]] CellRect Selection() const;
    // Rule 2. Both corners must lie in the grid (std::out_of_range otherwise, nothing changed);
    // fixed cells are allowed. Closes an open editor (writing its cell) when the current cell
    // changes.
    void SetSelection(CellRect rect);

    // A cell inside the grid and outside the fixed columns and rows.
    [[nodiscard]] bool IsDataCell(CellPos p) const;

    // First scrollable column and row shown; kept within the data cells (a value in the fixed
    // area is raised to the first data column or row). The view scrolls; moves do not.
    [[nodiscard]] int LeftCol() const { return m_leftCol; }
    [[nodiscard]] int TopRow() const { return m_topRow; }
    void SetLeftCol(int col);
    void SetTopRow(int row);

    // --- update nesting -------------------------------------------------------------------
    // Changes made between the outermost BeginUpdate and EndUpdate raise one OnInvalidate at
    // the end instead of one per change.
    // An EndUpdate without a BeginUpdate throws std::logic_error.
    void BeginUpdate();
    void EndUpdate();
    [[nodiscard]] bool Updating() const { return m_updateDepth > 0; }
    // Asks for a repaint, honouring the update nesting.
    void Invalidate();

    // --- mouse ------------------------------------------------------------------------------
    // A left click (rule 3). A click on the current cell also drops a range selection back to
    // that cell, as any plain click selects only the cell clicked.
    void ClickCell(int col, int row);

    // --- in-place editor ----------------------------------------------------------------------
    [[nodiscard]] bool EditorMode() const { return m_editorOpen; }
    // True once the editor has been opened for the first time.
    [[nodiscard]] bool EditorCreated() const { return m_editorCreated; }
    [[nodiscard]] const std::u16string& EditorText() const { return m_editorText; }
    [[nodiscard]] CellPos EditorCell() const { return m_editorCell; }
    // Opens the editor on the current cell: OnGetEditText, then the editor shows that text.
    // Does nothing when it is already open or the current cell is a fixed cell.
    void ShowEditor();
    // Writes the editor's text into its cell (OnSetEditText) and closes it. Does nothing when
    // it is closed.
    void HideEditor();
    // A change of the editor's text (typing). Opens the editor first when it is closed (and
    // does nothing when it cannot be opened, on a fixed current cell). The
    // text before the change becomes the editor's one-step undo unless mergeUndo is set (for
    // keystrokes that continue the same typing run). Writes the cell and raises OnSetEditText.
    void SetEditorText(std::u16string text, bool mergeUndo = false);
    // The text box's own undo: swaps the editor's text with its undo text (a second undo
    // redoes). False when the editor was never created; true otherwise, also when there is
    // nothing to undo. While open, the restored text is written to the cell as a change.
    bool EditorUndo();

    // --- painting -------------------------------------------------------------------------------
    [[nodiscard]] DrawState CellState(int col, int row, bool hasFocus) const;
    void DrawCell(int col, int row, PixelRect rect, DrawState state) const;

    // --- events -------------------------------------------------------------------------------
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void()> OnClick;
    std::function<void(int col, int row)> OnFixedCellClick;
    std::function<void(int col, int row, std::u16string& text)> OnGetEditText;
    std::function<void(int col, int row, const std::u16string& text)> OnSetEditText;
    std::function<void(int col, int row, PixelRect rect, DrawState state)> OnDrawCell;
    std::function<void()> OnInvalidate;

private:
    struct Cell {
        std::u16string text;
        std::int64_t object = 0;
    };

    [[nodiscard]] std::size_t index(int col, int row) const;
    void checkCell(int col, int row) const;
    void checkDataCell(int col, int row) const;
    void checkCol(int col) const;
    void checkRow(int row) const;
    void moveTo(CellPos target, bool moveAnchor);
    void clampPositions();
    void resize(int cols, int rows);
    void writeEditorToCell();
    void closeEditor();

    int m_defaultColWidth;
    int m_defaultRowHeight;
    int m_rowCount = kStartCount;
    int m_colCount = kStartCount;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    std::vector<Cell> m_cells; // row-major, m_colCount per row
    std::vector<int> m_colWidths;
    std::vector<int> m_rowHeights;
    CellPos m_current{1, 1};
    CellPos m_anchor{1, 1};
    int m_leftCol = 1;
    int m_topRow = 1;
    int m_updateDepth = 0;
    bool m_invalidPending = false;

    bool m_editorOpen = false;
    bool m_editorCreated = false;
    CellPos m_editorCell{};
    std::u16string m_editorText;
    std::u16string m_editorUndoText;
    bool m_editorCanUndo = false;
};

} // namespace grid
