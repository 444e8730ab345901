// SPDX-License-Identifier: Apache-2.0

#include "drawing/display/displaylist.h"

#include "drawing/aligncode.h"
#include "drawing/blocktable.h"
#include "drawing/display/palette.h"
#include "drawing/display/tessellation.h"
#include "drawing/display/textcodes.h"
#include "drawing/insertview.h"
#include "drawing/layertable.h"
#include "drawing/mtextview.h"
#include "drawing/pick.h"
#include "drawing/polylineview.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <numbers>
#include <span>
#include <system_error>
#include <thread>

namespace drawing::display {

namespace {

// Block references nest at most this deep; deeper ones (or a block that holds itself) are
// not drawn.
constexpr int kMaxBlockDepth = 16;

// Drops z: the display list is planar.
Point xy(const Point3& p) {
    return {p.x, p.y};
}

// Projects p onto the line through a and b and clamps the parameter to [0, 1], so the nearest
// point stays on the segment. Example: a (0, 0), b (10, 0), p (12, 3) gives t = 1.2, clamped to 1,
// and a distance of hypot(2, 3), about 3.61. When a equals b, `length2` is 0 and t stays 0, giving
// the distance to the point.
double segmentDistance(Point p, Point a, Point b) {
    const Point d = b - a;
    const double length2 = d.x * d.x + d.y * d.y;
    double t = 0.0;
    if (length2 > 0.0) {
        t = std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / length2, 0.0, 1.0);
    }
    const Point q = a + d * t - p;
    return std::hypot(q.x, q.y);
}

// Even-odd rule.
bool insidePolygon(const std::array<Point, 4>& polygon, Point p) {
    // Walks each edge (j, i) with j the previous corner, so the first edge runs from the last
    // corner to the first.
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i];
        const Point b = polygon[j];
        // An edge counts when it straddles p's horizontal line and crosses it to the right of p.
        // The straddle test also means `b.y != a.y`, so the division never divides by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

// `PickRect` works in 3D; display points are lifted onto z = 0.
Point3 xyz(Point p) {
    return {p.x, p.y, 0};
}

// In font units the box runs from 0 to the stretched advance across and from -capHeight to descent
// down; the flip in `toDrawing` puts -capHeight at the top. Corners come in order around the box,
// so each consecutive pair, and the last with the first, is an edge.
std::array<Point, 4> labelCorners(const DisplayList::Label& label, double capHeight,
                                  double descent) {
    const Transform& m = label.toDrawing;
    return {m.map({0, -capHeight}), m.map({label.advance, -capHeight}),
            m.map({label.advance, descent}), m.map({0, descent})};
}

// The first pair of each group code the display reads from an entity, gathered in one walk
// over its pairs; values are decoded when asked.
class Groups {
public:
    // Keeps only the first pair of each listed code; later pairs with the same code are ignored.
    // The callback returns true for every pair.
    explicit Groups(const EntityView& entity) : m_entity(entity) {
        entity.forEachPair([this](const Pair& pair) {
            const int slot = slotOf(pair.code);
            // One bit of `m_seen` per slot; the 17 slots fit in 32 bits.
            if (slot >= 0 && (m_seen & (1u << slot)) == 0) {
                m_seen |= 1u << slot;
                m_pairs[static_cast<std::size_t>(slot)] = pair;
            }
            return true;
        });
    }

    // The pointer points into this object's array, so it is valid only while this `Groups` lives.
    [[nodiscard]] const Pair* find(int code) const {
        const int slot = slotOf(code);
        return slot >= 0 && (m_seen & (1u << slot)) != 0 ? &m_pairs[static_cast<std::size_t>(slot)]
                                                         : nullptr;
    }
    // Values are decoded through the entity only when read, so codes that are never asked for are
    // never parsed. `m_entity` is a reference, so a `Groups` must not outlive the view it was
    // built from.
    [[nodiscard]] double real(int code, double fallback) const {
        const Pair* pair = find(code);
        return pair != nullptr ? m_entity.real(*pair) : fallback;
    }
    [[nodiscard]] std::int64_t integer(int code, std::int64_t fallback) const {
        const Pair* pair = find(code);
        return pair != nullptr ? m_entity.integer(*pair) : fallback;
    }
    // Groups code and code + 10, missing ones read as 0: a point as the display draws it, in
    // the plane (a number that does not read fails when the drawing is opened).
    [[nodiscard]] Point xy(int code) const { return {real(code, 0.0), real(code + 10, 0.0)}; }

private:
    // The fixed set of codes the display reads, mapped to slots 0 to 16. Any other code gives -1
    // and is neither stored nor found, so `find` on it returns nullptr and `real` or `integer`
    // return the fallback. Reading a new code needs a case here and a larger `kSlots`.
    static constexpr int slotOf(int code) {
        switch (code) {
        case 1:
            return 0;
        case 8:
            return 1;
        case 10:
            return 2;
        case 11:
            return 3;
        case 20:
            return 4;
        case 21:
            return 5;
        case 40:
            return 6;
        case 41:
            return 7;
        case 50:
            return 8;
        case 51:
            return 9;
        case 60:
            return 10;
        case 62:
            return 11;
        case 71:
            return 12;
        case 72:
            return 13;
        case 73:
            return 14;
        case 230:
            return 15;
        case 420:
            return 16;
        default:
            return -1;
        }
    }
    // Must equal the number of cases in `slotOf`.
    static constexpr std::size_t kSlots = 17;

