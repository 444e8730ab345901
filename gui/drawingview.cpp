// SPDX-License-Identifier: Apache-2.0

#include "gui/drawingview.h"

#include "drawing/display/palette.h"
#include "gui/fonts.h"
#include "gui/textwidths.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <stop_token>
#include <system_error>
#include <thread>

namespace gui {

namespace {

namespace display = drawing::display;

// Texts smaller than this on screen are drawn as their baseline.
constexpr double kSmallestLegibleText = 2.0;
// A build that takes longer than this shows how far it has come, refreshed this often.
constexpr qint64 kQuietBuildMilliseconds = 500;
constexpr int kProgressMilliseconds = 100;

QTransform translation(double x, double y) {
    return QTransform::fromTranslate(x, y);
}
QTransform scaling(double x, double y) {
    return QTransform::fromScale(x, y);
}

// From drawing coordinates (y up) to the widget's pixels (y down).
QTransform viewTransform(QPointF center, double scale, double width, double height) {
    return translation(-center.x(), -center.y()) * scaling(scale, -scale) *
           translation(width / 2.0, height / 2.0);
}

QTransform toQTransform(const display::Transform& t) {
    return QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy);
}

QPointF toQPoint(display::Point p) {
    return {p.x, p.y};
}

QRectF toQRect(const display::Box& b) {
    return b.valid ? QRectF(QPointF(b.x0, b.y0), QPointF(b.x1, b.y1)) : QRectF();
}

display::Box toBox(const QRectF& r) {
    return display::Box::spanning({r.left(), r.top()}, {r.right(), r.bottom()});
}

QColor fromRgb(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

} // namespace

// A display list being built on other threads. The building thread fills in the results
// and then tells the view (buildFinished); the view takes them after joining the thread.
struct DrawingView::Build {
    std::uint64_t serial = 0;
    QElapsedTimer started;
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
    std::optional<display::DisplayList> list;
    std::string failure; // what went wrong, when the build threw
    // Last, so that it is joined before the results it writes go.
    std::jthread thread;
};

DrawingView::DrawingView(QWidget* parent) : QWidget(parent) {
    m_font = DrawingTextFont();
    const QFontMetricsF metrics(m_font);
    m_metrics.capHeight = metrics.capHeight() > 0 ? metrics.capHeight() : metrics.ascent() * 0.7;
    m_metrics.descent = metrics.descent();
    m_metrics.makeAdvance = [] {
        // A font of its own for each building thread: copies of a font share its engine and
        // caches, which serve one thread at a time.
        return [measure = std::make_shared<TextWidths>(DrawingTextFont())](
                   std::u16string_view text) { return measure->width(text); };
    };
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressMilliseconds);
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        if (showsProgress()) {
            update();
        }
    });
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
}

DrawingView::~DrawingView() {
    stopBuild();
}

void DrawingView::setDocument(const drawing::Document* document) {
    stopBuild();
    m_document = document;
    m_space = {};
    m_list = display::DisplayList();
    m_hovered.reset();
    m_zoomWhenBuilt = true;
    setSelected({});
    startBuild();
}

void DrawingView::setSpace(const drawing::Document::Space& space) {
    if (space == m_space) {
        return;
    }
    stopBuild();
    m_space = space;
    m_list = display::DisplayList();
    m_hovered.reset();
    m_zoomWhenBuilt = true;
    setSelected({});
    startBuild();
}

void DrawingView::rebuild() {
    stopBuild();
    startBuild();
}

