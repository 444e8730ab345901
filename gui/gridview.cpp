#include "gui/gridview.h"

#include "gui/grideditor.h"
#include "gui/keymap.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace gui {

namespace {

// Grid lines are one pixel wide, to the right of and below each cell.
constexpr int kLine = 1;
// How far from a border the pointer may be to grab it for sizing.
constexpr int kSizingGrip = 3;

const QColor kFixedLine(0, 0, 0);
const QColor kCellLine(192, 192, 192);

// A cell's line breaks (a multi-line text of the drawing) are shown, and edited, as this mark
// on the cell's one line.
constexpr char16_t kBreakMark = u'\u21B5';

QString toQString(const std::u16string& s) {
    QString text = QString::fromStdU16String(s);
    text.replace(QChar(u'\n'), QChar(kBreakMark));
    return text;
}

// The editor's text back as the cell's: each mark is a line break again.
std::u16string fromEditor(const QString& text) {
    std::u16string s = text.toStdU16String();
    std::replace(s.begin(), s.end(), kBreakMark, u'\n');
    return s;
}

} // namespace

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
    m_grid.OnInvalidate = nullptr;
}

void GridView::SetFixedColor(QColor color) {
    m_fixedColor = color;
    viewport()->update();
}

void GridView::Run(const std::function<void()>& action) {
    if (m_runner) {
        m_runner(action);
    } else {
        action();
    }
}

// --- geometry -----------------------------------------------------------------------------

std::vector<GridView::Span> GridView::visibleCols() const {
    std::vector<Span> spans;
    const int width = viewport()->width();
    int x = 0;
    for (int c = 0; c < m_grid.FixedCols() && x < width; ++c) {
        spans.push_back({c, x, m_grid.ColWidths(c)});
        x += m_grid.ColWidths(c) + kLine;
    }
    for (int c = m_grid.LeftCol(); c < m_grid.ColCount() && x < width; ++c) {
        spans.push_back({c, x, m_grid.ColWidths(c)});
        x += m_grid.ColWidths(c) + kLine;
    }
    return spans;
}

std::vector<GridView::Span> GridView::visibleRows() const {
    std::vector<Span> spans;
    const int height = viewport()->height();
    int y = 0;
    for (int r = 0; r < m_grid.FixedRows() && y < height; ++r) {
        spans.push_back({r, y, m_grid.RowHeights(r)});
        y += m_grid.RowHeights(r) + kLine;
    }
    for (int r = m_grid.TopRow(); r < m_grid.RowCount() && y < height; ++r) {
        spans.push_back({r, y, m_grid.RowHeights(r)});
        y += m_grid.RowHeights(r) + kLine;
    }
    return spans;
}

int GridView::fixedWidth() const {
    int w = 0;
    for (int c = 0; c < m_grid.FixedCols(); ++c) {
        w += m_grid.ColWidths(c) + kLine;
    }
    return w;
}

int GridView::fixedHeight() const {
    int h = 0;
    for (int r = 0; r < m_grid.FixedRows(); ++r) {
        h += m_grid.RowHeights(r) + kLine;
    }
    return h;
}

int GridView::MaxLeftCol() const {
    const int available = viewport()->width() - fixedWidth();
    int used = 0;
    int c = m_grid.ColCount() - 1;
    for (; c >= m_grid.FixedCols(); --c) {
        used += m_grid.ColWidths(c) + kLine;
        if (used > available) {
            break;
        }
    }
    return std::clamp(c + 1, m_grid.FixedCols(), m_grid.ColCount() - 1);
}

int GridView::MaxTopRow() const {
    const int available = viewport()->height() - fixedHeight();
    int used = 0;
    int r = m_grid.RowCount() - 1;
    for (; r >= m_grid.FixedRows(); --r) {
        used += m_grid.RowHeights(r) + kLine;
        if (used > available) {
            break;
        }
    }
    return std::clamp(r + 1, m_grid.FixedRows(), m_grid.RowCount() - 1);
}

int GridView::pageRows() const {
    const int available = viewport()->height() - fixedHeight();
    int used = 0;
    int rows = 0;
    for (int r = m_grid.TopRow(); r < m_grid.RowCount(); ++r) {
        used += m_grid.RowHeights(r) + kLine;
        if (used > available) {
            break;
        }
        ++rows;
    }
    return std::max(rows, 1);
}

std::optional<QRect> GridView::CellRect(int col, int row) const {
    std::optional<QRect> rect;
    for (const Span& c : visibleCols()) {
        if (c.index != col) {
            continue;
        }
        for (const Span& r : visibleRows()) {
            if (r.index == row) {
                rect = QRect(c.start, r.start, c.size, r.size);
            }
        }
    }
    return rect;
}

