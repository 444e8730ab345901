// SPDX-License-Identifier: Apache-2.0

#include "grid/stringgrid.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace grid {

namespace {

// Builds every exception message. The "StringGrid: " prefix comes first, then a fold over
// operator<< streams each part in order, so every part passed in, CellPos included, needs an
// ostream inserter.
std::string describe(const auto&... parts) {
    std::ostringstream os;
    os << "StringGrid: ";
    (os << ... << parts);
    return os.str();
}

// Marked noreturn so that a check can end its branch with it. It always throws std::out_of_range
// with the describe text.
[[noreturn]] void outOfRange(const auto&... parts) {
    throw std::out_of_range(describe(parts...));
}

// Zero passes; only a negative size throws, and it throws std::invalid_argument rather than
// out_of_range. For example, checkSize(-3, "row height") gives "StringGrid: row height -3 is
// negative".
void checkSize(int size, const char* what) {
    if (size < 0) {
        throw std::invalid_argument(describe(what, " ", size, " is negative"));
    }
}

} // namespace

// The grid starts at kStartCount columns and rows with one fixed row and one fixed column. That is
// 25 empty cells, with the current cell, anchor, LeftCol and TopRow all on the first data cell (1,
// 1).
StringGrid::StringGrid(int defaultColWidth, int defaultRowHeight)
    : m_defaultColWidth(defaultColWidth), m_defaultRowHeight(defaultRowHeight),
      m_cells(static_cast<std::size_t>(kStartCount) * kStartCount),
      m_colWidths(kStartCount, defaultColWidth), m_rowHeights(kStartCount, defaultRowHeight) {
    // The defaults are checked only after every member has been built from them; a negative one
    // throws std::invalid_argument out of the constructor.
    checkSize(defaultColWidth, "default column width");
    checkSize(defaultRowHeight, "default row height");
}

// --- checks -------------------------------------------------------------------------------

std::size_t StringGrid::index(int col, int row) const {
    // Cells are stored row-major: (2, 3) in a 5-column grid is 3 * 5 + 2 = 17. No bounds check
    // happens here; every caller checks the position first.
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_colCount) +
           static_cast<std::size_t>(col);
}

bool StringGrid::IsDataCell(CellPos p) const {
    // With 1 fixed column and 1 fixed row, (0, 2) is a fixed cell and (1, 1) is the first data
    // cell.
    return IsValid(p.col, p.row) && p.col >= m_fixedCols && p.row >= m_fixedRows;
}

// Fixed cells pass this check; only positions outside the grid throw.
void StringGrid::checkCell(int col, int row) const {
    if (!IsValid(col, row)) {
        outOfRange("cell ", CellPos{col, row}, " is outside the grid of ", m_colCount,
                   " columns and ", m_rowCount, " rows");
    }
}

// Bounds are checked first, so a cell outside the grid is reported as outside rather than as
// fixed.
void StringGrid::checkDataCell(int col, int row) const {
    checkCell(col, row);
    if (!IsDataCell({col, row})) {
        outOfRange("cell ", CellPos{col, row}, " is a fixed cell (", m_fixedCols,
                   " fixed columns, ", m_fixedRows, " fixed rows)");
    }
}

void StringGrid::checkCol(int col) const {
    if (col < 0 || col >= m_colCount) {
        // In a 5-column grid, column 7 gives "column 7 is outside 0..4".
        outOfRange("column ", col, " is outside 0..", m_colCount - 1);
    }
}

void StringGrid::checkRow(int row) const {
    if (row < 0 || row >= m_rowCount) {
        outOfRange("row ", row, " is outside 0..", m_rowCount - 1);
    }
}

// --- size ---------------------------------------------------------------------------------

void StringGrid::SetRowCount(int rows) {
    // At least one row must remain, because resize lowers the fixed rows to count - 1 and
    // clampPositions needs a non-empty range.
    if (rows < 1) {
        outOfRange("row count ", rows, " is below 1");
    }
    resize(m_colCount, rows);
}

void StringGrid::SetColCount(int cols) {
    if (cols < 1) {
        outOfRange("column count ", cols, " is below 1");
    }
    resize(cols, m_rowCount);
}