    const EntityView& m_entity;
    std::uint32_t m_seen = 0;
    std::array<Pair, kSlots> m_pairs;
};

// What one run of entities adds to a display list: its lists, numbered from 0.
struct DisplayListPart {
    // Indices inside a part start at 0: `firstStroke`, `firstLabel` and `Stroke::first` point into
    // this part's own lists. `build` rebases them when it joins the parts.
    std::vector<DisplayList::Item> items;
    std::vector<DisplayList::Stroke> strokes;
    std::vector<Point> points;
    std::vector<DisplayList::Label> labels;
    // One box per kept item, in the same order as `items`.
    std::vector<Box> bounds;
    // Entities whose data threw while being read.
    std::size_t skipped = 0;
};

// Turns runs of the document's model-space entities into display list parts. Each thread
// that builds has one builder.
class DisplayListBuilder {
public:
    DisplayListBuilder(const Document& document, const BlockTable& blocks, const LayerTable& layers,
                       const TextMetrics& metrics)
        : m_document(document), m_blocks(blocks), m_layers(layers), m_metrics(metrics),
          m_advance(metrics.makeAdvance ? metrics.makeAdvance() : TextMetrics::Advance()) {}

    void run(std::span<const EntityId> ids, DisplayListPart& part) {
        // `stroke` and `label` write through `m_part`, so it points at the part being filled only
        // for the length of this call.
        m_part = &part;
        // Room for the common case of a few points per entity, so that the lists do not
        // copy themselves over and over while they grow.
        part.items.reserve(ids.size());
        part.bounds.reserve(ids.size());
        part.strokes.reserve(ids.size());
        part.points.reserve(ids.size() * 2);
        for (const EntityId id : ids) {
            DisplayList::Item item;
            item.id = id;
            // Sizes are taken before the entity is added, so they serve both for its counts and
            // for undoing its output if it throws.
            item.firstStroke = static_cast<std::uint32_t>(part.strokes.size());
            item.firstLabel = static_cast<std::uint32_t>(part.labels.size());
            const auto firstPoint = part.points.size();
            // `m_box` gathers the extent of this one entity: each stroke point and label corner
            // added below grows it.
            m_box = Box{};
            try {
                add(m_document.entity(id), Context{});
            } catch (const std::exception&) {
                // An entity whose data cannot be read is left out of the picture, not the
                // whole drawing.
                part.strokes.resize(item.firstStroke);
                part.labels.resize(item.firstLabel);
                part.points.resize(firstPoint);
                ++part.skipped;
                continue;
            }
            item.strokeCount = static_cast<std::uint32_t>(part.strokes.size()) - item.firstStroke;
            item.labelCount = static_cast<std::uint32_t>(part.labels.size()) - item.firstLabel;
            // An entity that is invisible, on a hidden layer, of a type not drawn, or with empty
            // text gets no item. It is then absent from the spatial index, and `itemOf` finds
            // nothing for it.
            if (!m_box.valid) {
                continue; // nothing drawn: nothing to see or pick
            }
            part.bounds.push_back(m_box);
            part.items.push_back(item);
        }
        m_part = nullptr;
    }

private:
    // The state passed down through block references. At the top level `toWorld` is the identity
    // and depth is 0.
    struct Context {
        Transform toWorld;
        // Colour for colour number 0 ("by block"). Outside any block it is 7; inside, it is the
        // enclosing reference's resolved colour.
        std::uint32_t byBlockColor = 7;
        // The layer that entities on layer "0" of a block take: the reference's.
        std::string_view layer0;
        // Block nesting level, 0 for an entity of the space being built.
        int depth = 0;
    };

    // What every entity says about its looks: layer (8), colour (62, 420), visibility (60)
    // and the extrusion's direction (230).
    struct Looks {
        // Defaults when a group is missing: layer "0" and colour 256, which `colorOf` resolves
        // through the layer.
        std::string_view layer = "0";
        int color = 256;
        std::optional<std::uint32_t> trueColor;
        bool invisible = false;
        bool mirrored = false;
    };