grid::CellPos GridView::CellAt(QPoint pos) const {
    // A cell owns the grid line to its right and below it.
    const auto find = [](const std::vector<Span>& spans, int v) {
        for (const Span& s : spans) {
            if (v >= s.start && v <= s.start + s.size) {
                return s.index;
            }
        }
        return -1;
    };
    const int col = find(visibleCols(), pos.x());
    const int row = find(visibleRows(), pos.y());
    if (col < 0 || row < 0) {
        return {-1, -1};
    }
    return {col, row};
}

std::optional<GridView::Span> GridView::sizingColAt(QPoint pos) const {
    if (pos.y() < 0 || pos.y() >= fixedHeight()) {
        return std::nullopt;
    }
    for (const Span& s : visibleCols()) {
        if (std::abs(pos.x() - (s.start + s.size)) <= kSizingGrip) {
            return s;
        }
    }
    return std::nullopt;
}

std::optional<GridView::Span> GridView::sizingRowAt(QPoint pos) const {
    if (pos.x() < 0 || pos.x() >= fixedWidth()) {
        return std::nullopt;
    }
    for (const Span& s : visibleRows()) {
        if (std::abs(pos.y() - (s.start + s.size)) <= kSizingGrip) {
            return s;
        }
    }
    return std::nullopt;
}

bool GridView::focusInside() const {
    return hasFocus() || viewport()->hasFocus() || m_editor->hasFocus();
}

// --- keeping the widgets in line with the grid ----------------------------------------------

void GridView::GridChanged() {
    if (m_inGridChanged) {
        return; // the outer call sees the state it leads to
    }
    m_inGridChanged = true;
    viewport()->update();
    if (m_grid.TopRow() > MaxTopRow()) {
        m_grid.SetTopRow(MaxTopRow());
    }
    if (m_grid.LeftCol() > MaxLeftCol()) {
        m_grid.SetLeftCol(MaxLeftCol());
    }
    if (m_grid.Current() != m_lastCurrent) {
        m_lastCurrent = m_grid.Current();
        ensureVisible(m_lastCurrent);
    }
    updateScrollBars();
    syncEditor();
    m_inGridChanged = false;
}

void GridView::ensureVisible(grid::CellPos cell) {
    const auto firstShown = [](int index, int first, int available, auto size) {
        if (index < first) {
            return index;
        }
        int used = 0;
        for (int i = index; i >= first; --i) {
            used += size(i) + kLine;
            if (used > available) {
                return std::min(index, i + 1);
            }
        }
        return first;
    };
    if (cell.col >= m_grid.FixedCols() && cell.col < m_grid.ColCount()) {
        m_grid.SetLeftCol(firstShown(cell.col, m_grid.LeftCol(), viewport()->width() - fixedWidth(),
                                     [this](int c) { return m_grid.ColWidths(c); }));
    }
    if (cell.row >= m_grid.FixedRows() && cell.row < m_grid.RowCount()) {
        m_grid.SetTopRow(firstShown(cell.row, m_grid.TopRow(), viewport()->height() - fixedHeight(),
                                    [this](int r) { return m_grid.RowHeights(r); }));
    }
}

void GridView::updateScrollBars() {
    m_updatingScrollBars = true;
    QScrollBar* v = verticalScrollBar();
    v->setRange(m_grid.FixedRows(), MaxTopRow());
    v->setPageStep(pageRows());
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
    const bool opening = !m_editorWasOpen;
    m_editorWasOpen = true;
    const QString text = toQString(m_grid.EditorText());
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
    if (!m_editor->isVisible()) {
        const bool focus = focusInside();
        m_editor->show();
        if (focus) {
            m_editor->setFocus();
        }
    }
}

bool GridView::openEditorForTyping() {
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
    if (!m_grid.EditorMode()) {
        GridChanged();
        return;
    }
    Run([&] { m_grid.SetEditorText(fromEditor(text), mergeUndo); });
}

// --- painting -----------------------------------------------------------------------------

