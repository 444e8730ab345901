// SPDX-License-Identifier: Apache-2.0

#include "gui/gridview.h"

#include "edit/navigation.h"
#include "gui/grideditor.h"
#include "gui/keymap.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace gui {

namespace {

// Grid lines are one pixel wide, to the right of and below each cell.
constexpr int kLine = grid::GridAxis::kLine;
// How far from a border the pointer may be to grab it for sizing.
constexpr int kSizingGrip = 3;

// Lines around a cell that lies in a fixed row or a fixed column are drawn in black; lines around
// data cells are light grey.
const QColor kFixedLine(0, 0, 0);
const QColor kCellLine(192, 192, 192);

// A cell's line breaks (a multi-line text of the drawing) are shown as this mark on the cell's
// one line, and edited so where a line break can be written.
constexpr char16_t kBreakMark = u'\u21B5';

// Cells are drawn with Qt::TextSingleLine, so each '\n' becomes the mark and a two-line text "a",
// "b" shows as a, mark, b on one line.
QString shownText(const std::u16string& s) {
    QString text = QString::fromStdU16String(s);
    text.replace(QChar(u'\n'), QChar(kBreakMark));
    return text;
}

// The editor's text for a cell's: with line breaks as marks where the cell takes them.
QString toEditor(const std::u16string& s, bool lineBreaks) {
    // Where the cell does not take line breaks, the text goes to the editor unchanged, with any
    // '\n' in it left as it is.
    return lineBreaks ? shownText(s) : QString::fromStdU16String(s);
}

// The editor's text back as the cell's: where the cell takes line breaks, each mark is one.
std::u16string fromEditor(const QString& text, bool lineBreaks) {
    // This is the inverse of toEditor. Where the cell takes line breaks, every mark becomes '\n',
    // including a mark the user typed. Elsewhere a typed mark stays a mark.
    std::u16string s = text.toStdU16String();
    if (lineBreaks) {
        std::replace(s.begin(), s.end(), kBreakMark, u'\n');
    }
    return s;
}

} // namespace

// The editor is created before the scroll bars are connected and the grid's invalidation is
// hooked. The closing GridChanged sizes the scroll bars and syncs the editor to the grid's state
// at construction.
GridView::GridView(grid::StringGrid& grid, QWidget* parent)
    : QAbstractScrollArea(parent), m_grid(grid) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    viewport()->setBackgroundRole(QPalette::Base);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor = new GridEditor(*this);

    // Each scroll bar's value is a row or column index, not a pixel offset. m_updatingScrollBars
    // keeps the values that updateScrollBars sets from running back into the grid as a user
    // action.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_updatingScrollBars) {
            Run([this, value] { m_grid.SetTopRow(std::clamp(value, 0, m_grid.RowCount() - 1)); });
        }
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_updatingScrollBars) {
            Run([this, value] { m_grid.SetLeftCol(std::clamp(value, 0, m_grid.ColCount() - 1)); });
        }
    });

    // Anyone else listening keeps hearing.
    auto previous = std::move(m_grid.OnInvalidate);
    m_grid.OnInvalidate = [this, previous] {
        if (previous) {
            previous();
        }
        GridChanged();
    };
    GridChanged();
}

GridView::~GridView() {
    // Clearing the callback stops the grid from calling into a destroyed view. It also removes the
    // previous listener chained in the constructor.
    m_grid.OnInvalidate = nullptr;
}

void GridView::SetFixedColor(QColor color) {
    m_fixedColor = color;
    viewport()->update();
}

// Without a runner the action runs directly, so whatever it throws reaches the caller.
void GridView::Run(const std::function<void()>& action) {
    if (m_runner) {
        m_runner(action);
    } else {
        action();
    }
}

// --- geometry -----------------------------------------------------------------------------

grid::GridAxis GridView::cols() const {
    // A GridAxis is built from the grid on each call, so it always reflects the grid's current
    // sizes and scroll position.
    return grid::GridAxis::Columns(m_grid);
}

grid::GridAxis GridView::rows() const {
    return grid::GridAxis::Rows(m_grid);
}

int GridView::MaxLeftCol() const {
    // The answer depends on the viewport width, so it changes on every resize.
    return cols().MaxFirst(viewport()->width());
}

int GridView::MaxTopRow() const {
    return rows().MaxFirst(viewport()->height());
}