void StringGrid::resize(int cols, int rows) {
    // An unchanged size returns before anything else, so it closes no editor and raises no
    // OnInvalidate.
    if (cols == m_colCount && rows == m_rowCount) {
        return;
    }
    // The editor's cell is about to vanish: its text has nowhere to go.
    if (m_editorOpen && (m_editorCell.col >= cols || m_editorCell.row >= rows)) {
        m_editorOpen = false;
    }

    const auto newCols = static_cast<std::size_t>(cols);
    const auto newRows = static_cast<std::size_t>(rows);
    // When the column count is unchanged, every row keeps its offset, so resizing the vector keeps
    // the leading rows and cuts or adds whole rows at the end.
    if (cols == m_colCount) {
        // Row-major storage: whole rows are appended or cut at the end.
        m_cells.resize(newCols * newRows);
    } else {
        // When the width changes, every row's offset changes too, so rows are moved into a fresh
        // vector. m_colCount still holds the old count here. Going from 5 to 3 columns, row 2
        // moves cells 10..12 to 6..8.
        std::vector<Cell> cells(newCols * newRows);
        const std::size_t keepCols = std::min(newCols, static_cast<std::size_t>(m_colCount));
        const std::size_t keepRows = std::min(newRows, static_cast<std::size_t>(m_rowCount));
        for (std::size_t r = 0; r < keepRows; ++r) {
            const auto from = m_cells.begin() + static_cast<std::ptrdiff_t>(r * m_colCount);
            std::move(from, from + static_cast<std::ptrdiff_t>(keepCols),
                      cells.begin() + static_cast<std::ptrdiff_t>(r * newCols));
        }
        m_cells = std::move(cells);
    }
    // Existing columns and rows keep their sizes; only the added ones take the defaults.
    m_colWidths.resize(newCols, m_defaultColWidth);
    m_rowHeights.resize(newRows, m_defaultRowHeight);
    m_colCount = cols;
    m_rowCount = rows;
    // This keeps at least one data column and row. Shrinking to 2 columns with 3 fixed leaves 1
    // fixed column.
    m_fixedCols = std::min(m_fixedCols, cols - 1);
    m_fixedRows = std::min(m_fixedRows, rows - 1);
    // Positions are clamped directly instead of through moveTo, so neither OnSelectCell nor
    // OnClick is raised.
    clampPositions();
    Invalidate();
}

void StringGrid::clampPositions() {
    // After the lowering above, each fixed count is at most count - 1, so std::clamp always gets
    // lo <= hi. For example, current (4, 4) becomes (2, 2) after shrinking to 3 x 3.
    const auto clampCell = [this](CellPos p) {
        return CellPos{std::clamp(p.col, m_fixedCols, m_colCount - 1),
                       std::clamp(p.row, m_fixedRows, m_rowCount - 1)};
    };
    m_current = clampCell(m_current);
    m_anchor = clampCell(m_anchor);
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, m_colCount - 1);
    m_topRow = std::clamp(m_topRow, m_fixedRows, m_rowCount - 1);
}

void StringGrid::SetFixedRows(int rows) {
    // One data row must remain: with 5 rows, 0 to 4 fixed rows are accepted.
    if (rows < 0 || rows >= m_rowCount) {
        outOfRange(rows, " fixed rows do not leave a data row in ", m_rowCount, " rows");
    }
    if (rows == m_fixedRows) {
        return;
    }
    // The editor is closed, writing its cell, only when the current cell falls into the new fixed
    // area. This happens before clampPositions moves the current cell onto the first data row.
    if (m_current.row < rows) {
        closeEditor();
    }
    m_fixedRows = rows;
    clampPositions();
    Invalidate();
}

void StringGrid::SetFixedCols(int cols) {
    if (cols < 0 || cols >= m_colCount) {
        outOfRange(cols, " fixed columns do not leave a data column in ", m_colCount, " columns");
    }
    if (cols == m_fixedCols) {
        return;
    }
    if (m_current.col < cols) {
        closeEditor();
    }
    m_fixedCols = cols;
    clampPositions();
    Invalidate();
}

// --- cells --------------------------------------------------------------------------------

const std::u16string& StringGrid::Cells(int col, int row) const {
    checkCell(col, row);
    // The returned reference points into m_cells; a later resize can move or drop the cell it
    // refers to.
    return m_cells[index(col, row)].text;
}

void StringGrid::SetCells(int col, int row, std::u16string text) {
    checkCell(col, row);
    if (m_editorOpen && m_editorCell == CellPos{col, row}) {
        // Otherwise the editor would write its stale text back over this one when it closes.
        m_editorText = text;
        // The editor's undo is dropped too, so EditorUndo cannot bring back text from before this
        // replacement.
        m_editorUndoText.clear();
        m_editorCanUndo = false;
    }
    std::u16string& cell = m_cells[index(col, row)].text;
    // Writing the same text raises no OnInvalidate. No OnSetEditText is raised in either case.
    if (cell != text) {
        cell = std::move(text);
        Invalidate();
    }
}

std::int64_t StringGrid::Objects(int col, int row) const {
    checkCell(col, row);
    return m_cells[index(col, row)].object;
}

