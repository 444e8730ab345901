#include "drawing/display/displaylist.h"

#include "drawing/blocktable.h"
#include "drawing/curveview.h"
#include "drawing/display/palette.h"
#include "drawing/display/tessellation.h"
#include "drawing/display/textcodes.h"
#include "drawing/insertview.h"
#include "drawing/layertable.h"
#include "drawing/lineview.h"
#include "drawing/mtextview.h"
#include "drawing/pick.h"
#include "drawing/polylineview.h"
#include "drawing/textview.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace drawing::display {

namespace {

// Block references nest at most this deep; deeper ones (or a block that holds itself) are
// not drawn.
constexpr int kMaxBlockDepth = 16;

Point xy(const Point3& p) {
    return {p.x, p.y};
}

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
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i];
        const Point b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

Point3 xyz(Point p) {
    return {p.x, p.y, 0};
}

} // namespace

// Turns the document's model space into a display list.
class DisplayListBuilder {
public:
    DisplayListBuilder(DisplayList& list, const Document& document, const TextMetrics& metrics)
        : m_list(list), m_document(document), m_blocks(document), m_layers(document),
          m_metrics(metrics) {}

    void run() {
        m_list.m_capHeight = m_metrics.capHeight;
        m_list.m_descent = m_metrics.descent;
        // Room for the common case of a few points per entity, so that the lists do not
        // copy themselves over and over while they grow.
        m_list.m_items.reserve(m_document.entityCount());
        m_list.m_points.reserve(m_document.entityCount() * 2);
        m_list.m_strokes.reserve(m_document.entityCount());
        std::vector<Box> bounds;
        bounds.reserve(m_document.entityCount());
        m_document.forEachModelSpaceEntity([&](EntityId id) {
            DisplayList::Item item;
            item.id = id;
            item.firstStroke = static_cast<std::uint32_t>(m_list.m_strokes.size());
            item.firstLabel = static_cast<std::uint32_t>(m_list.m_labels.size());
            const auto firstPoint = m_list.m_points.size();
            m_box = Box{};
            try {
                add(m_document.entity(id), Context{});
            } catch (const std::exception&) {
                // An entity whose data cannot be read is left out of the picture, not the
                // whole drawing.
                m_list.m_strokes.resize(item.firstStroke);
                m_list.m_labels.resize(item.firstLabel);
                m_list.m_points.resize(firstPoint);
                ++m_list.m_skipped;
                return;
            }
            item.strokeCount =
                static_cast<std::uint32_t>(m_list.m_strokes.size()) - item.firstStroke;
            item.labelCount = static_cast<std::uint32_t>(m_list.m_labels.size()) - item.firstLabel;
            if (!m_box.valid) {
                return; // nothing drawn: nothing to see or pick
            }
            m_list.m_extents.add(m_box);
            bounds.push_back(m_box);
            m_list.m_items.push_back(item);
        });
        m_list.m_index.build(std::move(bounds));
        m_list.m_itemOfEntity.assign(m_document.entityCount(), DisplayList::kNoItem);
        for (std::uint32_t i = 0; i < m_list.m_items.size(); ++i) {
            m_list.m_itemOfEntity[m_list.m_items[i].id] = i;
        }
    }

private:
    struct Context {
        Transform toWorld;
        std::uint32_t byBlockColor = 7;
        // The layer that entities on layer "0" of a block take: the reference's.
        std::string_view layer0;
        int depth = 0;
    };

    // What every entity says about its looks, read in one pass over its groups: layer (8),
    // colour (62, 420), visibility (60) and the extrusion's direction (230).
    struct Looks {
        std::string_view layer = "0";
        int color = 256;
        std::optional<std::uint32_t> trueColor;
        bool invisible = false;
        bool mirrored = false;
    };

    static Looks looksOf(const EntityView& e) {
        Looks looks;
        e.forEachPair([&](const Pair& pair) {
            switch (pair.code) {
            case 8:
                looks.layer = trimBlanks(pair.value);
                break;
            case 62:
                looks.color = static_cast<int>(e.integer(pair));
                break;
            case 420:
                looks.trueColor = static_cast<std::uint32_t>(e.integer(pair)) & 0xFFFFFFu;
                break;
            case 60:
                looks.invisible = e.integer(pair) != 0;
                break;
            case 230:
                looks.mirrored = e.real(pair) < 0;
                break;
            default:
                break;
            }
            return true;
        });
        return looks;
    }

    static std::string_view effectiveLayer(const Looks& looks, const Context& ctx) {
        return (ctx.depth > 0 && looks.layer == "0") ? ctx.layer0 : looks.layer;
    }