void DrawingView::startBuild() {
    if (m_document == nullptr) {
        showList(display::DisplayList());
        return;
    }
    auto build = std::make_unique<Build>();
    build->serial = ++m_buildSerial;
    build->started.start();
    Build* const b = build.get();
    const drawing::Document* const document = m_document;
    // The thread reads the document and the metrics only; the view waits for it (or stops
    // it) before the document changes or goes.
    auto work = [this, b, document, metrics = m_metrics,
                 space = m_space](const std::stop_token& stop) {
        try {
            display::BuildControl control;
            control.space = space;
            control.stopRequested = [&stop] { return stop.stop_requested(); };
            control.progress = [b](std::size_t done, std::size_t total) {
                b->total = total;
                b->done = done;
            };
            b->list = display::DisplayList::build(*document, metrics, control);
        } catch (const std::exception& e) {
            b->failure = e.what();
        } catch (...) {
            b->failure = "unknown error";
        }
        if (!stop.stop_requested()) {
            QMetaObject::invokeMethod(
                this, [this, serial = b->serial] { buildFinished(serial); }, Qt::QueuedConnection);
        }
    };
    try {
        b->thread = std::jthread(work);
    } catch (const std::system_error&) {
        work(std::stop_token()); // no thread to be had: built here, and taken as a thread's is
    }
    m_build = std::move(build);
    m_progressTimer->start();
}

void DrawingView::buildFinished(std::uint64_t serial) {
    // A build stopped or already taken by waitForBuild tells too late: nothing to take.
    if (m_build && m_build->serial == serial) {
        adopt();
    }
}

void DrawingView::adopt() {
    const std::unique_ptr<Build> build = std::move(m_build);
    if (build->thread.joinable()) {
        build->thread.join();
    }
    if (!build->failure.empty()) {
        qWarning("the drawing could not be drawn: %s", build->failure.c_str());
    }
    showList(build->list ? std::move(*build->list) : display::DisplayList());
}

void DrawingView::showList(display::DisplayList list) {
    m_progressTimer->stop();
    m_list = std::move(list);
    // Selections and hovers are by item index; they are kept by entity across builds.
    m_hovered.reset();
    setSelected(m_selectedIds);
    if (m_zoomWhenBuilt) {
        m_zoomWhenBuilt = false;
        zoomExtents();
    }
    invalidate();
    Q_EMIT built();
}

void DrawingView::stopBuild() {
    if (m_build) {
        m_build.reset(); // its thread is asked to stop and joined

        m_progressTimer->stop();
        update();
    }
}

void DrawingView::waitForBuild() {
    if (m_build) {
        adopt();
    }
}

QRectF DrawingView::extents() {
    waitForBuild();
    return toQRect(m_list.extents());
}

std::size_t DrawingView::itemCount() {
    waitForBuild();
    return m_list.items().size();
}

std::size_t DrawingView::skippedCount() {
    waitForBuild();
    return m_list.skippedCount();
}

void DrawingView::setLightBackground(bool light) {
    if (m_light != light) {
        m_light = light;
        invalidate();
    }
}

QColor DrawingView::backgroundColor() const {
    return fromRgb(display::backgroundRgb(m_light));
}

QColor DrawingView::colorOf(std::uint32_t color) const {
    return fromRgb(display::screenRgb(color, m_light));
}

std::uint32_t DrawingView::firstColorOf(std::uint32_t index) const {
    const display::DisplayList::Item& item = m_list.items()[index];
    return item.strokeCount > 0 ? m_list.strokes()[item.firstStroke].color
                                : m_list.labels()[item.firstLabel].color;
}

const QFont& DrawingView::fontFor(int stretch) {
    if (stretch == 100) {
        return m_font;
    }
    auto it = m_stretchedFonts.find(stretch);
    if (it == m_stretchedFonts.end()) {
        QFont font = m_font;
        font.setStretch(stretch);
        it = m_stretchedFonts.emplace(stretch, font).first;
    }
    return it->second;
}

void DrawingView::setView(QPointF center, double pixelsPerUnit) {
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit) || !std::isfinite(center.x()) ||
        !std::isfinite(center.y())) {
        return;
    }
    m_center = center;
    m_scale = std::clamp(pixelsPerUnit, 1e-9, 1e9);
    m_fitted = false;
    invalidate();
    Q_EMIT viewChanged();
}

void DrawingView::zoomExtents() {
    if (m_build) {
        m_zoomWhenBuilt = true; // the extents are not known yet
        return;
    }
    const QRectF extents = toQRect(m_list.extents());
    if (extents.isNull() && m_list.items().empty()) {
        setView(QPointF(0, 0), 1.0);
        m_fitted = true;
        return;
    }
    const double w = std::max(extents.width(), 1e-6);
    const double h = std::max(extents.height(), 1e-6);
    // A margin of 5 % on each side.
    const double scale = std::min(width() / (w * 1.1), height() / (h * 1.1));
    setView(extents.center(), scale > 0 ? scale : 1.0);
    m_fitted = true;
}

