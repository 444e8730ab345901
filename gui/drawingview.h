#pragma once

#include "drawing/display/displaylist.h"
#include "drawing/document.h"

#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace gui {

// The drawing as the CAD shows it: the model space of a DXF document in its layer colours on
// the CAD's dark background (or a light one). The wheel zooms about the pointer, the middle
// button pans, a double middle click zooms to the extents. The left and right buttons and the
// keys are left to the window around the view (the pick).
//
// What to draw is worked out once per document (setDocument, rebuild) into a display list in
// drawing coordinates (drawing::display::DisplayList, which holds the drawing's display rules)
// with a grid index over it, so a paint touches only what is visible. The view paints the
// list's primitives and handles the input.
class DrawingView : public QWidget {
    Q_OBJECT
public:
    explicit DrawingView(QWidget* parent = nullptr);
    ~DrawingView() override;
    DrawingView(const DrawingView&) = delete;
    DrawingView& operator=(const DrawingView&) = delete;

    // Shows document (nullptr for none) and zooms to its extents. The view keeps the
    // pointer; the caller keeps the document alive and calls rebuild() after editing it.
    void setDocument(const drawing::Document* document);
    // Reads the document again (after edits), keeping the zoom.
    void rebuild();
    [[nodiscard]] const drawing::Document* document() const { return m_document; }

    void setLightBackground(bool light);
    [[nodiscard]] bool lightBackground() const { return m_light; }
    [[nodiscard]] QColor backgroundColor() const;

    // The view: the drawing point at the widget's centre and pixels per drawing unit.
    void setView(QPointF center, double pixelsPerUnit);
    [[nodiscard]] QPointF viewCenter() const { return m_center; }
    [[nodiscard]] double pixelsPerUnit() const { return m_scale; }
    void zoomExtents();
    // Zooms by factor keeping the drawing point under widgetPoint where it is.
    void zoomAbout(QPointF widgetPoint, double factor);
    // The extents of everything drawn; empty without a document or entities.
    [[nodiscard]] QRectF extents() const { return m_extents; }

    [[nodiscard]] QPointF toDrawing(QPointF widgetPoint) const;
    [[nodiscard]] QPointF toWidget(QPointF drawingPoint) const;

    // --- picking -----------------------------------------------------------------------------
    using Offered = std::function<bool(drawing::EntityId)>;
    // The entity whose drawing is nearest widgetPoint within tolerance pixels among those
    // offered (a text counts anywhere on its box); the later one in file order on a tie.
    [[nodiscard]] std::optional<drawing::EntityId>
    entityAt(QPointF widgetPoint, const Offered& offered, double tolerance = 4.0) const;
    // The offered entities, in file order, lying entirely inside drawingRect (window) or
    // inside or touching it (crossing). Texts count by their boxes, curves by their drawn
    // segments; an entity with nothing drawn is never selected. (The command line's pick
    // tests a text by its point: see drawing::pick.)
    [[nodiscard]] std::vector<drawing::EntityId>
    entitiesIn(const QRectF& drawingRect, bool crossing, const Offered& offered) const;

    // Drawn on top: the picked entities, the entity under the pointer, the selection box in
    // widget coordinates (a window: solid blue; a crossing: dashed green), the prompt.
    void setSelected(const std::vector<drawing::EntityId>& ids);
    void setHovered(std::optional<drawing::EntityId> id);
    void setRubberBand(std::optional<QRectF> widgetRect, bool crossing);
    void setPrompt(const QString& prompt);
    [[nodiscard]] const QString& prompt() const { return m_prompt; }

    // How many entities the display list holds, and how many it left out (unreadable data).
    [[nodiscard]] std::size_t itemCount() const { return m_list.items().size(); }
    [[nodiscard]] std::size_t skippedCount() const { return m_list.skippedCount(); }
    // What the view draws.
    [[nodiscard]] const drawing::display::DisplayList& displayList() const { return m_list; }
    // Renders the drawing at the current view into painter's device of the view's size:
    // what a paint does, for benchmarks and screenshots.
    void render(QPainter& painter);
    // The entities the last render visited (those the index found in the view).
    [[nodiscard]] std::size_t lastVisited() const { return m_lastVisited; }

signals:
    // The pointer's drawing coordinates as it moves over the view.
    void pointerMoved(QPointF drawingPoint);
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void build();
    void invalidate();
    void renderScene(QPainter& painter, const QRectF& visible, bool withHighlights);
    void drawItem(QPainter& painter, std::uint32_t index, const QTransform& view, bool highlight);
    QColor colorOf(std::uint32_t color) const;
    std::uint32_t firstColorOf(std::uint32_t index) const;
    const QFont& fontFor(int stretch);
    void usePen(QPainter& painter, std::uint32_t color);

    const drawing::Document* m_document = nullptr;
    // What to draw, in drawing coordinates, and the labels' texts for the painter.
    drawing::display::DisplayList m_list;
    std::vector<QString> m_labelTexts;
    QRectF m_extents;
    QFont m_font;
    std::map<int, QFont> m_stretchedFonts;
    drawing::display::TextMetrics m_metrics;

    QPointF m_center;
    double m_scale = 1.0;
    // The view shows the extents as zoomExtents left it.
    bool m_fitted = false;
    bool m_light = false;

    std::vector<std::uint32_t> m_selected; // item indexes
    std::vector<bool> m_isSelected;
    std::optional<std::uint32_t> m_hovered;
    std::optional<QRectF> m_rubberBand;
    bool m_crossing = false;
    QString m_prompt;

    // The rendered drawing for the current view; overlays are drawn over it.
    QPixmap m_cache;
    bool m_cacheValid = false;
    std::size_t m_lastVisited = 0;
    // The colour of the painter's pen during a render, kNoPen before the first.
    static constexpr std::uint32_t kNoPen = 0xFFFFFFFFu;
    std::uint32_t m_penColor = kNoPen;
    // Middle-button panning: where the drag started and the view centre then.
    std::optional<QPointF> m_panFrom;
    QPointF m_panCenter;
};

} // namespace gui