    std::uint32_t colorOf(const Looks& looks, const Context& ctx) {
        if (looks.trueColor) {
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

    void stroke(const std::vector<Point>& local, bool closed, std::uint32_t color,
                const Transform& toWorld) {
        if (local.empty()) {
            return;
        }
        DisplayList::Stroke s;
        s.first = static_cast<std::uint32_t>(m_list.m_points.size());
        s.count = static_cast<std::uint32_t>(local.size());
        s.color = color;
        s.closed = closed;
        for (const Point p : local) {
            const Point w = toWorld.map(p);
            m_list.m_points.push_back(w);
            m_box.add(w);
        }
        m_list.m_strokes.push_back(s);
    }

    // advance: the text's unstretched width in the font's units.
    void label(std::u16string text, double advance, const Transform& toDrawing, std::uint32_t color,
               int stretch = 100) {
        if (text.empty()) {
            return;
        }
        DisplayList::Label l;
        l.text = std::move(text);
        l.toDrawing = toDrawing;
        l.advance = advance * stretch / 100.0;
        l.color = color;
        l.stretch = stretch;
        for (const Point corner : m_list.labelBox(l)) {
            m_box.add(corner);
        }
        m_list.m_labels.push_back(std::move(l));
    }

    double advanceOf(std::u16string_view text) const {
        return m_metrics.advance ? m_metrics.advance(text) : 0.0;
    }

    void text(const TextView& t, std::uint32_t color, const Looks& looks, const Context& ctx,
              bool attribute) {
        std::u16string value = displayText(t.value());
        const double capHeight = m_metrics.capHeight;
        const double height = t.height() > 0 ? t.height() : 2.5;
        double k = height / capHeight;
        double widthFactor = t.widthFactor() > 0 ? t.widthFactor() : 1.0;
        double angle = t.rotation();
        const int horizontal = t.horizontalAlignment();
        // Attributes keep their vertical alignment in group 74, which the text view does not
        // read; they are drawn on their baseline.
        const int vertical = attribute ? 0 : t.verticalAlignment();
        const Point insertion = xy(t.insertionPoint());
        const Point alignment = xy(t.alignmentPoint());
        const double advance = advanceOf(value);
        Point anchor = insertion;
        Point anchorInFont{0, 0};
        if ((horizontal == 3 || horizontal == 5) && t.hasAlignmentPoint()) {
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
            if (t.alignCode() != 0 && t.hasAlignmentPoint()) {
                anchor = alignment;
            }
            if (horizontal == 1 || horizontal == 4) {
                anchorInFont.x = advance / 2;
            } else if (horizontal == 2) {
                anchorInFont.x = advance;
            }
            if (horizontal == 4 || vertical == 2) {
                anchorInFont.y = -capHeight / 2;
            } else if (vertical == 1) {
                anchorInFont.y = m_metrics.descent;
            } else if (vertical == 3) {
                anchorInFont.y = -capHeight;
            }
        }
        Transform shear;
        const double oblique = t.obliqueAngle();
        if (oblique != 0.0 && std::abs(oblique) < 85.0) {
            shear = Transform::shear(std::tan(oblique * std::numbers::pi / 180.0));
        }
        // The width factor stretches the font itself: glyphs keep their shape, where a
        // stretching transform distorts them.
        const int stretch = std::clamp(static_cast<int>(std::lround(widthFactor * 100)), 1, 4000);
        anchorInFont.x = anchorInFont.x * stretch / 100.0;
        const int flags = t.generationFlags();
        const Transform mirror = Transform::scaling((flags & 2) ? -1 : 1, (flags & 4) ? -1 : 1);
        const Transform toDrawing = Transform::translation(-anchorInFont.x, -anchorInFont.y) *
                                    Transform::scaling(k, -k) * shear * mirror *
                                    Transform::rotation(angle) *
                                    Transform::translation(anchor.x, anchor.y) *
                                    (attribute ? Transform() : objectSystem(looks)) * ctx.toWorld;
        label(std::move(value), advance, toDrawing, color, stretch);
    }

    void mtext(const MTextView& t, std::uint32_t color, const Context& ctx) {
        const std::vector<std::u16string> lines = t.plainLines();
        const double height = t.height() > 0 ? t.height() : 2.5;
        const double k = height / m_metrics.capHeight;
        const double spacing = height * 5.0 / 3.0;
        const int attachment = std::clamp(t.attachment(), 1, 9);
        const int column = (attachment - 1) % 3;
        const int row = (attachment - 1) / 3;
        const double blockHeight = static_cast<double>(lines.size() - 1) * spacing + height;
        const double top = row == 0 ? 0.0 : row == 1 ? blockHeight / 2 : blockHeight;
        const Point at = xy(t.insertionPoint());
        const Transform place =
            Transform::rotation(t.rotation()) * Transform::translation(at.x, at.y) * ctx.toWorld;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const double advance = advanceOf(lines[i]);
            const double width = advance * k;
            const double x = column == 0 ? 0.0 : column == 1 ? -width / 2 : -width;
            const double baseline = top - height - static_cast<double>(i) * spacing;
            label(lines[i], advance,
                  Transform::scaling(k, -k) * Transform::translation(x, baseline) * place, color);
        }
    }

    void insert(const InsertView& ref, std::uint32_t color, const Looks& looks,
                const Context& ctx) {
        const BlockTable::Block* block = m_blocks.find(ref.blockName());
        if (block != nullptr && ctx.depth < kMaxBlockDepth) {
            Context inner;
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
            if (record.typeName() == "ATTRIB" && (record.integerOr(70, 0) & 1) == 0) {
                const Looks attribute = looksOf(record);
                text(TextView(record), colorOf(attribute, ctx), attribute, ctx, true);
            }
        });
    }

