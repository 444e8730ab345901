// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/display/displaylist.h"
#include "drawing/document.h"

#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QTransform>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
//
// The list is built on other threads while the window goes on: until it is ready the view
// shows the list it had (nothing for a new document) and, once a build has taken half a
// second, how far it has come. Whoever edits the document first calls waitForBuild() (or
// stopBuild()), whoever destroys it stopBuild(); the queries below wait for a running build,
// so they answer for the list as built.
class DrawingView : public QWidget {
    Q_OBJECT
public:
    explicit DrawingView(QWidget* parent = nullptr);
    ~DrawingView() override;
    DrawingView(const DrawingView&) = delete;
    DrawingView& operator=(const DrawingView&) = delete;

    // Shows document (nullptr for none) and zooms to its extents once its list is built. The
    // view keeps the pointer; the caller keeps the document alive, calls waitForBuild() or
    // stopBuild() before editing it, stopBuild() before destroying it and rebuild() after
    // editing it.
    void setDocument(const drawing::Document* document);
    // The space of the document shown: model space unless set. Draws it anew, zoomed to it.
    void setSpace(const drawing::Document::Space& space);
    [[nodiscard]] const drawing::Document::Space& space() const { return m_space; }
    // Reads the document again (after edits), keeping the zoom.
    void rebuild();
    // Stops a running build and waits until it no longer reads the document; the view keeps
    // showing what it showed. rebuild() starts anew.
    void stopBuild();
    // Waits for a running build and shows its list.
    void waitForBuild();
    [[nodiscard]] bool isBuilding() const { return m_build != nullptr; }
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
    [[nodiscard]] QRectF extents();

    [[nodiscard]] QPointF toDrawing(QPointF widgetPoint) const;
    [[nodiscard]] QPointF toWidget(QPointF drawingPoint) const;

    // --- picking -----------------------------------------------------------------------------
    using Offered = std::function<bool(drawing::EntityId)>;
    // The entity whose drawing is nearest widgetPoint within tolerance pixels among those
    // offered (a text counts anywhere on its box); the later one in file order on a tie.
    [[nodiscard]] std::optional<drawing::EntityId>
    entityAt(QPointF widgetPoint, const Offered& offered, double tolerance = 4.0);
    // The offered entities, in file order, lying entirely inside drawingRect (window) or
    // inside or touching it (crossing). Texts count by their boxes, curves by their drawn
    // segments; an entity with nothing drawn is never selected. (The command line's pick
    // tests a text by its point: see drawing::pick.)
    [[nodiscard]] std::vector<drawing::EntityId> entitiesIn(const QRectF& drawingRect,
                                                            bool crossing, const Offered& offered);

    // Drawn on top: the picked entities, the entity under the pointer, the selection box in
    // widget coordinates (a window: solid blue; a crossing: dashed green), the prompt.
    void setSelected(const std::vector<drawing::EntityId>& ids);
    void setHovered(std::optional<drawing::EntityId> id);
    void setRubberBand(std::optional<QRectF> widgetRect, bool crossing);
    void setPrompt(const QString& prompt);
    [[nodiscard]] const QString& prompt() const { return m_prompt; }

    // How many entities the display list holds, and how many it left out (unreadable data).
    [[nodiscard]] std::size_t itemCount();
    [[nodiscard]] std::size_t skippedCount();
    // Renders the drawing at the current view into painter's device of the view's size:
    // what a paint does, for benchmarks and screenshots.
    void render(QPainter& painter);
    // The entities the last render visited (those the index found in the view).
    [[nodiscard]] std::size_t lastVisited() const { return m_lastVisited; }

signals:
    // A build finished and its list is shown.
    void built();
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
    struct Build;
    void startBuild();
    void buildFinished(std::uint64_t serial);
    // Takes the build under way, once it has finished, and shows its list.
    void adopt();
    // Shows list in place of the one shown.
    void showList(drawing::display::DisplayList list);
    void invalidate();
    // Whether the build under way has run long enough to show how far it has come.
    [[nodiscard]] bool showsProgress() const;
    void paintProgress(QPainter& painter);
    void renderNow(QPainter& painter);
    void renderScene(QPainter& painter, const QRectF& visible, bool withHighlights);
    void drawItem(QPainter& painter, std::uint32_t index, const QTransform& view, bool highlight);
    QColor colorOf(std::uint32_t color) const;
    std::uint32_t firstColorOf(std::uint32_t index) const;
    const QFont& fontFor(int stretch);
    void usePen(QPainter& painter, std::uint32_t color);

    drawing::Document::Space m_space;
    const drawing::Document* m_document = nullptr;
    // What to draw, in drawing coordinates.
    drawing::display::DisplayList m_list;
    QFont m_font;
    std::map<int, QFont> m_stretchedFonts;
    drawing::display::TextMetrics m_metrics;
    // The running build, if any, and the number of the latest one started.
    std::unique_ptr<Build> m_build;
    std::uint64_t m_buildSerial = 0;
    QTimer* m_progressTimer = nullptr;
    // Zoom to the extents once the running build is done (a new document), whatever view was
    // set while nothing of it could be seen.
    bool m_zoomWhenBuilt = false;

    QPointF m_center;
    double m_scale = 1.0;
    // The view shows the extents as zoomExtents left it.
    bool m_fitted = false;
    bool m_light = false;

    std::vector<drawing::EntityId> m_selectedIds;
    std::vector<std::uint32_t> m_selected; // item indexes of m_selectedIds in m_list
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