// Only the visible spans are searched. A cell whose column or row is scrolled out, or lies past
// the viewport, gives nullopt. The rectangle's size excludes the grid line that follows the cell.
std::optional<QRect> GridView::CellRect(int col, int row) const {
    std::optional<QRect> rect;
    for (const grid::AxisSpan& c : cols().Visible(viewport()->width())) {
        if (c.index != col) {
            continue;
        }
        for (const grid::AxisSpan& r : rows().Visible(viewport()->height())) {
            if (r.index == row) {
                rect = QRect(c.start, r.start, c.size, r.size);
            }
        }
    }
    return rect;
}

grid::CellPos GridView::CellAt(QPoint pos) const {
    // A cell owns the grid line to its right and below it.
    const int col = cols().IndexAt(pos.x(), viewport()->width());
    const int row = rows().IndexAt(pos.y(), viewport()->height());
    if (col < 0 || row < 0) {
        return {-1, -1};
    }
    return {col, row};
}

std::optional<grid::AxisSpan> GridView::sizingColAt(QPoint pos) const {
    // A column border can be grabbed only in the band of the fixed rows, within kSizingGrip (3)
    // pixels of the border.
    if (pos.y() < 0 || pos.y() >= rows().FixedExtent()) {
        return std::nullopt;
    }
    return cols().BorderAt(pos.x(), viewport()->width(), kSizingGrip);
}

std::optional<grid::AxisSpan> GridView::sizingRowAt(QPoint pos) const {
    // A row border can be grabbed only in the band of the fixed columns.
    if (pos.x() < 0 || pos.x() >= cols().FixedExtent()) {
        return std::nullopt;
    }
    return rows().BorderAt(pos.y(), viewport()->height(), kSizingGrip);
}

bool GridView::focusInside() const {
    // Focus in the editor counts as focus in the grid, so the selection keeps its focused look
    // while the user edits.
    return hasFocus() || viewport()->hasFocus() || m_editor->hasFocus();
}

// --- keeping the widgets in line with the grid ----------------------------------------------

void GridView::GridChanged() {
    // SetTopRow and SetLeftCol raise OnInvalidate, which comes back here. The guard makes the
    // outer call do all the work once.
    if (m_inGridChanged) {
        return; // the outer call sees the state it leads to
    }
    m_inGridChanged = true;
    viewport()->update();
    // After a resize or a change of sizes, the scroll position is pulled back so it never exceeds
    // the last position that fills the viewport.
    if (m_grid.TopRow() > MaxTopRow()) {
        m_grid.SetTopRow(MaxTopRow());
    }
    if (m_grid.LeftCol() > MaxLeftCol()) {
        m_grid.SetLeftCol(MaxLeftCol());
    }
    // The view scrolls only when the current cell has changed. Scrolling away with the scroll bars
    // is therefore not undone by every later change.
    if (m_grid.Current() != m_lastCurrent) {
        m_lastCurrent = m_grid.Current();
        ensureVisible(m_lastCurrent);
    }
    // The scroll bars are updated after the clamps, so they show the final position. The editor is
    // synced last, so CellRect uses that final position.
    updateScrollBars();
    syncEditor();
    m_inGridChanged = false;
}

void GridView::ensureVisible(grid::CellPos cell) {
    // Fixed cells never scroll, and an index outside the table is ignored. FirstShowing gives the
    // first index that brings the cell fully into view.
    if (cell.col >= m_grid.FixedCols() && cell.col < m_grid.ColCount()) {
        m_grid.SetLeftCol(cols().FirstShowing(cell.col, viewport()->width()));
    }
    if (cell.row >= m_grid.FixedRows() && cell.row < m_grid.RowCount()) {
        m_grid.SetTopRow(rows().FirstShowing(cell.row, viewport()->height()));
    }
}

void GridView::updateScrollBars() {
    // setRange and setValue emit valueChanged, which the guard keeps away from the grid.
    m_updatingScrollBars = true;
    QScrollBar* v = verticalScrollBar();
    // The range runs from the first scrollable row to MaxTopRow. The page step is the number of
    // rows one page holds. The horizontal page step is a single column.
    v->setRange(m_grid.FixedRows(), MaxTopRow());
    v->setPageStep(rows().PageCount(viewport()->height()));
    v->setSingleStep(1);
    v->setValue(m_grid.TopRow());
    QScrollBar* h = horizontalScrollBar();
    h->setRange(m_grid.FixedCols(), MaxLeftCol());
    h->setPageStep(1);
    h->setSingleStep(1);
    h->setValue(m_grid.LeftCol());
    m_updatingScrollBars = false;
}

