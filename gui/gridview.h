// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "grid/gridaxis.h"
#include "grid/stringgrid.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <functional>
#include <optional>

class QMenu;
class QPainter;

namespace gui {

class GridEditor;

// A view of a grid::StringGrid: paints it and turns keys and mouse into its operations.
//
// Fixed rows and columns stay in place; the others scroll by whole rows and columns from the
// grid's TopRow and LeftCol, which the scroll bars set while their thumbs are dragged. Only the
// visible cells are painted and hit-tested, so a repaint costs the same for any table size.
// Each cell is painted in the usual way (fixed cells in the fixed colour, the selection
// highlighted, the text 2 pixels in from the top-left corner), then StringGrid::DrawCell raises
// OnDrawCell with the cell's rectangle and state; grid lines are drawn before the cells.
//
// Keys: arrows, Tab, Home/End (with Ctrl the first and last data cell), Page Up/Down move the
// current cell, with Shift they extend the selection; F2 opens the editor. A typed character
// first goes to the key-press hook (which may change or swallow it); Enter then opens or closes
// the editor; a printable character opens the editor over the whole cell text and types into
// it. The first input-method event on a closed editor opens it and goes into it.
// Mouse: a left click on a data cell goes to StringGrid::ClickCell, on a fixed cell it is
// reported on release; the borders of columns (in the fixed rows) and rows (in the fixed
// columns) can be dragged to size them; a right click opens the popup menu.
class GridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Runs one reaction to user input; the owner catches what escapes it.
    using Runner = std::function<void(const std::function<void()>&)>;

    explicit GridView(grid::StringGrid& grid, QWidget* parent = nullptr);
    ~GridView() override;
    GridView(const GridView&) = delete;
    GridView& operator=(const GridView&) = delete;

    [[nodiscard]] grid::StringGrid& Grid() { return m_grid; }
    [[nodiscard]] GridEditor& Editor() { return *m_editor; }

    void SetRunner(Runner runner) { m_runner = std::move(runner); }
    void SetFixedColor(QColor color);
    void SetPopupMenu(QMenu* menu) { m_popup = menu; }

    // The form's handlers. The key-press hook sees every typed character (one UTF-16 code unit)
    // before the grid and the editor; setting it to 0 swallows it. Key releases report the
    // virtual-key code and the modifiers of the release. Mouse positions are in the cells'
    // coordinates (the viewport's).
    std::function<void(char16_t& key)> onKeyPress;
    // An Enter the key-press hook left: opens the editor when closed, closes it when open
    // (the grid's own toggle when unset).
    std::function<void()> onEnterKey;
    std::function<void(int virtualKey, Qt::KeyboardModifiers modifiers)> onKeyUp;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos)>
        onMouseDown;
    std::function<void(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos)>
        onMouseMove;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos)>
        onMouseUp;
    std::function<void()> onDblClick;
    // Whether a cell holds line breaks the editor may write: there the editor shows each line
    // break as the mark the grid shows it by, and turns each mark typed back into a line
    // break. Elsewhere (and when unset) the editor takes its text as it is.
    std::function<bool(int col, int row)> lineBreaksAt;

    // The rectangle of a cell in viewport coordinates, grid lines excluded; nullopt when the
    // cell is not on screen.
    [[nodiscard]] std::optional<QRect> CellRect(int col, int row) const;
    // The cell under a viewport point; (-1, -1) when the point lies on no cell.
    [[nodiscard]] grid::CellPos CellAt(QPoint pos) const;
    // The painter of the cell being painted while OnDrawCell runs; null otherwise.
    [[nodiscard]] QPainter* CellPainter() const { return m_cellPainter; }
    // The last scrollable row or column that can be the first one shown.
    [[nodiscard]] int MaxTopRow() const;
    [[nodiscard]] int MaxLeftCol() const;

    // Runs one reaction to user input through the runner.
    void Run(const std::function<void()>& action);
    // Key handling shared with the editor: moves of the current cell; true when the key was one.
    bool Navigate(const QKeyEvent& event);
    // The key-press hook on one character; returns the character left (0 when swallowed).
    char16_t KeyPress(char16_t key);
    void KeyUp(const QKeyEvent& event);
    // The Enter that the key-press hook left to the grid.
    void EnterKey();
    // A change the user made in the editor's text.
    void EditorEdited(const QString& text, bool mergeUndo);
    // Brings the widgets in line with the grid: repaint, scroll bars, editor, and scrolls a
    // current cell that moved into view.
    void GridChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Sizing { None, Column, Row };

    [[nodiscard]] grid::GridAxis cols() const;
    [[nodiscard]] grid::GridAxis rows() const;
    // The column (in the fixed rows) or row (in the fixed columns) whose far border lies
    // under the point, for sizing.
    [[nodiscard]] std::optional<grid::AxisSpan> sizingColAt(QPoint pos) const;
    [[nodiscard]] std::optional<grid::AxisSpan> sizingRowAt(QPoint pos) const;
    [[nodiscard]] bool focusInside() const;
    void paintCell(QPainter& painter, const grid::AxisSpan& col, const grid::AxisSpan& row,
                   bool focused);
    void updateScrollBars();
    void ensureVisible(grid::CellPos cell);
    void syncEditor();
    // Hands a key to the open editor; a key it ignores then goes on to the grid's parents.
    void forwardToEditor(QKeyEvent* event);
    // Opens the editor as typing does: the whole text selected, the editor focused.
    bool openEditorForTyping();
    // Whether the open editor's cell takes line breaks (lineBreaksAt).
    [[nodiscard]] bool editorTakesLineBreaks() const;

    grid::StringGrid& m_grid;
    GridEditor* m_editor = nullptr;
    QMenu* m_popup = nullptr;
    Runner m_runner;
    QColor m_fixedColor{166, 202, 240};
    QPainter* m_cellPainter = nullptr;
    grid::CellPos m_lastCurrent{-1, -1};
    bool m_editorWasOpen = false;
    bool m_forwardingKey = false;
    bool m_inGridChanged = false;
    bool m_updatingScrollBars = false;
    Sizing m_sizing = Sizing::None;
    int m_sizingIndex = -1;
    int m_sizingStart = 0; // pixel where the sized column or row starts
    std::optional<grid::CellPos> m_pressedFixed;
};

} // namespace gui