void DrawingView::zoomAbout(QPointF widgetPoint, double factor) {
    const QPointF fixed = toDrawing(widgetPoint);
    const double scale = m_scale * factor;
    // The point under the pointer stays where it is.
    const QPointF center(fixed.x() - (widgetPoint.x() - width() / 2.0) / scale,
                         fixed.y() + (widgetPoint.y() - height() / 2.0) / scale);
    setView(center, scale);
}

QPointF DrawingView::toDrawing(QPointF p) const {
    return {m_center.x() + (p.x() - width() / 2.0) / m_scale,
            m_center.y() - (p.y() - height() / 2.0) / m_scale};
}

QPointF DrawingView::toWidget(QPointF p) const {
    return {(p.x() - m_center.x()) * m_scale + width() / 2.0,
            height() / 2.0 - (p.y() - m_center.y()) * m_scale};
}

std::optional<drawing::EntityId> DrawingView::entityAt(QPointF widgetPoint, const Offered& offered,
                                                       double tolerance) {
    waitForBuild();
    const QPointF p = toDrawing(widgetPoint);
    return m_list.entityAt({p.x(), p.y()}, tolerance / m_scale, offered);
}

std::vector<drawing::EntityId> DrawingView::entitiesIn(const QRectF& drawingRect, bool crossing,
                                                       const Offered& offered) {
    waitForBuild();
    return m_list.entitiesIn(toBox(drawingRect), crossing, offered);
}

void DrawingView::setSelected(const std::vector<drawing::EntityId>& ids) {
    m_selectedIds = ids;
    m_selected.clear();
    m_isSelected.assign(m_list.items().size(), false);
    for (const drawing::EntityId id : ids) {
        if (const auto index = m_list.itemOf(id)) {
            m_selected.push_back(static_cast<std::uint32_t>(*index));
            m_isSelected[*index] = true;
        }
    }
    invalidate();
}

void DrawingView::setHovered(std::optional<drawing::EntityId> id) {
    std::optional<std::uint32_t> index;
    if (id) {
        index = m_list.itemOf(*id);
    }
    if (index != m_hovered) {
        m_hovered = index;
        update();
    }
}

void DrawingView::setRubberBand(std::optional<QRectF> widgetRect, bool crossing) {
    m_rubberBand = widgetRect;
    m_crossing = crossing;
    update();
}

void DrawingView::setPrompt(const QString& prompt) {
    m_prompt = prompt;
    update();
}

bool DrawingView::showsProgress() const {
    return m_build && m_build->started.elapsed() >= kQuietBuildMilliseconds;
}

void DrawingView::invalidate() {
    m_cacheValid = false;
    update();
}

void DrawingView::usePen(QPainter& painter, std::uint32_t color) {
    // Most neighbours share a colour; a new pen for each would cost more than the line.
    if (color != m_penColor) {
        m_penColor = color;
        painter.setPen(QPen(colorOf(color), 0));
    }
}