void GridView::syncEditor() {
    // When the grid closes its editor, the editor is hidden. If it had the focus, the focus
    // returns to the grid so keys keep working.
    if (!m_grid.EditorMode()) {
        m_editorWasOpen = false;
        if (m_editor->isVisible()) {
            const bool hadFocus = m_editor->hasFocus();
            m_editor->hide();
            if (hadFocus) {
                setFocus();
            }
        }
        return;
    }
    // On opening, a new undo run starts and the whole text is selected, so typing replaces it.
    // Later syncs replace the text only when it differs, for example after the grid's undo. The
    // caret stays, clamped to the new length: caret 5 with a new 3-character text gives caret 3.
    const bool opening = !m_editorWasOpen;
    m_editorWasOpen = true;
    const QString text = toEditor(m_grid.EditorText(), editorTakesLineBreaks());
    if (opening) {
        m_editor->StartRun();
        m_editor->setText(text);
        m_editor->selectAll();
    } else if (m_editor->text() != text) {
        const int caret = m_editor->cursorPosition();
        m_editor->setText(text);
        m_editor->setCursorPosition(std::min(caret, static_cast<int>(text.size())));
    }
    const grid::CellPos cell = m_grid.EditorCell();
    const std::optional<QRect> rect = CellRect(cell.col, cell.row);
    // If the editor's cell is scrolled out of view, the editor is hidden but the grid stays in
    // editor mode. m_editorWasOpen stays true, so scrolling back does not reselect the text.
    if (!rect) {
        if (m_editor->isVisible()) {
            const bool hadFocus = m_editor->hasFocus();
            m_editor->hide();
            if (hadFocus) {
                setFocus();
            }
        }
        return;
    }
    m_editor->setGeometry(*rect);
    // The editor takes the focus only when the focus was already inside the grid, so showing it
    // never takes the focus from another widget.
    if (!m_editor->isVisible()) {
        const bool focus = focusInside();
        m_editor->show();
        if (focus) {
            m_editor->setFocus();
        }
    }
}

bool GridView::openEditorForTyping() {
    // The current cell is scrolled into view first, so CellRect can place the editor. The result
    // is false when the grid refuses to open the editor, or when the editor stays hidden.
    Run([this] {
        ensureVisible(m_grid.Current());
        m_grid.ShowEditor();
    });
    if (!m_grid.EditorMode()) {
        return false;
    }
    GridChanged();
    m_editor->selectAll();
    m_editor->setFocus();
    return m_editor->isVisible();
}

void GridView::EditorEdited(const QString& text, bool mergeUndo) {
    // An edit that arrives after the grid closed its editor is written to no cell. The view is
    // only resynced, which hides the editor.
    if (!m_grid.EditorMode()) {
        GridChanged();
        return;
    }
    Run([&] { m_grid.SetEditorText(fromEditor(text, editorTakesLineBreaks()), mergeUndo); });
}

bool GridView::editorTakesLineBreaks() const {
    const grid::CellPos cell = m_grid.EditorCell();
    // Without a lineBreaksAt handler, no cell takes line breaks.
    return lineBreaksAt && lineBreaksAt(cell.col, cell.row);
}

// --- painting -----------------------------------------------------------------------------