    static Looks looksOf(const Groups& groups) {
        Looks looks;
        if (const Pair* layer = groups.find(8)) {
            looks.layer = trimBlanks(layer->value);
        }
        looks.color = static_cast<int>(groups.integer(62, 256));
        if (groups.find(420) != nullptr) {
            // A 420 group, even one of value 0, makes the entity true-colour. Only its low 24 bits
            // are kept.
            looks.trueColor = static_cast<std::uint32_t>(groups.integer(420, 0)) & 0xFFFFFFu;
        }
        looks.invisible = groups.integer(60, 0) != 0;
        // Only the sign of the extrusion's z (group 230) is read: negative means the mirrored
        // object system.
        looks.mirrored = groups.real(230, 1.0) < 0;
        return looks;
    }

    static std::string_view effectiveLayer(const Looks& looks, const Context& ctx) {
        // At depth 0, layer "0" is just layer "0". Inside a block it becomes the reference's
        // layer.
        return (ctx.depth > 0 && looks.layer == "0") ? ctx.layer0 : looks.layer;
    }

    // Order of precedence: true colour; then 0, which takes the context's by-block colour; then 1
    // to 255 as an index; otherwise (256, negative or larger values) the layer's colour, and 7
    // when the layer is unknown. Example: colour 256 on layer "0" inside a block inserted on layer
    // A takes A's colour.
    std::uint32_t colorOf(const Looks& looks, const Context& ctx) const {
        if (looks.trueColor) {
            // `kTrueColor` marks the value as RGB rather than a palette index.
            return kTrueColor | *looks.trueColor;
        }
        if (looks.color == 0) {
            return ctx.byBlockColor;
        }
        if (looks.color > 0 && looks.color < 256) {
            return static_cast<std::uint32_t>(looks.color);
        }
        if (const auto* layer = m_layers.find(effectiveLayer(looks, ctx))) {
            return layer->trueColor ? (kTrueColor | *layer->trueColor)
                                    : static_cast<std::uint32_t>(layer->color);
        }
        return 7;
    }

    // Points of planar entities are in their object coordinate system; the usual one other
    // than the world's is the mirrored one of extrusion (0, 0, -1).
    static Transform objectSystem(const Looks& looks) {
        return looks.mirrored ? Transform::scaling(-1, 1) : Transform();
    }

    // Points are stored already mapped to drawing coordinates, and each one widens the entity's
    // box. An empty list adds neither a stroke nor any extent.
    void stroke(const std::vector<Point>& local, bool closed, std::uint32_t color,
                const Transform& toWorld) {
        if (local.empty()) {
            return;
        }
        DisplayList::Stroke s;
        // `first` indexes the part's point list and is rebased in `build`.
        s.first = static_cast<std::uint32_t>(m_part->points.size());
        s.count = static_cast<std::uint32_t>(local.size());
        s.color = color;
        s.closed = closed;
        for (const Point p : local) {
            const Point w = toWorld.map(p);
            m_part->points.push_back(w);
            m_box.add(w);
        }
        m_part->strokes.push_back(s);
    }

    // advance: the text's unstretched width in the font's units.
    void label(std::u16string text, double advance, const Transform& toDrawing, std::uint32_t color,
               int stretch = 100) {
        // Empty text adds no label and no extent, so a TEXT with nothing in it is not pickable.
        if (text.empty()) {
            return;
        }
        DisplayList::Label l;
        l.text = std::move(text);
        l.toDrawing = toDrawing;
        // The advance is stored already stretched, so the box from `labelCorners` is as wide as
        // the drawn text: advance 10 at stretch 150 gives 15.
        l.advance = advance * stretch / 100.0;
        l.color = color;
        l.stretch = stretch;
        for (const Point corner : labelCorners(l, m_metrics.capHeight, m_metrics.descent)) {
            m_box.add(corner);
        }
        m_part->labels.push_back(std::move(l));
    }

    double advanceOf(std::u16string_view text) const { return m_advance ? m_advance(text) : 0.0; }