    void add(const EntityView& e, const Context& ctx) {
        const Looks looks = looksOf(e);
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
            const LineView line(e);
            stroke({xy(line.startPoint()), xy(line.endPoint())}, false, color, ctx.toWorld);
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
            if (poly.isMesh()) {
                // A mesh's vertices are no chain; show them as points.
                for (const auto& v : vertices) {
                    stroke({xy(v.point)}, false, color, ctx.toWorld);
                }
                return;
            }
            const bool is3d = (e.integerOr(70, 0) & 8) != 0;
            polyline(
                vertices.size(), [&](std::size_t i) { return xy(vertices[i].point); },
                [&](std::size_t i) { return is3d ? 0.0 : vertices[i].bulge; }, poly.isClosed(),
                color, (is3d ? Transform() : objectSystem(looks)) * ctx.toWorld);
        } else if (type == "CIRCLE") {
            const CircleView circle(e);
            auto points = arcPoints(xy(circle.center()), circle.radius(), 0, 360);
            points.pop_back();
            stroke(points, true, color, objectSystem(looks) * ctx.toWorld);
        } else if (type == "ARC") {
            const ArcView arc(e);
            double sweep = std::fmod(arc.endAngle() - arc.startAngle(), 360.0);
            if (sweep <= 0) {
                sweep += 360.0;
            }
            stroke(arcPoints(xy(arc.center()), arc.radius(), arc.startAngle(), sweep), false, color,
                   objectSystem(looks) * ctx.toWorld);
        } else if (type == "TEXT") {
            text(TextView(e), color, looks, ctx, false);
        } else if (type == "MTEXT") {
            mtext(MTextView(e), color, ctx);
        } else if (type == "INSERT") {
            insert(InsertView(e), color, looks, ctx);
        } else if (type == "POINT") {
            stroke({xy(e.point(10).value_or(Point3{}))}, false, color, ctx.toWorld);
        }
    }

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
            if (std::abs(bulge(count - 1)) < 1e-9) {
                closedStroke = true;
            } else {
                appendBulge(points, vertex(count - 1), vertex(0), bulge(count - 1));
            }
        }
        stroke(points, closedStroke, color, toWorld);
    }

    DisplayList& m_list;
    const Document& m_document;
    BlockTable m_blocks;
    LayerTable m_layers;
    const TextMetrics& m_metrics;
    Box m_box;
};

DisplayList::DisplayList(const Document& document, const TextMetrics& metrics) {
    DisplayListBuilder(*this, document, metrics).run();
}

std::optional<std::uint32_t> DisplayList::itemOf(EntityId id) const {
    if (id < m_itemOfEntity.size() && m_itemOfEntity[id] != kNoItem) {
        return m_itemOfEntity[id];
    }
    return std::nullopt;
}

std::vector<std::uint32_t> DisplayList::itemsMeeting(const Box& area) const {
    return m_index.meeting(area);
}

std::array<Point, 4> DisplayList::labelBox(const Label& label) const {
    const Transform& m = label.toDrawing;
    return {m.map({0, -m_capHeight}), m.map({label.advance, -m_capHeight}),
            m.map({label.advance, m_descent}), m.map({0, m_descent})};
}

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
            if (stroke.count == 1) {
                distance = std::min(distance, segmentDistance(p, pts[0], pts[0]));
            }
            for (std::uint32_t i = 0; i + 1 < stroke.count; ++i) {
                distance = std::min(distance, segmentDistance(p, pts[i], pts[i + 1]));
            }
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