void StringGrid::SetObjects(int col, int row, std::int64_t id) {
    checkCell(col, row);
    std::int64_t& object = m_cells[index(col, row)].object;
    // Object 0 stands for no object, as with a new cell; an unchanged id raises nothing.
    if (object != id) {
        object = id;
        Invalidate();
    }
}

// --- widths and heights -------------------------------------------------------------------

int StringGrid::ColWidths(int col) const {
    checkCol(col);
    return m_colWidths[static_cast<std::size_t>(col)];
}

void StringGrid::SetColWidths(int col, int width) {
    checkCol(col);
    // The column is checked before the width, so a bad column with a negative width reports
    // out_of_range.
    checkSize(width, "column width");
    int& w = m_colWidths[static_cast<std::size_t>(col)];
    if (w != width) {
        w = width;
        Invalidate();
    }
}

int StringGrid::RowHeights(int row) const {
    checkRow(row);
    return m_rowHeights[static_cast<std::size_t>(row)];
}

void StringGrid::SetRowHeights(int row, int height) {
    checkRow(row);
    checkSize(height, "row height");
    int& h = m_rowHeights[static_cast<std::size_t>(row)];
    if (h != height) {
        h = height;
        Invalidate();
    }
}

// --- current cell, anchor, selection ------------------------------------------------------

// Any column or row of the grid, as for SetSelection: Enter from a cell of a frozen column
// (where a header click leaves the current cell) steps into the next column, fixed or not.
void StringGrid::SetCol(int col) {
    // Only the column is checked, so the target may be a fixed cell, unlike with MoveCurrent.
    // OnSelectCell and OnClick are still raised through moveTo.
    checkCol(col);
    moveTo({col, m_current.row}, true);
}

void StringGrid::SetRow(int row) {
    checkRow(row);
    moveTo({m_current.col, row}, true);
}

void StringGrid::MoveCurrent(int col, int row) {
    checkDataCell(col, row);
    moveTo({col, row}, true);
}

void StringGrid::ExtendSelection(int col, int row) {
    checkDataCell(col, row);
    // The anchor stays put, so Selection now spans from the old anchor to the new current cell.
    moveTo({col, row}, false);
}

void StringGrid::moveTo(CellPos target, bool moveAnchor) {
    // A move to the current cell raises no events at all, not even OnSelectCell.
    if (target == m_current) {
        return;
    }
    bool canSelect = true;
    if (OnSelectCell) {
        OnSelectCell(target.col, target.row, canSelect);
    }
    // The handler may have resized the grid; a target gone meanwhile is no move.
    if (!canSelect || !IsValid(target.col, target.row)) {
        return;
    }
    // The editor closes while m_current is still the old cell, so its OnSetEditText runs before
    // the move becomes visible.
    closeEditor();
    m_current = target;
    if (moveAnchor) {
        m_anchor = target;
    }
    Invalidate();
    if (OnClick) {
        OnClick();
    }
}

CellRect StringGrid::Selection() const {
    return CellRect{m_anchor.col, m_anchor.row, m_current.col, m_current.row}.ordered();
}

void StringGrid::SetSelection(CellRect rect) {
    // Both corners are checked before any change, so a rejected rectangle leaves the grid as it
    // was.
    checkCell(rect.left, rect.top);
    checkCell(rect.right, rect.bottom);
    const CellPos anchor{rect.left, rect.top};
    const CellPos current{rect.right, rect.bottom};
    if (anchor == m_anchor && current == m_current) {
        return;
    }
    // Only a change of the current cell closes the editor; moving the anchor alone leaves it open.
    if (current != m_current) {
        closeEditor();
    }
    m_anchor = anchor;
    m_current = current;
    Invalidate();
}

void StringGrid::SetLeftCol(int col) {
    checkCol(col);
    // A column in the fixed area is raised to the first data column; with 1 fixed column, 0
    // becomes 1.
    col = std::max(col, m_fixedCols);
    if (col != m_leftCol) {
        m_leftCol = col;
        Invalidate();
    }
}

void StringGrid::SetTopRow(int row) {
    checkRow(row);
    row = std::max(row, m_fixedRows);
    if (row != m_topRow) {
        m_topRow = row;
        Invalidate();
    }
}

// --- update nesting -----------------------------------------------------------------------

void StringGrid::BeginUpdate() {
    ++m_updateDepth;
}

void StringGrid::EndUpdate() {
    if (m_updateDepth == 0) {
        throw std::logic_error(describe("EndUpdate without BeginUpdate"));
    }
    // Only the outermost EndUpdate can raise OnInvalidate, and it does so once, and only when a
    // change came in meanwhile. Inner EndUpdates just count down.
    if (--m_updateDepth == 0 && m_invalidPending) {
        m_invalidPending = false;
        if (OnInvalidate) {
            OnInvalidate();
        }
    }
}