    // A TEXT, or an ATTRIB (attribute) of a block reference.
    void text(const EntityView& e, const Groups& groups, std::uint32_t color, const Looks& looks,
              const Context& ctx, bool attribute) {
        const Pair* valuePair = groups.find(1);
        std::u16string value =
            valuePair != nullptr ? displayText(e.codec().decode(valuePair->value)) : u"";
        const double capHeight = m_metrics.capHeight;
        const double givenHeight = groups.real(40, 0.0);
        // Height 0 or below (or missing) falls back to 2.5. `k` turns font units into drawing
        // units: height 5 with capHeight 0.7 gives a `k` of about 7.14.
        const double height = givenHeight > 0 ? givenHeight : 2.5;
        double k = height / capHeight;
        const double givenWidth = groups.real(41, 1.0);
        double widthFactor = givenWidth > 0 ? givenWidth : 1.0;
        double angle = groups.real(50, 0.0);
        const int horizontal = static_cast<int>(groups.integer(72, 0));
        // Attributes keep their vertical alignment in group 74, which is not read here; they
        // are drawn on their baseline.
        const int vertical = attribute ? 0 : static_cast<int>(groups.integer(73, 0));
        const bool hasAlignmentPoint = groups.find(11) != nullptr;
        const Point insertion = groups.xy(10);
        const Point alignment = hasAlignmentPoint ? groups.xy(11) : insertion;
        const double advance = advanceOf(value);
        Point anchor = insertion;
        Point anchorInFont{0, 0};
        // Aligned (3) and fit (5) run along the insertion-to-alignment vector, which sets the
        // angle. Fit keeps the height and widens the glyphs; aligned keeps the width factor and
        // scales the height. Example for fit: run length 20, advance 4, `k` 2 gives width factor
        // 2.5. Without group 11 they fall to the else branch and sit left on the baseline.
        if ((horizontal == 3 || horizontal == 5) && hasAlignmentPoint) {
            // Aligned and fit texts run from the insertion point to the alignment point.
            const Point run = alignment - insertion;
            const double length = std::hypot(run.x, run.y);
            angle = std::atan2(run.y, run.x) * 180.0 / std::numbers::pi;
            if (advance > 0 && length > 0) {
                if (horizontal == 5) {
                    widthFactor = length / (advance * k);
                } else {
                    k = length / (advance * widthFactor);
                }
            }
        } else {
            // The alignment point is used only when it exists and `alignCodeFor` gives a nonzero
            // code for this pair; otherwise the text hangs on the insertion point.
            if (alignCodeFor(horizontal, vertical) != 0 && hasAlignmentPoint) {
                anchor = alignment;
            }
            // Shifts along the run: half the advance for centre (1) and middle (4), the whole
            // advance for right (2), nothing for the rest.
            if (horizontal == 1 || horizontal == 4) {
                anchorInFont.x = advance / 2;
            } else if (horizontal == 2) {
                anchorInFont.x = advance;
            }
            // Font y grows downward here. Middle places the anchor half the cap height up, bottom
            // (1) at the descent below the baseline, and top (3) at the cap height.
            if (horizontal == 4 || vertical == 2) {
                anchorInFont.y = -capHeight / 2;
            } else if (vertical == 1) {
                anchorInFont.y = m_metrics.descent;
            } else if (vertical == 3) {
                anchorInFont.y = -capHeight;
            }
        }
        Transform shear;
        const double oblique = groups.real(51, 0.0);
        // Slants of 85 degrees or more either way are ignored, since the tangent grows without
        // bound toward 90.
        if (oblique != 0.0 && std::abs(oblique) < 85.0) {
            shear = Transform::shear(std::tan(oblique * std::numbers::pi / 180.0));
        }
        // The width factor stretches the font itself: glyphs keep their shape, where a
        // stretching transform distorts them.
        const int stretch = std::clamp(static_cast<int>(std::lround(widthFactor * 100)), 1, 4000);
        // The anchor's x is measured along the advance, which `label` stretches, so it is
        // stretched by the same percentage.
        anchorInFont.x = anchorInFont.x * stretch / 100.0;
        const auto flags = groups.integer(71, 0);
        // Bit 2 of group 71 mirrors the text backward (x) and bit 4 upside down (y).
        const Transform mirror = Transform::scaling((flags & 2) ? -1 : 1, (flags & 4) ? -1 : 1);
        // Applied left to right: the anchor moves to the origin, font units become drawing units
        // with y flipped, then slant, mirror, rotation, the move to the anchor point, and the
        // object system before the context's transform. Attributes skip the object system and
        // stand directly in the reference's context.
        const Transform toDrawing = Transform::translation(-anchorInFont.x, -anchorInFont.y) *
                                    Transform::scaling(k, -k) * shear * mirror *
                                    Transform::rotation(angle) *
                                    Transform::translation(anchor.x, anchor.y) *
                                    (attribute ? Transform() : objectSystem(looks)) * ctx.toWorld;
        label(std::move(value), advance, toDrawing, color, stretch);
    }