void GridView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setFont(font());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    const std::vector<Span> cols = visibleCols();
    const std::vector<Span> rows = visibleRows();
    const bool focused = focusInside();

    for (const Span& r : rows) {
        for (const Span& c : cols) {
            const bool fixed = c.index < m_grid.FixedCols() || r.index < m_grid.FixedRows();
            const QColor& line = fixed ? kFixedLine : kCellLine;
            painter.fillRect(c.start + c.size, r.start, kLine, r.size + kLine, line);
            painter.fillRect(c.start, r.start + r.size, c.size + kLine, kLine, line);
        }
    }
    std::string failure;
    for (const Span& r : rows) {
        for (const Span& c : cols) {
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
    if (!failure.empty()) {
        // A message box cannot open inside a paint; it opens right after.
        QMetaObject::invokeMethod(
            this, [this, failure] { Run([failure] { throw std::runtime_error(failure); }); },
            Qt::QueuedConnection);
    }
}

void GridView::paintCell(QPainter& painter, const Span& col, const Span& row, bool focused) {
    const QRect rect(col.start, row.start, col.size, row.size);
    const grid::DrawState state = m_grid.CellState(col.index, row.index, focused);
    const QPalette& pal = palette();
    QColor background = pal.color(QPalette::Base);
    QColor foreground = pal.color(QPalette::Text);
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
        painter.drawText(rect.adjusted(2, 2, 0, 0),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, toQString(text));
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
    QAbstractScrollArea::resizeEvent(event);
    GridChanged();
}

void GridView::scrollContentsBy(int, int) {
    viewport()->update();
}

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
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool GridView::Navigate(const QKeyEvent& event) {
    const bool shift = event.modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
    const int firstCol = m_grid.FixedCols();
    const int firstRow = m_grid.FixedRows();
    const int lastCol = m_grid.ColCount() - 1;
    const int lastRow = m_grid.RowCount() - 1;
    int c = m_grid.Col();
    int r = m_grid.Row();
    bool extend = shift;
    int page = 0;
    const auto tab = [&](bool backwards) {
        extend = false;
        if (backwards) {
            if (c > firstCol) {
                --c;
            } else if (r > firstRow) {
                --r;
                c = lastCol;
            }
        } else if (c < lastCol) {
            ++c;
        } else if (r < lastRow) {
            ++r;
            c = firstCol;
        }
    };
    switch (event.key()) {
    case Qt::Key_Up:
        --r;
        break;
    case Qt::Key_Down:
        ++r;
        break;
    case Qt::Key_Left:
        --c;
        break;
    case Qt::Key_Right:
        ++c;
        break;
    case Qt::Key_PageUp:
        page = -pageRows();
        r += page;
        break;
    case Qt::Key_PageDown:
        page = pageRows();
        r += page;
        break;
    case Qt::Key_Home:
        c = firstCol;
        if (ctrl) {
            r = firstRow;
        }
        break;
    case Qt::Key_End:
        c = lastCol;
        if (ctrl) {
            r = lastRow;
        }
        break;
    case Qt::Key_Tab:
        tab(shift);
        break;
    case Qt::Key_Backtab:
        tab(true);
        break;
    default:
        return false;
    }
    c = std::clamp(c, firstCol, lastCol);
    r = std::clamp(r, firstRow, lastRow);
    Run([&] {
        if (page != 0) {
            m_grid.SetTopRow(std::clamp(m_grid.TopRow() + page, firstRow, MaxTopRow()));
        }
        if (extend) {
            m_grid.ExtendSelection(c, r);
        } else {
            m_grid.MoveCurrent(c, r);
        }
    });
    return true;
}

char16_t GridView::KeyPress(char16_t key) {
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
    // A printable character opens the editor and is typed into it, through the key-press hook.
    if ((*typed >= 0x20 || *typed == u'\b') && openEditorForTyping()) {
        forwardToEditor(event);
        return;
    }
    if (KeyPress(*typed) == u'\r') {
        EnterKey();
    }
}

void GridView::forwardToEditor(QKeyEvent* event) {
    m_forwardingKey = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_forwardingKey};
    QCoreApplication::sendEvent(m_editor, event);
}

void GridView::keyReleaseEvent(QKeyEvent* event) {
    KeyUp(*event);
}

// --- input method ---------------------------------------------------------------------------

void GridView::inputMethodEvent(QInputMethodEvent* event) {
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
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    const Qt::KeyboardModifiers mods = event->modifiers();
    Run([&] {
        m_pressedFixed.reset();
        if (button == Qt::LeftButton) {
            if (const std::optional<Span> col = sizingColAt(pos)) {
                m_sizing = Sizing::Column;
                m_sizingIndex = col->index;
                m_sizingStart = col->start;
            } else if (const std::optional<Span> row = sizingRowAt(pos)) {
                m_sizing = Sizing::Row;
                m_sizingIndex = row->index;
                m_sizingStart = row->start;
            } else if (const grid::CellPos cell = CellAt(pos); cell.col >= 0) {
                if (cell.col >= m_grid.FixedCols() && cell.row >= m_grid.FixedRows()) {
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
    if (m_popup != nullptr) {
        m_popup->popup(event->globalPos());
    }
}

} // namespace gui