void StringGrid::Invalidate() {
    if (m_updateDepth > 0) {
        m_invalidPending = true;
    } else if (OnInvalidate) {
        OnInvalidate();
    }
}

// --- mouse --------------------------------------------------------------------------------

void StringGrid::ClickCell(int col, int row) {
    // Clicks on fixed cells never move the current cell or open the editor.
    checkCell(col, row);
    const CellPos target{col, row};
    if (!IsDataCell(target)) {
        if (OnFixedCellClick) {
            OnFixedCellClick(col, row);
        }
        return;
    }
    if (target != m_current) {
        // Returning here keeps OnClick to one per click, because moveTo has already raised it.
        moveTo(target, true); // raises OnClick itself
        return;
    }
    // A click on the current cell collapses a range selection to that cell before the editor
    // opens.
    if (m_anchor != m_current) {
        m_anchor = m_current;
        Invalidate();
    }
    ShowEditor();
    if (OnClick) {
        OnClick();
    }
}

// --- in-place editor ----------------------------------------------------------------------

void StringGrid::ShowEditor() {
    if (m_editorOpen || !IsDataCell(m_current)) {
        return;
    }
    const CellPos cell = m_current;
    // The stored text is copied, so OnGetEditText can change what the editor shows without
    // touching the cell.
    std::u16string text = m_cells[index(cell.col, cell.row)].text;
    if (OnGetEditText) {
        OnGetEditText(cell.col, cell.row, text);
    }
    m_editorCell = cell;
    m_editorText = std::move(text);
    // A text box given a new text has nothing to undo.
    m_editorUndoText.clear();
    m_editorCanUndo = false;
    m_editorOpen = true;
    // This flag stays set after the editor closes; EditorUndo depends on it.
    m_editorCreated = true;
    Invalidate();
}

void StringGrid::HideEditor() {
    closeEditor();
}

void StringGrid::closeEditor() {
    if (!m_editorOpen) {
        return;
    }
    // Closed before the write, so that a handler of OnSetEditText sees a closed editor and
    // cannot make it write a second time.
    m_editorOpen = false;
    // The cell is written from m_editorCell, not from m_current, since the editor may sit on a
    // cell that is no longer current.
    writeEditorToCell();
    Invalidate();
}

void StringGrid::writeEditorToCell() {
    const CellPos cell = m_editorCell;
    // The cell is written before the handler runs, so a handler reading Cells sees the new text.
    m_cells[index(cell.col, cell.row)].text = m_editorText;
    if (OnSetEditText) {
        OnSetEditText(cell.col, cell.row, m_editorText);
    }
}

void StringGrid::SetEditorText(std::u16string text, bool mergeUndo) {
    ShowEditor();
    // The editor stays closed when the current cell is fixed, and then the text is discarded.
    if (!m_editorOpen) {
        return;
    }
    // A continued typing run keeps the text from before the run as its undo.
    if (!mergeUndo || !m_editorCanUndo) {
        // Typing "a" and then "ab" with mergeUndo on the second call keeps "" as the undo text, so
        // a single undo removes the whole run.
        m_editorUndoText = m_editorText;
        m_editorCanUndo = true;
    }
    m_editorText = std::move(text);
    writeEditorToCell();
    Invalidate();
}

bool StringGrid::EditorUndo() {
    // False only before the first ShowEditor; a closed editor that was opened once still returns
    // true.
    if (!m_editorCreated) {
        return false;
    }
    if (!m_editorCanUndo) {
        return true;
    }
    // Swapping instead of copying lets a second undo redo. m_editorCanUndo stays true.
    std::swap(m_editorText, m_editorUndoText);
    // With the editor closed, only the editor's texts swap and the cell keeps its text.
    if (m_editorOpen) {
        writeEditorToCell();
        Invalidate();
    }
    return true;
}

// --- painting -----------------------------------------------------------------------------

DrawState StringGrid::CellState(int col, int row, bool hasFocus) const {
    checkCell(col, row);
    const CellPos p{col, row};
    DrawState state;
    state.fixed = !IsDataCell(p);
    // Fixed cells are never drawn as selected, even when a selection reaches into them.
    state.selected = !state.fixed && Selection().contains(p);
    // The focus mark needs both the widget's focus and the current cell.
    state.focused = hasFocus && p == m_current;
    return state;
}

void StringGrid::DrawCell(int col, int row, PixelRect rect, DrawState state) const {
    checkCell(col, row);
    // DrawCell paints nothing itself; without an OnDrawCell handler it only checks the position.
    if (OnDrawCell) {
        OnDrawCell(col, row, rect, state);
    }
}

} // namespace grid