    // Lines are 5/3 of the height apart. The attachment (clamped 1..9) is read row by row: column
    // gives left, centre or right, row gives top, middle or bottom. Three lines of height 2.5 give
    // a block height of 2 × 4.17 + 2.5, about 10.83.
    void mtext(const MTextView& t, std::uint32_t color, const Context& ctx) {
        const std::vector<std::u16string> lines = t.plainLines();
        const double height = t.height() > 0 ? t.height() : 2.5;
        const double k = height / m_metrics.capHeight;
        const double spacing = height * 5.0 / 3.0;
        const int attachment = std::clamp(t.attachment(), 1, 9);
        const int column = (attachment - 1) % 3;
        const int row = (attachment - 1) / 3;
        const double blockHeight = static_cast<double>(lines.size() - 1) * spacing + height;
        // The first baseline sits `height` below `top`. For the top row `top` is 0, so the text
        // hangs below the insertion point. For the bottom row `top` is the block height, which
        // puts the last baseline on the insertion point.
        const double top = row == 0 ? 0.0 : row == 1 ? blockHeight / 2 : blockHeight;
        const Point at = xy(t.insertionPoint());
        const Transform place =
            Transform::rotation(t.rotation()) * Transform::translation(at.x, at.y) * ctx.toWorld;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const double advance = advanceOf(lines[i]);
            const double width = advance * k;
            // Each line is aligned on its own width, so the lines of a centred block are each
            // centred.
            const double x = column == 0 ? 0.0 : column == 1 ? -width / 2 : -width;
            const double baseline = top - height - static_cast<double>(i) * spacing;
            label(lines[i], advance,
                  Transform::scaling(k, -k) * Transform::translation(x, baseline) * place, color);
        }
    }

    void insert(const InsertView& ref, std::uint32_t color, const Looks& looks,
                const Context& ctx) {
        // An unknown block, or one nested too deep, draws nothing of its own, but the reference's
        // attributes below are still drawn.
        const BlockTable::Block* block = m_blocks.find(ref.blockName());
        if (block != nullptr && ctx.depth < kMaxBlockDepth) {
            Context inner;
            // Nested entities with colour 0 take this reference's resolved colour, and those on
            // layer "0" take its effective layer, so both pass down through nesting.
            inner.byBlockColor = color;
            inner.layer0 = effectiveLayer(looks, ctx);
            inner.depth = ctx.depth + 1;
            const Point3 scale = ref.scale();
            const Point at = xy(ref.insertionPoint());
            const Transform place = Transform::rotation(ref.rotation()) *
                                    Transform::translation(at.x, at.y) * objectSystem(looks) *
                                    ctx.toWorld;
            const Transform fromBlock = Transform::translation(-block->base.x, -block->base.y) *
                                        Transform::scaling(scale.x, scale.y);
            // Each element of a rows by columns array redraws the whole block: a 3 by 4 array adds
            // the block's entities 12 times, all under the outermost entity's one item.
            for (int r = 0; r < ref.rowCount(); ++r) {
                for (int c = 0; c < ref.columnCount(); ++c) {
                    inner.toWorld =
                        fromBlock *
                        Transform::translation(c * ref.columnSpacing(), r * ref.rowSpacing()) *
                        place;
                    for (const EntityView& e : block->entities) {
                        add(e, inner);
                    }
                }
            }
        }
        // Attributes stand in world coordinates beside the block's own entities.
        ref.forEachFollower([&](const EntityView& record) {
            // Bit 1 of group 70 hides an attribute. The colour is resolved in the reference's
            // context, so an attribute with colour 0 takes the context's by-block colour, not the
            // reference's own.
            if (record.typeName() == "ATTRIB" && (record.integerOr(70, 0) & 1) == 0) {
                const Groups groups(record);
                const Looks attribute = looksOf(groups);
                text(record, groups, colorOf(attribute, ctx), attribute, ctx, true);
            }
        });
    }