void DrawingView::drawItem(QPainter& painter, std::uint32_t index, const QTransform& view,
                           bool highlight) {
    const display::DisplayList::Item& item = m_list.items()[index];
    // A curve a few pixels across needs no more than a few of its points.
    const QRectF onScreen = view.mapRect(toQRect(m_list.bounds(index)));
    const double extent = std::max(onScreen.width(), onScreen.height());
    const std::uint32_t enough = extent < 16.0 ? 8u : 0xFFFFFFFFu;
    QPolygonF polygon;
    for (std::uint32_t s = item.firstStroke; s < item.firstStroke + item.strokeCount; ++s) {
        const display::DisplayList::Stroke& stroke = m_list.strokes()[s];
        if (!highlight) {
            usePen(painter, stroke.color);
        }
        const std::uint32_t step = stroke.count > enough ? stroke.count / enough : 1;
        polygon.clear();
        for (std::uint32_t i = 0; i < stroke.count; i += step) {
            polygon.append(view.map(toQPoint(m_list.points()[stroke.first + i])));
        }
        if (step > 1 && !stroke.closed) {
            polygon.append(view.map(toQPoint(m_list.points()[stroke.first + stroke.count - 1])));
        }
        if (stroke.count == 1) {
            painter.drawPoint(polygon[0]);
        } else if (stroke.closed) {
            painter.drawPolygon(polygon);
        } else {
            painter.drawPolyline(polygon);
        }
    }
    for (std::uint32_t l = item.firstLabel; l < item.firstLabel + item.labelCount; ++l) {
        const display::DisplayList::Label& label = m_list.labels()[l];
        const QTransform toScreen = toQTransform(label.toDrawing) * view;
        const double pixels = std::sqrt(std::abs(toScreen.determinant())) * m_list.capHeight();
        if (pixels < kSmallestLegibleText) {
            if (!highlight) {
                usePen(painter, label.color);
            }
            painter.drawLine(toScreen.map(QPointF(0, 0)), toScreen.map(QPointF(label.advance, 0)));
            continue;
        }
        painter.save();
        painter.setTransform(toScreen, true);
        if (!highlight) {
            painter.setPen(colorOf(label.color));
        }
        painter.setFont(fontFor(label.stretch));
        // The label's own characters, not a copy.
        painter.drawText(QPointF(0, 0),
                         QString::fromRawData(reinterpret_cast<const QChar*>(label.text.data()),
                                              static_cast<qsizetype>(label.text.size())));
        painter.restore();
    }
}

void DrawingView::renderScene(QPainter& painter, const QRectF& visible, bool withHighlights) {
    painter.fillRect(QRectF(0, 0, width(), height()), backgroundColor());
    const QTransform view = viewTransform(m_center, m_scale, width(), height());
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const std::vector<std::uint32_t> items = m_list.itemsMeeting(toBox(visible));
    m_lastVisited = items.size();
    m_penColor = kNoPen;
    // Entities smaller than a pixel are gathered as dots of their colour and drawn in one
    // call per colour: at the extents of a large drawing most entities are such dots.
    std::map<std::uint32_t, QPolygonF> dots;
    for (const std::uint32_t index : items) {
        if (withHighlights && m_isSelected.size() == m_list.items().size() && m_isSelected[index]) {
            continue; // drawn highlighted below
        }
        const QRectF onScreen = view.mapRect(toQRect(m_list.bounds(index)));
        if (onScreen.width() < 1.0 && onScreen.height() < 1.0) {
            dots[firstColorOf(index)].append(onScreen.center());
            continue;
        }
        drawItem(painter, index, view, false);
    }
    for (const auto& [color, points] : dots) {
        usePen(painter, color);
        painter.drawPoints(points);
    }
    if (!withHighlights) {
        return;
    }
    // Picked entities are drawn dashed in the highlight colour, as the CAD shows a selection.
    QPen pen(m_light ? QColor(0, 90, 220) : QColor(120, 200, 255), 0, Qt::DashLine);
    for (const std::uint32_t index : m_selected) {
        painter.setPen(pen);
        drawItem(painter, index, view, true);
    }
}

void DrawingView::render(QPainter& painter) {
    waitForBuild();
    renderNow(painter);
}

void DrawingView::renderNow(QPainter& painter) {
    const QRectF visible(toDrawing(QPointF(0, height())), toDrawing(QPointF(width(), 0)));
    renderScene(painter, visible.normalized(), true);
}