void GridView::paintEvent(QPaintEvent* event) {
    // The area is filled, then grid lines are drawn for every visible span. Cells come after and
    // fill only their own rectangle, so the lines between them remain.
    QPainter painter(viewport());
    painter.setFont(font());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    const std::vector<grid::AxisSpan> cols = this->cols().Visible(viewport()->width());
    const std::vector<grid::AxisSpan> rows = this->rows().Visible(viewport()->height());
    const bool focused = focusInside();

    for (const grid::AxisSpan& r : rows) {
        for (const grid::AxisSpan& c : cols) {
            const bool fixed = c.index < m_grid.FixedCols() || r.index < m_grid.FixedRows();
            const QColor& line = fixed ? kFixedLine : kCellLine;
            // The vertical line is one pixel taller than the cell, so the corner under it is
            // filled. For a 64×24 cell at (0,0), the vertical line is at x=64, y 0..24, and the
            // horizontal line is at y=24, x 0..64.
            painter.fillRect(c.start + c.size, r.start, kLine, r.size + kLine, line);
            painter.fillRect(c.start, r.start + r.size, c.size + kLine, kLine, line);
        }
    }
    // A cell that throws while painting, for example in the owner's OnDrawCell, does not stop the
    // rest of the cells from painting. Only the last message is kept.
    std::string failure;
    for (const grid::AxisSpan& r : rows) {
        for (const grid::AxisSpan& c : cols) {
            if (!area.intersects(QRect(c.start, r.start, c.size + kLine, r.size + kLine))) {
                continue;
            }
            try {
                paintCell(painter, c, r, focused);
            } catch (const std::exception& e) {
                failure = e.what();
            }
        }
    }
    // The queued call throws the message again inside Run once painting is over, so the runner
    // reports it.
    if (!failure.empty()) {
        // A message box cannot open inside a paint; it opens right after.
        QMetaObject::invokeMethod(
            this, [this, failure] { Run([failure] { throw std::runtime_error(failure); }); },
            Qt::QueuedConnection);
    }
}