    // Checks run in order: the entity's own invisibility, then its layer being off or frozen
    // (using the effective layer, so block entities on "0" follow the reference's layer), then
    // drawing by type. Any type not listed below draws nothing.
    void add(const EntityView& e, const Context& ctx) {
        const Groups groups(e);
        const Looks looks = looksOf(groups);
        if (looks.invisible) {
            return;
        }
        if (const auto* layer = m_layers.find(effectiveLayer(looks, ctx));
            layer != nullptr && (layer->off || layer->frozen)) {
            return;
        }
        const std::string_view type = e.typeName();
        const std::uint32_t color = colorOf(looks, ctx);
        if (type == "LINE") {
            // Only x and y are drawn.
            stroke({groups.xy(10), groups.xy(11)}, false, color, ctx.toWorld);
        } else if (type == "LWPOLYLINE") {
            const PolylineView poly(e);
            const std::vector<Point3> vertices = poly.vertices();
            const std::vector<double> bulges = poly.bulges();
            polyline(
                vertices.size(), [&](std::size_t i) { return xy(vertices[i]); },
                [&](std::size_t i) { return bulges[i]; }, poly.isClosed(), color,
                objectSystem(looks) * ctx.toWorld);
        } else if (type == "POLYLINE") {
            const Polyline2dView poly(e);
            const auto vertices = poly.vertices();
            // Each mesh vertex becomes a one-point stroke, which picking treats as a point.
            if (poly.isMesh()) {
                // A mesh's vertices are no chain; show them as points.
                for (const auto& v : vertices) {
                    stroke({xy(v.point)}, false, color, ctx.toWorld);
                }
                return;
            }
            // Flag 8 marks a 3D polyline. Its bulges are ignored and no object system is applied:
            // its points are taken as they stand.
            const bool is3d = (e.integerOr(70, 0) & 8) != 0;
            polyline(
                vertices.size(), [&](std::size_t i) { return xy(vertices[i].point); },
                [&](std::size_t i) { return is3d ? 0.0 : vertices[i].bulge; }, poly.isClosed(),
                color, (is3d ? Transform() : objectSystem(looks)) * ctx.toWorld);
        } else if (type == "CIRCLE") {
            // The last point of the full turn is dropped and the stroke is marked closed instead.
            auto points = arcPoints(groups.xy(10), groups.real(40, 0.0), 0, 360);
            points.pop_back();
            stroke(points, true, color, objectSystem(looks) * ctx.toWorld);
        } else if (type == "ARC") {
            // End minus start, wrapped into (0, 360]. Start 350 and end 10 give fmod(-340) = -340,
            // then 20. Equal angles give 0, then a full 360.
            double sweep = std::fmod(groups.real(51, 360.0) - groups.real(50, 0.0), 360.0);
            if (sweep <= 0) {
                sweep += 360.0;
            }
            stroke(arcPoints(groups.xy(10), groups.real(40, 0.0), groups.real(50, 0.0), sweep),
                   false, color, objectSystem(looks) * ctx.toWorld);
        } else if (type == "TEXT") {
            text(e, groups, color, looks, ctx, false);
        } else if (type == "MTEXT") {
            mtext(MTextView(e), color, ctx);
        } else if (type == "INSERT") {
            insert(InsertView(e), color, looks, ctx);
        } else if (type == "POINT") {
            stroke({groups.xy(10)}, false, color, ctx.toWorld);
        }
    }

    // `bulge(i)` bends the segment from vertex i to i + 1. A single vertex gives a one-point
    // stroke.
    template <class Vertex, class Bulge>
    void polyline(std::size_t count, Vertex vertex, Bulge bulge, bool closed, std::uint32_t color,
                  const Transform& toWorld) {
        if (count == 0) {
            return;
        }
        std::vector<Point> points{vertex(0)};
        for (std::size_t i = 0; i + 1 < count; ++i) {
            appendBulge(points, vertex(i), vertex(i + 1), bulge(i));
        }
        bool closedStroke = false;
        if (closed && count > 1) {
            // A straight closing segment is left to the stroke's closed flag. A curved one is
            // appended as points, and the stroke then stays open.
            if (std::abs(bulge(count - 1)) < 1e-9) {
                closedStroke = true;
            } else {
                appendBulge(points, vertex(count - 1), vertex(0), bulge(count - 1));
            }
        }
        stroke(points, closedStroke, color, toWorld);
    }

    const Document& m_document;
    const BlockTable& m_blocks;
    const LayerTable& m_layers;
    const TextMetrics& m_metrics;
    TextMetrics::Advance m_advance;
    // Set only while `run` is filling a part.
    DisplayListPart* m_part = nullptr;
    // Extent of the entity being added; reset for each entity in `run`.
    Box m_box;
};

} // namespace

DisplayList::DisplayList(const Document& document, const TextMetrics& metrics) {
    *this = *build(document, metrics, BuildControl{});
}

