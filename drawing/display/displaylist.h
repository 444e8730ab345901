// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/display/geometry.h"
#include "drawing/display/gridindex.h"
#include "drawing/document.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drawing::display {

// How texts are measured. Texts are laid out in a reference font's space (its units, y down,
// the origin on the baseline at the text's start) and placed by a transform that scales that
// space to each text's height; the font itself belongs to whoever paints.
struct TextMetrics {
    // The height of a capital above the baseline and the depth below it, in the font's units.
    double capHeight = 1.0;
    double descent = 0.0;
    // The width of a text set in the font, unstretched.
    using Advance = std::function<double(std::u16string_view)>;
    // Makes an Advance. A build makes one on each thread it builds on and calls it there
    // only, so an Advance may hold what must not be shared between threads (a font and its
    // caches). Without it, texts have no width.
    std::function<Advance()> makeAdvance;
};

// How a build runs (see DisplayList::build).
struct BuildControl {
    // The space drawn: model space unless set (a layout's paper space otherwise).
    Document::Space space;
    // How many threads build, the calling one among them; 0: one for each of the machine's
    // cores, at most 8.
    unsigned threads = 0;
    // Asked now and then; once it answers true the build stops and gives nothing.
    std::function<bool()> stopRequested;
    // Told now and then, on the calling thread, how many of the model space's entities are
    // done out of all of them.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// The model space (or another space) of a document as it is drawn: coloured polylines
// (strokes) and texts
// (labels) in drawing coordinates, grouped by entity (items) in file order, with a spatial
// index over the items' bounds.
//
// The rules of the drawing are applied here: colours by layer and by block (palette numbers
// or true colours, see palette.h), hidden entities and those on frozen or off layers left
// out, block references expanded (nested, arrays, attributes), arcs, circles and bulges
// tessellated, the %% codes of texts replaced, texts anchored by their alignment, width
// factor, slant and mirroring. An entity whose data cannot be read is left out and counted;
// an entity that draws nothing has no item.
//
// A built list is immutable: its queries keep no state, so several threads may use one.
class DisplayList {
public:
    struct Stroke {
        std::uint32_t first = 0; // into points()
        std::uint32_t count = 0;
        std::uint32_t color = 7; // see palette.h
        bool closed = false;
    };
    struct Label {
        std::u16string text;
        // From the reference font's space to drawing coordinates.
        Transform toDrawing;
        double advance = 0.0; // the width in the font's units, stretched
        std::uint32_t color = 7;
        // The font's stretch in percent: the text's width factor.
        int stretch = 100;
    };
    struct Item {
        EntityId id = 0;
        std::uint32_t firstStroke = 0, strokeCount = 0;
        std::uint32_t firstLabel = 0, labelCount = 0;
    };
    using Offered = std::function<bool(EntityId)>;

    // An empty list.
    DisplayList() = default;
    // Builds the list of document's model space as it is now, on every core.
    DisplayList(const Document& document, const TextMetrics& metrics);
    // The same, as control says; nothing when it was stopped. The entities are shared out
    // among the threads in runs of file order; the list is the same whatever the number of
    // threads. The document must not be edited meanwhile (see Document::setOnEditing).
    static std::optional<DisplayList> build(const Document& document, const TextMetrics& metrics,
                                            const BuildControl& control);

    [[nodiscard]] const std::vector<Item>& items() const noexcept { return m_items; }
    [[nodiscard]] const std::vector<Stroke>& strokes() const noexcept { return m_strokes; }
    [[nodiscard]] const std::vector<Point>& points() const noexcept { return m_points; }
    [[nodiscard]] const std::vector<Label>& labels() const noexcept { return m_labels; }
    // The entities left out because their data could not be read.
    [[nodiscard]] std::size_t skippedCount() const noexcept { return m_skipped; }
    // The bounds of everything drawn; not valid when nothing is.
    [[nodiscard]] const Box& extents() const noexcept { return m_extents; }
    [[nodiscard]] double capHeight() const noexcept { return m_capHeight; }

    // The bounds of an item: its strokes' points and its labels' boxes.
    [[nodiscard]] const Box& bounds(std::uint32_t item) const { return m_index.box(item); }
    // The item of an entity; nothing for an entity with nothing drawn.
    [[nodiscard]] std::optional<std::uint32_t> itemOf(EntityId id) const;
    // The items whose bounds meet area, in file order.
    [[nodiscard]] std::vector<std::uint32_t> itemsMeeting(const Box& area) const;
    // A label's box in drawing coordinates, from the capital height above the baseline to
    // the descent below it, along its advance: four corners in order.
    [[nodiscard]] std::array<Point, 4> labelBox(const Label& label) const;

    // The entity whose drawing is nearest p within tolerance (drawing units) among those
    // offered (all without a filter); a text counts anywhere on its box. The later one in
    // file order wins a tie.
    [[nodiscard]] std::optional<EntityId> entityAt(Point p, double tolerance,
                                                   const Offered& offered = {}) const;
    // The offered entities, in file order, lying entirely inside rect (a window) or inside or
    // touching it (crossing). Texts count by their boxes, curves by their drawn segments: the
    // pick of the drawing window, where the user sees what is drawn. The command line's pick
    // (drawing::pick) tests a text by its point instead, so that it needs no font; see there.
    [[nodiscard]] std::vector<EntityId> entitiesIn(const Box& rect, bool crossing,
                                                   const Offered& offered = {}) const;

private:
    std::vector<Item> m_items;
    std::vector<Stroke> m_strokes;
    std::vector<Point> m_points;
    std::vector<Label> m_labels;
    std::size_t m_skipped = 0;
    Box m_extents;
    double m_capHeight = 1.0;
    double m_descent = 0.0;
    GridIndex m_index;
    // The item of each entity id, kNoItem for entities with nothing drawn.
    static constexpr std::uint32_t kNoItem = 0xFFFFFFFFu;
    std::vector<std::uint32_t> m_itemOfEntity;
};

} // namespace drawing::display