void GridView::paintCell(QPainter& painter, const grid::AxisSpan& col, const grid::AxisSpan& row,
                         bool focused) {
    const QRect rect(col.start, row.start, col.size, row.size);
    const grid::DrawState state = m_grid.CellState(col.index, row.index, focused);
    const QPalette& pal = palette();
    QColor background = pal.color(QPalette::Base);
    QColor foreground = pal.color(QPalette::Text);
    // A fixed cell uses the fixed colour with black text. A selected cell is highlighted unless it
    // is the focused cell, which keeps the base colours and gets a dotted frame while no editor is
    // open.
    if (state.fixed) {
        background = m_fixedColor;
        foreground = Qt::black;
    } else if (state.selected && !state.focused) {
        background = pal.color(QPalette::Active, QPalette::Highlight);
        foreground = pal.color(QPalette::Active, QPalette::HighlightedText);
    }
    painter.fillRect(rect, background);
    const std::u16string& text = m_grid.Cells(col.index, row.index);
    if (!text.empty()) {
        painter.setPen(foreground);
        // The text starts 2 pixels in from the top-left corner and is clipped by nothing but the
        // cell rectangle's right and bottom edges.
        painter.drawText(rect.adjusted(2, 2, 0, 0),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shownText(text));
    }
    if (state.focused && !m_grid.EditorMode()) {
        painter.setPen(QPen(foreground, 1, Qt::DotLine));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    // The owner paints over the usual painting.
    painter.save();
    m_cellPainter = &painter;
    struct Reset {
        GridView* view;
        QPainter& painter;
        ~Reset() {
            view->m_cellPainter = nullptr;
            painter.restore();
        }
    } reset{this, painter};
    m_grid.DrawCell(col.index, row.index,
                    grid::PixelRect{rect.left(), rect.top(), rect.left() + rect.width(),
                                    rect.top() + rect.height()},
                    state);
}

void GridView::resizeEvent(QResizeEvent* event) {
    // MaxTopRow, MaxLeftCol and the page counts depend on the viewport size, so the view is
    // resynced.
    QAbstractScrollArea::resizeEvent(event);
    GridChanged();
}

// Scrolling is by the grid's TopRow and LeftCol, not by moving pixels, so only a repaint is
// needed.
void GridView::scrollContentsBy(int, int) {
    viewport()->update();
}

// A change of focus changes the selection's look, so the cells are repainted.
void GridView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void GridView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// --- keys ---------------------------------------------------------------------------------

bool GridView::event(QEvent* event) {
    // Tab moves between cells instead of leaving the grid.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Handled here, Tab never reaches the focus chain that would move the focus to the next
        // widget.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool GridView::Navigate(const QKeyEvent& event) {
    // Keys outside this list return false and change nothing. NavigationMove chooses the target
    // and any scroll from Shift, Ctrl and the rows per page.
    edit::NavigationKey key{};
    switch (event.key()) {
    case Qt::Key_Up:
        key = edit::NavigationKey::Up;
        break;
    case Qt::Key_Down:
        key = edit::NavigationKey::Down;
        break;
    case Qt::Key_Left:
        key = edit::NavigationKey::Left;
        break;
    case Qt::Key_Right:
        key = edit::NavigationKey::Right;
        break;
    case Qt::Key_PageUp:
        key = edit::NavigationKey::PageUp;
        break;
    case Qt::Key_PageDown:
        key = edit::NavigationKey::PageDown;
        break;
    case Qt::Key_Home:
        key = edit::NavigationKey::Home;
        break;
    case Qt::Key_End:
        key = edit::NavigationKey::End;
        break;
    case Qt::Key_Tab:
        key = edit::NavigationKey::Tab;
        break;
    case Qt::Key_Backtab:
        key = edit::NavigationKey::Backtab;
        break;
    default:
        return false;
    }
    const edit::KeyMove move = edit::NavigationMove(
        m_grid, key, event.modifiers().testFlag(Qt::ShiftModifier),
        event.modifiers().testFlag(Qt::ControlModifier), rows().PageCount(viewport()->height()));
    Run([&] {
        // The scroll is clamped to the scrollable range. For top 10, scrollRows 20 and MaxTopRow
        // 25, the top row becomes 25.
        if (move.scrollRows != 0) {
            m_grid.SetTopRow(
                std::clamp(m_grid.TopRow() + move.scrollRows, m_grid.FixedRows(), MaxTopRow()));
        }
        if (move.extend) {
            m_grid.ExtendSelection(move.target.col, move.target.row);
        } else {
            m_grid.MoveCurrent(move.target.col, move.target.row);
        }
    });
    return true;
}

char16_t GridView::KeyPress(char16_t key) {
    // The hook changes k through its reference. Without a hook the character comes back unchanged.
    char16_t k = key;
    if (onKeyPress) {
        Run([&] { onKeyPress(k); });
    }
    return k;
}

void GridView::KeyUp(const QKeyEvent& event) {
    // Held keys repeat their presses; the release comes once, at the end.
    if (event.isAutoRepeat() || !onKeyUp) {
        return;
    }
    const int vk = VirtualKey(event.key());
    if (vk != 0) {
        Run([&] { onKeyUp(vk, event.modifiers()); });
    }
}

void GridView::EnterKey() {
    Run([this] {
        // An owner's Enter handler replaces the grid's toggle entirely.
        if (onEnterKey) {
            onEnterKey();
        } else if (m_grid.EditorMode()) {
            m_grid.HideEditor();
        } else {
            m_grid.ShowEditor();
        }
    });
}

void GridView::keyPressEvent(QKeyEvent* event) {
    // A key the open editor leaves (a modifier alone, a function key) comes back here, as Qt
    // hands an ignored key to the parent; sending it to the editor again would never end.
    // A key from the keyboard reaches the grid while the editor has the focus only that way.
    if (m_forwardingKey || (event->spontaneous() && m_editor->hasFocus())) {
        event->ignore();
        return;
    }
    // When the editor is open but hidden because its cell is off screen, keys fall through to
    // navigation and typing below.
    if (m_grid.EditorMode() && m_editor->isVisible()) {
        forwardToEditor(event);
        return;
    }
    if (Navigate(*event)) {
        return;
    }
    if (event->key() == Qt::Key_F2) {
        openEditorForTyping();
        return;
    }
    const std::optional<char16_t> typed = TypedCharacter(*event);
    if (!typed) {
        event->ignore();
        return;
    }
    // The key-press hook sees the character first; one it leaves and that prints opens the
    // editor and is typed into it. One it swallows (Ctrl+Space opens the candidate list) never
    // opens the editor.
    const char16_t k = KeyPress(*typed);
    if (k == 0) {
        return;
    }
    // Of the control characters, only Backspace opens the editor. For 'a' left by the hook, the
    // editor opens with its whole text selected and TypeHooked types 'a' over it. If the editor
    // cannot open, the character is dropped.
    if ((k >= 0x20 || k == u'\b') && openEditorForTyping()) {
        m_editor->TypeHooked(event, *typed, k);
        event->accept();
        return;
    }
    if (k == u'\r') {
        EnterKey();
    }
}

void GridView::forwardToEditor(QKeyEvent* event) {
    // The flag is cleared on scope exit, whatever sendEvent does.
    m_forwardingKey = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_forwardingKey};
    QCoreApplication::sendEvent(m_editor, event);
}

void GridView::keyReleaseEvent(QKeyEvent* event) {
    // Releases of keys the editor receives are reported by the editor itself.
    KeyUp(*event);
}

// --- input method ---------------------------------------------------------------------------