void DrawingView::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    QPainter painter(this);
    if (m_panFrom && !m_cache.isNull() && m_cacheValid) {
        // While panning, the picture rendered before the drag moves with the pointer; the
        // full render follows when the button is released.
        const QPointF shift = toWidget(m_panCenter) - QPointF(width() / 2.0, height() / 2.0);
        painter.fillRect(rect(), backgroundColor());
        painter.drawPixmap(shift, m_cache);
    } else {
        if (!m_cacheValid || m_cache.size() != pixels) {
            m_cache = QPixmap(pixels);
            m_cache.setDevicePixelRatio(ratio);
            QPainter cachePainter(&m_cache);
            renderNow(cachePainter);
            m_cacheValid = true;
        }
        painter.drawPixmap(0, 0, m_cache);
    }
    const QTransform view = viewTransform(m_center, m_scale, width(), height());
    if (m_hovered && !m_panFrom) {
        // The entity under the pointer is drawn thicker in its own colour, as the CAD offers it.
        painter.setPen(QPen(colorOf(firstColorOf(*m_hovered)), 3));
        painter.setBrush(Qt::NoBrush);
        drawItem(painter, *m_hovered, view, true);
    }
    if (m_rubberBand) {
        // A window is a solid blue box, a crossing a dashed green one, as in the CAD.
        const QColor edge = m_crossing ? QColor(40, 200, 80) : QColor(60, 110, 255);
        QColor fill = edge;
        fill.setAlpha(40);
        painter.setPen(QPen(edge, 1, m_crossing ? Qt::DashLine : Qt::SolidLine));
        painter.setBrush(fill);
        painter.drawRect(m_rubberBand->normalized());
    }
    if (showsProgress()) {
        paintProgress(painter);
    }
    if (!m_prompt.isEmpty()) {
        painter.setFont(TahomaFont(14));
        const QRectF box(8, height() - 30, painter.fontMetrics().horizontalAdvance(m_prompt) + 16,
                         24);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 160));
        painter.drawRect(box);
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(box, Qt::AlignCenter, m_prompt);
    }
}

void DrawingView::paintProgress(QPainter& painter) {
    // A box low in the middle, above the prompt: what is going on, and a bar of how far it has
    // come. Not in the very middle, where the tool's main window stands in front of the drawing
    // window when it fills the screen.
    const std::size_t total = m_build->total;
    const double share =
        total > 0 ? static_cast<double>(m_build->done) / static_cast<double>(total) : 0.0;
    const QString text =
        QStringLiteral("図面を表示しています… %1%").arg(static_cast<int>(std::lround(share * 100)));
    painter.setFont(TahomaFont(14));
    const double width = std::max(240.0, painter.fontMetrics().horizontalAdvance(text) + 32.0);
    const QRectF box(width > this->width() ? 0 : (this->width() - width) / 2.0,
                     std::max(0.0, this->height() - 64.0 - 40.0), width, 64);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 190));
    painter.drawRect(box);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(QRectF(box.left(), box.top() + 8, box.width(), 24), Qt::AlignCenter, text);
    const QRectF bar(box.left() + 16, box.top() + 40, box.width() - 32, 10);
    painter.setPen(QColor(160, 160, 160));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bar);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 200, 255));
    painter.drawRect(QRectF(bar.topLeft(), QSizeF(bar.width() * share, bar.height())));
}

void DrawingView::resizeEvent(QResizeEvent*) {
    // A view showing the extents keeps showing them (the window is often sized after the
    // drawing was opened); otherwise a paint renders anew for the new size.
    if (m_fitted) {
        zoomExtents();
    } else {
        update();
    }
}

void DrawingView::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0.0) {
        zoomAbout(event->position(), std::pow(1.25, steps));
    }
    event->accept();
}

void DrawingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        m_panFrom = event->position();
        m_panCenter = m_center;
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
    if (m_panFrom) {
        const QPointF moved = event->position() - *m_panFrom;
        m_center =
            QPointF(m_panCenter.x() - moved.x() / m_scale, m_panCenter.y() + moved.y() / m_scale);
        m_fitted = false;
        update();
        // The point under the pointer as it is after the move.
        Q_EMIT pointerMoved(toDrawing(event->position()));
        event->accept();
        return;
    }
    Q_EMIT pointerMoved(toDrawing(event->position()));
    QWidget::mouseMoveEvent(event);
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && m_panFrom) {
        m_panFrom.reset();
        unsetCursor();
        invalidate();
        Q_EMIT viewChanged();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DrawingView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        m_panFrom.reset();
        unsetCursor();
        zoomExtents();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace gui