// Collects the ids of `control.space`, builds them in runs of `kRun` on several threads, then
// joins the parts in file order. The document must not change while this runs.
std::optional<DisplayList> DisplayList::build(const Document& document, const TextMetrics& metrics,
                                              const BuildControl& control) {
    std::vector<EntityId> ids;
    document.forEachEntityIn(control.space, [&](EntityId id) { ids.push_back(id); });
    const BlockTable blocks(document);
    const LayerTable layers(document);

    // Runs small enough to share out evenly and to stop soon when asked, large enough that
    // taking one costs nothing beside building it.
    constexpr std::size_t kRun = 2048;
    // Rounds up: 5000 ids give 3 runs, the last holding 904.
    const std::size_t runCount = (ids.size() + kRun - 1) / kRun;
    std::vector<DisplayListPart> parts(runCount);
    // `fetch_add` hands each run index to exactly one thread, so each `parts[run]` is written by
    // one thread alone and needs no lock.
    std::atomic<std::size_t> nextRun{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    // Only the calling thread (`caller` true) asks `stopRequested` and calls `progress`, so both
    // callbacks run on it alone. Helpers notice `stop` at the top of their loop and finish the run
    // they hold first.
    const auto work = [&](bool caller) {
        try {
            DisplayListBuilder builder(document, blocks, layers, metrics);
            while (!stop.load(std::memory_order_relaxed)) {
                if (caller && control.stopRequested && control.stopRequested()) {
                    stop = true;
                    return;
                }
                const std::size_t run = nextRun.fetch_add(1);
                if (run >= runCount) {
                    return;
                }
                const std::size_t first = run * kRun;
                const std::size_t count = std::min(kRun, ids.size() - first);
                builder.run(std::span<const EntityId>(ids).subspan(first, count), parts[run]);
                // The running total over all threads, so progress can grow by more than one run
                // between reports.
                const std::size_t total = done.fetch_add(count) + count;
                if (caller && control.progress) {
                    control.progress(total, ids.size());
                }
            }
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            if (!failure) {
                failure = std::current_exception();
            }
            stop = true;
        }
    };
    unsigned threads = control.threads;
    if (threads == 0) {
        // Zero asks for the machine's concurrency, clamped to 1..8; a reported 0 becomes 1.
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    }
    // Never more threads than runs, but at least one, so an empty space still runs `work` once on
    // the caller.
    threads =
        static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(runCount, 1)));
    {
        std::vector<std::jthread> helpers;
        for (unsigned i = 1; i < threads; ++i) {
            try {
                // `jthread` joins when `helpers` leaves this block, so every helper has finished
                // before `failure` and `stop` are read.
                helpers.emplace_back(work, false);
            } catch (const std::system_error&) {
                break; // the threads there are do the work
            }
        }
        work(true);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    // Without a failure, `stop` means a stop was requested, and the partial parts are thrown away.
    if (stop) {
        return std::nullopt;
    }

    // The parts one after the other, in file order.
    DisplayList list;
    list.m_capHeight = metrics.capHeight;
    list.m_descent = metrics.descent;
    // Totals come first so each list is reserved once.
    std::size_t items = 0, strokes = 0, points = 0, labels = 0;
    for (const DisplayListPart& part : parts) {
        items += part.items.size();
        strokes += part.strokes.size();
        points += part.points.size();
        labels += part.labels.size();
    }
    list.m_items.reserve(items);
    list.m_strokes.reserve(strokes);
    list.m_points.reserve(points);
    list.m_labels.reserve(labels);
    std::vector<Box> bounds;
    bounds.reserve(items);
    for (DisplayListPart& part : parts) {
        // Rebases part-local indices. If earlier parts hold 300 strokes, an item of this part with
        // `firstStroke` 5 becomes 305.
        const auto firstStroke = static_cast<std::uint32_t>(list.m_strokes.size());
        const auto firstPoint = static_cast<std::uint32_t>(list.m_points.size());
        const auto firstLabel = static_cast<std::uint32_t>(list.m_labels.size());
        for (DisplayList::Item item : part.items) {
            item.firstStroke += firstStroke;
            item.firstLabel += firstLabel;
            list.m_items.push_back(item);
        }
        for (DisplayList::Stroke stroke : part.strokes) {
            stroke.first += firstPoint;
            list.m_strokes.push_back(stroke);
        }
        list.m_points.insert(list.m_points.end(), part.points.begin(), part.points.end());
        std::move(part.labels.begin(), part.labels.end(), std::back_inserter(list.m_labels));
        for (const Box& box : part.bounds) {
            list.m_extents.add(box);
        }
        bounds.insert(bounds.end(), part.bounds.begin(), part.bounds.end());
        list.m_skipped += part.skipped;
        // Freeing each part as it is copied keeps the peak memory near one copy of the lists.
        part = DisplayListPart{}; // its memory goes back as the list grows
    }
    // Bounds are in item order, so the index numbers its boxes by item index.
    list.m_index.build(std::move(bounds));
    // One slot per entity of the document. Entities of other spaces, entities that drew nothing
    // and skipped ones stay `kNoItem`; so do entities inside blocks, which never get items of
    // their own.
    list.m_itemOfEntity.assign(document.entityCount(), kNoItem);
    for (std::uint32_t i = 0; i < list.m_items.size(); ++i) {
        list.m_itemOfEntity[list.m_items[i].id] = i;
    }
    return list;
}