void GridView::inputMethodEvent(QInputMethodEvent* event) {
    // An event with neither preedit nor commit text, such as a cancel, does not open the editor.
    const bool composing = !event->preeditString().isEmpty() || !event->commitString().isEmpty();
    if (!m_grid.EditorMode() && composing) {
        openEditorForTyping();
    }
    if (m_grid.EditorMode() && m_editor->isVisible()) {
        QCoreApplication::sendEvent(m_editor, event);
        return;
    }
    event->ignore();
}

QVariant GridView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    // The current cell's rectangle is moved from viewport to widget coordinates, so the input
    // method places its window at the cell. When the cell is off screen, the rectangle is empty.
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle: {
        const std::optional<QRect> rect = CellRect(m_grid.Col(), m_grid.Row());
        return rect ? rect->translated(viewport()->pos()) : QRect();
    }
    case Qt::ImFont:
        return font();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// --- mouse --------------------------------------------------------------------------------

void GridView::mousePressEvent(QMouseEvent* event) {
    // All grid changes from one press run in a single Run. A column border wins over a row border,
    // and both win over a cell. Each press forgets an earlier fixed-cell press.
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    const Qt::KeyboardModifiers mods = event->modifiers();
    Run([&] {
        m_pressedFixed.reset();
        if (button == Qt::LeftButton) {
            if (const std::optional<grid::AxisSpan> col = sizingColAt(pos)) {
                m_sizing = Sizing::Column;
                m_sizingIndex = col->index;
                // While dragging, the size is the pointer's position minus this start, never below
                // 0. A start of 100 with the pointer at 164 gives 64.
                m_sizingStart = col->start;
            } else if (const std::optional<grid::AxisSpan> row = sizingRowAt(pos)) {
                m_sizing = Sizing::Row;
                m_sizingIndex = row->index;
                m_sizingStart = row->start;
            } else if (const grid::CellPos cell = CellAt(pos); cell.col >= 0) {
                if (m_grid.IsDataCell(cell)) {
                    m_grid.ClickCell(cell.col, cell.row);
                } else {
                    m_pressedFixed = cell; // reported when released on the same cell
                }
            }
        }
        if (onMouseDown) {
            onMouseDown(button, mods, pos);
        }
    });
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The cursor shape changes only while nothing is being sized, so it stays the same during a
    // drag.
    if (m_sizing == Sizing::None) {
        if (sizingColAt(pos)) {
            viewport()->setCursor(Qt::SplitHCursor);
        } else if (sizingRowAt(pos)) {
            viewport()->setCursor(Qt::SplitVCursor);
        } else {
            viewport()->unsetCursor();
        }
    }
    Run([&] {
        if (m_sizing == Sizing::Column) {
            // onMouseMove is raised for every move, including moves during sizing.
            m_grid.SetColWidths(m_sizingIndex, std::max(0, pos.x() - m_sizingStart));
        } else if (m_sizing == Sizing::Row) {
            m_grid.SetRowHeights(m_sizingIndex, std::max(0, pos.y() - m_sizingStart));
        }
        if (onMouseMove) {
            onMouseMove(event->buttons(), event->modifiers(), pos);
        }
    });
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    Run([&] {
        // A fixed cell counts as clicked only when the left button is released over the same cell
        // and no border was being sized.
        const bool sized = m_sizing != Sizing::None;
        m_sizing = Sizing::None;
        if (!sized && event->button() == Qt::LeftButton && m_pressedFixed &&
            CellAt(pos) == *m_pressedFixed) {
            const grid::CellPos cell = *m_pressedFixed;
            m_pressedFixed.reset();
            m_grid.ClickCell(cell.col, cell.row);
        }
        if (onMouseUp) {
            onMouseUp(event->button(), event->modifiers(), pos);
        }
    });
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click with another button counts as a plain press. A left double click raises
    // onDblClick and onMouseDown but neither clicks a cell nor starts sizing.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    Run([&] {
        if (onDblClick) {
            onDblClick();
        }
        if (onMouseDown) {
            onMouseDown(event->button(), event->modifiers(), pos);
        }
    });
}

void GridView::contextMenuEvent(QContextMenuEvent* event) {
    // Without a menu a right click does nothing. popup() shows the menu at the pointer without
    // waiting for it to close.
    if (m_popup != nullptr) {
        m_popup->popup(event->globalPos());
    }
}

} // namespace gui