std::optional<std::uint32_t> DisplayList::itemOf(EntityId id) const {
    // Ids beyond the table, such as entities added after the build, give no item.
    if (id < m_itemOfEntity.size() && m_itemOfEntity[id] != kNoItem) {
        return m_itemOfEntity[id];
    }
    return std::nullopt;
}

std::vector<std::uint32_t> DisplayList::itemsMeeting(const Box& area) const {
    return m_index.meeting(area);
}

std::array<Point, 4> DisplayList::labelBox(const Label& label) const {
    return labelCorners(label, m_capHeight, m_descent);
}

// Candidates come from the index within a square of half-side `tolerance`. Each one's distance is
// the least over its stroke segments and label edges, and a point inside a label box counts as 0.
// Starting `bestDistance` at `tolerance` rejects anything farther, and `<=` lets the last
// candidate visited win a tie.
std::optional<EntityId> DisplayList::entityAt(Point p, double tolerance,
                                              const Offered& offered) const {
    const Box area =
        Box::spanning({p.x - tolerance, p.y - tolerance}, {p.x + tolerance, p.y + tolerance});
    std::optional<EntityId> best;
    double bestDistance = tolerance;
    for (const std::uint32_t index : itemsMeeting(area)) {
        const Item& item = m_items[index];
        if (offered && !offered(item.id)) {
            continue;
        }
        double distance = std::numeric_limits<double>::infinity();
        for (std::uint32_t s = item.firstStroke; s < item.firstStroke + item.strokeCount; ++s) {
            const Stroke& stroke = m_strokes[s];
            const Point* pts = &m_points[stroke.first];
            // A one-point stroke has no segment; its distance is to the point itself.
            if (stroke.count == 1) {
                distance = std::min(distance, segmentDistance(p, pts[0], pts[0]));
            }
            for (std::uint32_t i = 0; i + 1 < stroke.count; ++i) {
                distance = std::min(distance, segmentDistance(p, pts[i], pts[i + 1]));
            }
            // A closing edge is added only for three or more points, since with two it would
            // repeat the one segment.
            if (stroke.closed && stroke.count > 2) {
                distance = std::min(distance, segmentDistance(p, pts[stroke.count - 1], pts[0]));
            }
        }
        for (std::uint32_t l = item.firstLabel; l < item.firstLabel + item.labelCount; ++l) {
            const std::array<Point, 4> box = labelBox(m_labels[l]);
            if (insidePolygon(box, p)) {
                distance = 0.0;
            } else {
                for (std::size_t i = 0; i < box.size(); ++i) {
                    distance =
                        std::min(distance, segmentDistance(p, box[i], box[(i + 1) % box.size()]));
                }
            }
        }
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = item.id;
        }
    }
    return best;
}

std::vector<EntityId> DisplayList::entitiesIn(const Box& rect, bool crossing,
                                              const Offered& offered) const {
    const PickRect pickRect({rect.x0, rect.y0, 0}, {rect.x1, rect.y1, 0});
    const auto touches = [&](Point a, Point b) { return pickRect.touchesSegment(xyz(a), xyz(b)); };
    std::vector<EntityId> picked;
    for (const std::uint32_t index : itemsMeeting(rect)) {
        const Item& item = m_items[index];
        if (offered && !offered(item.id)) {
            continue;
        }
        // Window selection takes an item whose whole bounds lie in the rectangle. Crossing
        // selection also takes one that any stroke segment or label box edge touches.
        bool take = rect.contains(bounds(index));
        if (!take && crossing) {
            for (std::uint32_t s = item.firstStroke;
                 !take && s < item.firstStroke + item.strokeCount; ++s) {
                const Stroke& stroke = m_strokes[s];
                const Point* pts = &m_points[stroke.first];
                take = stroke.count == 1 && touches(pts[0], pts[0]);
                for (std::uint32_t i = 0; !take && i + 1 < stroke.count; ++i) {
                    take = touches(pts[i], pts[i + 1]);
                }
                if (!take && stroke.closed && stroke.count > 2) {
                    take = touches(pts[stroke.count - 1], pts[0]);
                }
            }
            for (std::uint32_t l = item.firstLabel; !take && l < item.firstLabel + item.labelCount;
                 ++l) {
                // A box meets the rectangle where one of its edges does, or where it holds
                // the whole rectangle.
                const std::array<Point, 4> box = labelBox(m_labels[l]);
                for (std::size_t i = 0; !take && i < box.size(); ++i) {
                    take = touches(box[i], box[(i + 1) % box.size()]);
                }
                // No edge meets the rectangle when the rectangle lies wholly inside the box, so
                // one of its corners is tested for being inside.
                take = take || insidePolygon(box, {rect.x0, rect.y0});
            }
        }
        if (take) {
            picked.push_back(item.id);
        }
    }
    return picked;
}

} // namespace drawing::display
