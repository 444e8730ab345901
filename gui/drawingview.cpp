#include "gui/drawingview.h"

#include "drawing/blocktable.h"
#include "drawing/curveview.h"
#include "drawing/insertview.h"
#include "drawing/layertable.h"
#include "drawing/lineview.h"
#include "drawing/mtextview.h"
#include "drawing/pick.h"
#include "drawing/polylineview.h"
#include "drawing/textview.h"
#include "gui/fonts.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace gui {

namespace {

// The reference font is laid out at this pixel size and scaled to each text's height.
constexpr int kReferencePixels = 100;
// Block references nest at most this deep; deeper ones (or a block that holds itself) are
// not drawn.
constexpr int kMaxBlockDepth = 16;
// Segments of a full circle.
constexpr double kCircleSegments = 72.0;
// Texts smaller than this on screen are drawn as their baseline.
constexpr double kSmallestLegibleText = 2.0;

QTransform translation(double x, double y) {
    return QTransform::fromTranslate(x, y);
}
QTransform scaling(double x, double y) {
    return QTransform::fromScale(x, y);
}
// Counter-clockwise in drawing coordinates (y up).
QTransform rotation(double degrees) {
    return QTransform().rotate(degrees);
}

// The CAD's 256-colour palette: 1..9 fixed colours, 10..249 twenty-four hues in ten shades,
// 250..255 greys.
QRgb computePaletteColor(int index) {
    static const QRgb fixed[10] = {qRgb(0, 0, 0),      qRgb(255, 0, 0),     qRgb(255, 255, 0),
                                   qRgb(0, 255, 0),    qRgb(0, 255, 255),   qRgb(0, 0, 255),
                                   qRgb(255, 0, 255),  qRgb(255, 255, 255), qRgb(128, 128, 128),
                                   qRgb(192, 192, 192)};
    if (index >= 0 && index < 10) {
        return fixed[index];
    }
    if (index >= 250 && index <= 255) {
        const int grey = 51 + (index - 250) * 204 / 5;
        return qRgb(grey, grey, grey);
    }
    if (index < 10 || index > 255) {
        return fixed[7];
    }
    static const double values[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
    const int hue = ((index - 10) / 10) * 15;
    const int shade = (index - 10) % 10;
    const double value = values[shade / 2];
    const double saturation = (shade % 2 == 0) ? 1.0 : 0.5;
    return QColor::fromHsvF(hue / 360.0, saturation, value).rgb();
}

QRgb paletteColor(int index) {
    static const std::array<QRgb, 256> palette = [] {
        std::array<QRgb, 256> colors{};
        for (int i = 0; i < 256; ++i) {
            colors[static_cast<std::size_t>(i)] = computePaletteColor(i);
        }
        return colors;
    }();
    return (index >= 0 && index < 256) ? palette[static_cast<std::size_t>(index)]
                                       : computePaletteColor(7);
}

// The specials of a TEXT value: %%d degree, %%p plus-minus, %%c diameter, %%% percent,
// %%nnn a character code; the underline and overline switches %%u and %%o are dropped.
QString displayText(const std::u16string& value) {
    QString out;
    out.reserve(static_cast<qsizetype>(value.size()));
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != u'%' || i + 2 >= value.size() || value[i + 1] != u'%') {
            out += QChar(value[i]);
            continue;
        }
        const char16_t code = value[i + 2];
        switch (code) {
        case u'd':
        case u'D':
            out += QChar(0x00B0);
            break;
        case u'p':
        case u'P':
            out += QChar(0x00B1);
            break;
        case u'c':
        case u'C':
            out += QChar(0x2300);
            break;
        case u'%':
            out += QChar(u'%');
            break;
        case u'u':
        case u'U':
        case u'o':
        case u'O':
            break;
        default:
            if (code >= u'0' && code <= u'9') {
                int number = 0;
                std::size_t k = i + 2;
                while (k < value.size() && k < i + 5 && value[k] >= u'0' && value[k] <= u'9') {
                    number = number * 10 + (value[k] - u'0');
                    ++k;
                }
                out += QChar(static_cast<char16_t>(number));
                i = k - 1;
                continue;
            }
            out += QStringLiteral("%%");
            out += QChar(code);
            break;
        }
        i += 2;
    }
    return out;
}

// A bounding box that, unlike QRectF, keeps points and lines of no width.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool valid = false;
    void add(QPointF p) {
        if (!valid) {
            x0 = x1 = p.x();
            y0 = y1 = p.y();
            valid = true;
            return;
        }
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    void add(const Box& other) {
        if (other.valid) {
            add(QPointF(other.x0, other.y0));
            add(QPointF(other.x1, other.y1));
        }
    }
    QRectF rect() const { return QRectF(QPointF(x0, y0), QPointF(x1, y1)); }
};

Box boxOf(const QRectF& r) {
    Box b;
    b.add(r.topLeft());
    b.add(r.bottomRight());
    return b;
}

bool inside(const QRectF& outer, const QRectF& inner) {
    return inner.left() >= outer.left() && inner.right() <= outer.right() &&
           inner.top() >= outer.top() && inner.bottom() <= outer.bottom();
}

bool meets(const QRectF& a, const QRectF& b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

double segmentDistance(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double length2 = d.x() * d.x() + d.y() * d.y();
    double t = 0.0;
    if (length2 > 0.0) {
        t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / length2, 0.0, 1.0);
    }
    const QPointF q = a + t * d - p;
    return std::hypot(q.x(), q.y());
}

// Appends the points of the arc from a to b with bulge (a itself excluded, b included).
void appendBulge(std::vector<QPointF>& out, QPointF a, QPointF b, double bulge) {
    if (std::abs(bulge) < 1e-9) {
        out.push_back(b);
        return;
    }
    const QPointF chord = b - a;
    const QPointF mid = (a + b) / 2.0;
    const QPointF left(-chord.y(), chord.x());
    const QPointF center = mid + left * ((1.0 / bulge - bulge) / 4.0);
    const double sweep = 4.0 * std::atan(bulge);
    const double radius = std::hypot(a.x() - center.x(), a.y() - center.y());
    const double start = std::atan2(a.y() - center.y(), a.x() - center.x());
    const int segments = std::max(
        2, static_cast<int>(std::ceil(std::abs(sweep) / (2 * std::numbers::pi) * kCircleSegments)));
    for (int i = 1; i < segments; ++i) {
        const double angle = start + sweep * i / segments;
        out.emplace_back(center.x() + radius * std::cos(angle),
                         center.y() + radius * std::sin(angle));
    }
    out.push_back(b);
}

std::vector<QPointF> arcPoints(QPointF center, double radius, double startDeg, double sweepDeg) {
    const int segments =
        std::max(4, static_cast<int>(std::ceil(std::abs(sweepDeg) / 360.0 * kCircleSegments)));
    std::vector<QPointF> points;
    points.reserve(static_cast<std::size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
        const double angle = (startDeg + sweepDeg * i / segments) * std::numbers::pi / 180.0;
        points.emplace_back(center.x() + radius * std::cos(angle),
                            center.y() + radius * std::sin(angle));
    }
    return points;
}

QPointF xy(const drawing::Point3& p) {
    return {p.x, p.y};
}

} // namespace

// Turns the document's model space into the view's display list.
class DisplayListBuilder {
public:
    DisplayListBuilder(DrawingView& view, const drawing::Document& document)
        : m_view(view), m_document(document), m_blocks(document), m_layers(document),
          m_metrics(view.m_font) {}

    void run() {
        // Room for the common case of a few points per entity, so that the lists do not
        // copy themselves over and over while they grow.
        m_view.m_items.reserve(m_document.entityCount());
        m_view.m_points.reserve(m_document.entityCount() * 2);
        m_view.m_strokes.reserve(m_document.entityCount());
        m_document.forEachModelSpaceEntity([&](drawing::EntityId id) {
            DrawingView::Item item;
            item.id = id;
            item.firstStroke = static_cast<std::uint32_t>(m_view.m_strokes.size());
            item.firstLabel = static_cast<std::uint32_t>(m_view.m_labels.size());
            m_box = Box{};
            try {
                add(m_document.entity(id), Context{});
            } catch (const std::exception&) {
                // An entity whose data cannot be read is left out of the picture, not the
                // whole drawing.
                m_view.m_strokes.resize(item.firstStroke);
                m_view.m_labels.resize(item.firstLabel);
                ++m_view.m_skipped;
                return;
            }
            item.strokeCount =
                static_cast<std::uint32_t>(m_view.m_strokes.size()) - item.firstStroke;
            item.labelCount = static_cast<std::uint32_t>(m_view.m_labels.size()) - item.firstLabel;
            if (!m_box.valid) {
                return; // nothing drawn: nothing to see or pick
            }
            item.bounds = m_box.rect();
            m_extents.add(m_box);
            m_view.m_items.push_back(item);
        });
        m_view.m_extents = m_extents.valid ? m_extents.rect() : QRectF();
    }

private:
    struct Context {
        QTransform toWorld;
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

    static Looks looksOf(const drawing::EntityView& e) {
        Looks looks;
        e.forEachPair([&](const drawing::Pair& pair) {
            switch (pair.code) {
            case 8:
                looks.layer = drawing::trimBlanks(pair.value);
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
            return DrawingView::kTrueColor | *looks.trueColor;
        }
        if (looks.color == 0) {
            return ctx.byBlockColor;
        }
        if (looks.color > 0 && looks.color < 256) {
            return static_cast<std::uint32_t>(looks.color);
        }
        if (const auto* layer = m_layers.find(effectiveLayer(looks, ctx))) {
            return layer->trueColor ? (DrawingView::kTrueColor | *layer->trueColor)
                                    : static_cast<std::uint32_t>(layer->color);
        }
        return 7;
    }

    // Points of planar entities are in their object coordinate system; the usual one other
    // than the world's is the mirrored one of extrusion (0, 0, -1).
    static QTransform objectSystem(const Looks& looks) {
        return looks.mirrored ? scaling(-1, 1) : QTransform();
    }

    void stroke(const std::vector<QPointF>& local, bool closed, std::uint32_t color,
                const QTransform& toWorld) {
        if (local.empty()) {
            return;
        }
        DrawingView::Stroke s;
        s.first = static_cast<std::uint32_t>(m_view.m_points.size());
        s.count = static_cast<std::uint32_t>(local.size());
        s.color = color;
        s.closed = closed;
        for (const QPointF& p : local) {
            const QPointF w = toWorld.map(p);
            m_view.m_points.push_back(w);
            m_box.add(w);
        }
        m_view.m_strokes.push_back(s);
    }

    void label(const QString& text, const QTransform& toDrawing, std::uint32_t color,
               int stretch = 100) {
        if (text.isEmpty()) {
            return;
        }
        DrawingView::Label l;
        l.text = text;
        l.toDrawing = toDrawing;
        l.advance = m_metrics.horizontalAdvance(text) * stretch / 100.0;
        l.color = color;
        l.stretch = stretch;
        m_view.m_labels.push_back(l);
        m_box.add(boxOf(m_view.labelBox(m_view.m_labels.back()).boundingRect()));
    }

    void text(const drawing::TextView& t, std::uint32_t color, const Looks& looks,
              const Context& ctx, bool attribute) {
        const QString value = displayText(t.value());
        const double height = t.height() > 0 ? t.height() : 2.5;
        double k = height / m_view.m_capHeight;
        double widthFactor = t.widthFactor() > 0 ? t.widthFactor() : 1.0;
        double angle = t.rotation();
        const int horizontal = t.horizontalAlignment();
        // Attributes keep their vertical alignment in group 74, which the text view does not
        // read; they are drawn on their baseline.
        const int vertical = attribute ? 0 : t.verticalAlignment();
        const QPointF insertion = xy(t.insertionPoint());
        const QPointF alignment = xy(t.alignmentPoint());
        const double advance = m_metrics.horizontalAdvance(value);
        QPointF anchor = insertion;
        QPointF anchorInFont(0, 0);
        if ((horizontal == 3 || horizontal == 5) && t.hasAlignmentPoint()) {
            // Aligned and fit texts run from the insertion point to the alignment point.
            const QPointF run = alignment - insertion;
            const double length = std::hypot(run.x(), run.y());
            angle = std::atan2(run.y(), run.x()) * 180.0 / std::numbers::pi;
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
                anchorInFont.setX(advance / 2);
            } else if (horizontal == 2) {
                anchorInFont.setX(advance);
            }
            if (horizontal == 4 || vertical == 2) {
                anchorInFont.setY(-m_view.m_capHeight / 2);
            } else if (vertical == 1) {
                anchorInFont.setY(m_view.m_descent);
            } else if (vertical == 3) {
                anchorInFont.setY(-m_view.m_capHeight);
            }
        }
        QTransform shear;
        const double oblique = t.obliqueAngle();
        if (oblique != 0.0 && std::abs(oblique) < 85.0) {
            shear = QTransform(1, 0, std::tan(oblique * std::numbers::pi / 180.0), 1, 0, 0);
        }
        // The width factor stretches the font itself: glyphs keep their shape, where a
        // stretching transform distorts them.
        const int stretch = std::clamp(static_cast<int>(std::lround(widthFactor * 100)), 1, 4000);
        anchorInFont.setX(anchorInFont.x() * stretch / 100.0);
        const int flags = t.generationFlags();
        const QTransform mirror = scaling((flags & 2) ? -1 : 1, (flags & 4) ? -1 : 1);
        const QTransform toDrawing = translation(-anchorInFont.x(), -anchorInFont.y()) *
                                     scaling(k, -k) * shear * mirror * rotation(angle) *
                                     translation(anchor.x(), anchor.y()) *
                                     (attribute ? QTransform() : objectSystem(looks)) * ctx.toWorld;
        label(value, toDrawing, color, stretch);
    }

    void mtext(const drawing::MTextView& t, std::uint32_t color, const Context& ctx) {
        const std::vector<std::u16string> lines = t.plainLines();
        const double height = t.height() > 0 ? t.height() : 2.5;
        const double k = height / m_view.m_capHeight;
        const double spacing = height * 5.0 / 3.0;
        const int attachment = std::clamp(t.attachment(), 1, 9);
        const int column = (attachment - 1) % 3;
        const int row = (attachment - 1) / 3;
        const double blockHeight = static_cast<double>(lines.size() - 1) * spacing + height;
        const double top = row == 0 ? 0.0 : row == 1 ? blockHeight / 2 : blockHeight;
        const QPointF at = xy(t.insertionPoint());
        const QTransform place = rotation(t.rotation()) * translation(at.x(), at.y()) * ctx.toWorld;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const QString line = QString::fromStdU16String(lines[i]);
            const double width = m_metrics.horizontalAdvance(line) * k;
            const double x = column == 0 ? 0.0 : column == 1 ? -width / 2 : -width;
            const double baseline = top - height - static_cast<double>(i) * spacing;
            label(line, scaling(k, -k) * translation(x, baseline) * place, color);
        }
    }

    void insert(const drawing::InsertView& ref, std::uint32_t color, const Looks& looks,
                const Context& ctx) {
        const drawing::BlockTable::Block* block = m_blocks.find(ref.blockName());
        if (block != nullptr && ctx.depth < kMaxBlockDepth) {
            Context inner;
            inner.byBlockColor = color;
            inner.layer0 = effectiveLayer(looks, ctx);
            inner.depth = ctx.depth + 1;
            const drawing::Point3 scale = ref.scale();
            const QPointF at = xy(ref.insertionPoint());
            const QTransform place = rotation(ref.rotation()) * translation(at.x(), at.y()) *
                                     objectSystem(looks) * ctx.toWorld;
            const QTransform fromBlock =
                translation(-block->base.x, -block->base.y) * scaling(scale.x, scale.y);
            for (int r = 0; r < ref.rowCount(); ++r) {
                for (int c = 0; c < ref.columnCount(); ++c) {
                    inner.toWorld = fromBlock *
                                    translation(c * ref.columnSpacing(), r * ref.rowSpacing()) *
                                    place;
                    for (const drawing::EntityView& e : block->entities) {
                        add(e, inner);
                    }
                }
            }
        }
        // Attributes stand in world coordinates beside the block's own entities.
        ref.forEachFollower([&](const drawing::EntityView& record) {
            if (record.typeName() == "ATTRIB" && (record.integerOr(70, 0) & 1) == 0) {
                const Looks attribute = looksOf(record);
                text(drawing::TextView(record), colorOf(attribute, ctx), attribute, ctx, true);
            }
        });
    }

    void add(const drawing::EntityView& e, const Context& ctx) {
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
            const drawing::LineView line(e);
            stroke({xy(line.startPoint()), xy(line.endPoint())}, false, color, ctx.toWorld);
        } else if (type == "LWPOLYLINE") {
            const drawing::PolylineView poly(e);
            const std::vector<drawing::Point3> vertices = poly.vertices();
            const std::vector<double> bulges = poly.bulges();
            polyline(
                vertices.size(), [&](std::size_t i) { return xy(vertices[i]); },
                [&](std::size_t i) { return bulges[i]; }, poly.isClosed(), color,
                objectSystem(looks) * ctx.toWorld);
        } else if (type == "POLYLINE") {
            const drawing::Polyline2dView poly(e);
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
                color, (is3d ? QTransform() : objectSystem(looks)) * ctx.toWorld);
        } else if (type == "CIRCLE") {
            const drawing::CircleView circle(e);
            auto points = arcPoints(xy(circle.center()), circle.radius(), 0, 360);
            points.pop_back();
            stroke(points, true, color, objectSystem(looks) * ctx.toWorld);
        } else if (type == "ARC") {
            const drawing::ArcView arc(e);
            double sweep = std::fmod(arc.endAngle() - arc.startAngle(), 360.0);
            if (sweep <= 0) {
                sweep += 360.0;
            }
            stroke(arcPoints(xy(arc.center()), arc.radius(), arc.startAngle(), sweep), false, color,
                   objectSystem(looks) * ctx.toWorld);
        } else if (type == "TEXT") {
            text(drawing::TextView(e), color, looks, ctx, false);
        } else if (type == "MTEXT") {
            mtext(drawing::MTextView(e), color, ctx);
        } else if (type == "INSERT") {
            insert(drawing::InsertView(e), color, looks, ctx);
        } else if (type == "POINT") {
            stroke({xy(e.point(10).value_or(drawing::Point3{}))}, false, color, ctx.toWorld);
        }
    }

    template <class Vertex, class Bulge>
    void polyline(std::size_t count, Vertex vertex, Bulge bulge, bool closed, std::uint32_t color,
                  const QTransform& toWorld) {
        if (count == 0) {
            return;
        }
        std::vector<QPointF> points{vertex(0)};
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

    DrawingView& m_view;
    const drawing::Document& m_document;
    drawing::BlockTable m_blocks;
    drawing::LayerTable m_layers;
    QFontMetricsF m_metrics;
    Box m_box;
    Box m_extents;
};

DrawingView::DrawingView(QWidget* parent) : QWidget(parent) {
    m_font = GothicFont(kReferencePixels);
    m_font.setStyleHint(QFont::SansSerif);
    // Texts are drawn scaled, stretched and slanted: glyph outlines as designed, not as
    // hinted for the reference size, keep their shape under those transforms.
    m_font.setHintingPreference(QFont::PreferNoHinting);
    m_font.setKerning(false);
    const QFontMetricsF metrics(m_font);
    m_capHeight = metrics.capHeight() > 0 ? metrics.capHeight() : metrics.ascent() * 0.7;
    m_descent = metrics.descent();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
}

DrawingView::~DrawingView() = default;

void DrawingView::setDocument(const drawing::Document* document) {
    m_document = document;
    build();
    zoomExtents();
}

void DrawingView::rebuild() {
    build();
    invalidate();
}

void DrawingView::build() {
    // Selections and hovers are by item index; keep them by entity across the rebuild.
    std::vector<drawing::EntityId> selected;
    for (const std::uint32_t index : m_selected) {
        selected.push_back(m_items[index].id);
    }
    m_items.clear();
    m_strokes.clear();
    m_points.clear();
    m_labels.clear();
    m_skipped = 0;
    m_extents = QRectF();
    m_hovered.reset();
    m_selected.clear();
    if (m_document != nullptr) {
        DisplayListBuilder(*this, *m_document).run();
    }
    buildIndex();
    setSelected(selected);
}

void DrawingView::buildIndex() {
    m_itemOfEntity.assign(m_document != nullptr ? m_document->entityCount() : 0, kNoItem);
    for (std::uint32_t i = 0; i < m_items.size(); ++i) {
        m_itemOfEntity[m_items[i].id] = i;
    }
    m_cells.clear();
    m_large.clear();
    m_seen.assign(m_items.size(), 0);
    m_stamp = 0;
    m_gridArea = m_extents;
    if (m_items.empty()) {
        m_columns = m_rows = 0;
        return;
    }
    // About two items a cell, at most 512 cells a side, shaped like the extents.
    const double width = std::max(m_extents.width(), 1e-9);
    const double height = std::max(m_extents.height(), 1e-9);
    const double cells = std::clamp(static_cast<double>(m_items.size()) / 2.0, 1.0, 262144.0);
    const double aspect = std::clamp(width / height, 1.0 / 512, 512.0);
    m_columns = std::clamp(static_cast<int>(std::sqrt(cells * aspect)), 1, 512);
    m_rows = std::clamp(static_cast<int>(cells / m_columns), 1, 512);
    m_cellWidth = width / m_columns;
    m_cellHeight = height / m_rows;
    m_cells.assign(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows), {});
    for (std::uint32_t i = 0; i < m_items.size(); ++i) {
        const QRectF& b = m_items[i].bounds;
        const int c0 = std::clamp(static_cast<int>((b.left() - m_gridArea.left()) / m_cellWidth), 0,
                                  m_columns - 1);
        const int c1 = std::clamp(static_cast<int>((b.right() - m_gridArea.left()) / m_cellWidth),
                                  0, m_columns - 1);
        const int r0 = std::clamp(static_cast<int>((b.top() - m_gridArea.top()) / m_cellHeight), 0,
                                  m_rows - 1);
        const int r1 = std::clamp(static_cast<int>((b.bottom() - m_gridArea.top()) / m_cellHeight),
                                  0, m_rows - 1);
        if (static_cast<long>(c1 - c0 + 1) * (r1 - r0 + 1) > 64) {
            m_large.push_back(i);
            continue;
        }
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                m_cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_columns) +
                        static_cast<std::size_t>(c)]
                    .push_back(i);
            }
        }
    }
}

std::vector<std::uint32_t> DrawingView::visibleItems(const QRectF& area) const {
    std::vector<std::uint32_t> found;
    if (m_items.empty() || !meets(area, m_gridArea)) {
        return found;
    }
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_stamp = 1;
    }
    auto visit = [&](std::uint32_t i) {
        if (m_seen[i] != m_stamp) {
            m_seen[i] = m_stamp;
            if (meets(area, m_items[i].bounds)) {
                found.push_back(i);
            }
        }
    };
    for (const std::uint32_t i : m_large) {
        visit(i);
    }
    const int c0 = std::clamp(static_cast<int>((area.left() - m_gridArea.left()) / m_cellWidth), 0,
                              m_columns - 1);
    const int c1 = std::clamp(static_cast<int>((area.right() - m_gridArea.left()) / m_cellWidth), 0,
                              m_columns - 1);
    const int r0 =
        std::clamp(static_cast<int>((area.top() - m_gridArea.top()) / m_cellHeight), 0, m_rows - 1);
    const int r1 = std::clamp(static_cast<int>((area.bottom() - m_gridArea.top()) / m_cellHeight),
                              0, m_rows - 1);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            for (const std::uint32_t i :
                 m_cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_columns) +
                         static_cast<std::size_t>(c)]) {
                visit(i);
            }
        }
    }
    // Drawn and reported in file order, so that later entities lie on top as in the CAD.
    std::sort(found.begin(), found.end());
    return found;
}

void DrawingView::setLightBackground(bool light) {
    if (m_light != light) {
        m_light = light;
        invalidate();
    }
}

QColor DrawingView::backgroundColor() const {
    return m_light ? QColor(255, 255, 255) : QColor(33, 40, 48);
}

QColor DrawingView::colorOf(std::uint32_t color) const {
    QColor c;
    if (color & kTrueColor) {
        c = QColor::fromRgb(color & 0xFFFFFFu);
    } else if (color == 7) {
        c = m_light ? QColor(0, 0, 0) : QColor(255, 255, 255);
    } else {
        c = QColor::fromRgb(paletteColor(static_cast<int>(color)));
    }
    // A colour that would vanish into the background is drawn in the contrasting one.
    const QColor bg = backgroundColor();
    const int distance = std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) +
                         std::abs(c.blue() - bg.blue());
    if (distance < 60) {
        return m_light ? QColor(0, 0, 0) : QColor(255, 255, 255);
    }
    return c;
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

QPolygonF DrawingView::labelBox(const Label& label) const {
    return label.toDrawing.map(
        QPolygonF(QRectF(QPointF(0, -m_capHeight), QPointF(label.advance, m_descent))));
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
    if (m_extents.isNull() && m_items.empty()) {
        setView(QPointF(0, 0), 1.0);
        m_fitted = true;
        return;
    }
    const double w = std::max(m_extents.width(), 1e-6);
    const double h = std::max(m_extents.height(), 1e-6);
    // A margin of 5 % on each side.
    const double scale = std::min(width() / (w * 1.1), height() / (h * 1.1));
    setView(m_extents.center(), scale > 0 ? scale : 1.0);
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

std::optional<std::size_t> DrawingView::itemIndexOf(drawing::EntityId id) const {
    if (id < m_itemOfEntity.size() && m_itemOfEntity[id] != kNoItem) {
        return m_itemOfEntity[id];
    }
    return std::nullopt;
}

std::optional<drawing::EntityId> DrawingView::entityAt(QPointF widgetPoint, const Offered& offered,
                                                       double tolerance) const {
    const QPointF p = toDrawing(widgetPoint);
    const double t = tolerance / m_scale;
    const QRectF area(p.x() - t, p.y() - t, 2 * t, 2 * t);
    std::optional<drawing::EntityId> best;
    double bestDistance = t;
    for (const std::uint32_t index : visibleItems(area)) {
        const Item& item = m_items[index];
        if (offered && !offered(item.id)) {
            continue;
        }
        double distance = std::numeric_limits<double>::infinity();
        for (std::uint32_t s = item.firstStroke; s < item.firstStroke + item.strokeCount; ++s) {
            const Stroke& stroke = m_strokes[s];
            const QPointF* pts = &m_points[stroke.first];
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
            const QPolygonF box = labelBox(m_labels[l]);
            if (box.containsPoint(p, Qt::OddEvenFill)) {
                distance = 0.0;
            } else {
                for (qsizetype i = 0; i < box.size(); ++i) {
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

std::vector<drawing::EntityId> DrawingView::entitiesIn(const QRectF& drawingRect, bool crossing,
                                                       const Offered& offered) const {
    const QRectF rect = drawingRect.normalized();
    const drawing::PickRect pickRect({rect.left(), rect.top(), 0},
                                     {rect.right(), rect.bottom(), 0});
    const QPolygonF rectPolygon(rect);
    std::vector<drawing::EntityId> picked;
    for (const std::uint32_t index : visibleItems(rect)) {
        const Item& item = m_items[index];
        if (offered && !offered(item.id)) {
            continue;
        }
        bool take = false;
        if (!crossing) {
            take = inside(rect, item.bounds);
        } else if (inside(rect, item.bounds)) {
            take = true;
        } else {
            for (std::uint32_t s = item.firstStroke;
                 !take && s < item.firstStroke + item.strokeCount; ++s) {
                const Stroke& stroke = m_strokes[s];
                const QPointF* pts = &m_points[stroke.first];
                auto touches = [&](QPointF a, QPointF b) {
                    return pickRect.touchesSegment({a.x(), a.y(), 0}, {b.x(), b.y(), 0});
                };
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
                take = labelBox(m_labels[l]).intersects(rectPolygon);
            }
        }
        if (take) {
            picked.push_back(item.id);
        }
    }
    return picked;
}

void DrawingView::setSelected(const std::vector<drawing::EntityId>& ids) {
    m_selected.clear();
    m_isSelected.assign(m_items.size(), false);
    for (const drawing::EntityId id : ids) {
        if (const auto index = itemIndexOf(id)) {
            m_selected.push_back(static_cast<std::uint32_t>(*index));
            m_isSelected[*index] = true;
        }
    }
    invalidate();
}

void DrawingView::setHovered(std::optional<drawing::EntityId> id) {
    std::optional<std::uint32_t> index;
    if (id) {
        if (const auto found = itemIndexOf(*id)) {
            index = static_cast<std::uint32_t>(*found);
        }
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

static QTransform viewTransform(QPointF center, double scale, double width, double height) {
    return translation(-center.x(), -center.y()) * scaling(scale, -scale) *
           translation(width / 2.0, height / 2.0);
}

void DrawingView::drawItem(QPainter& painter, const Item& item, const QTransform& view,
                           bool highlight) {
    // A curve a few pixels across needs no more than a few of its points.
    const QRectF onScreen = view.mapRect(item.bounds);
    const double extent = std::max(onScreen.width(), onScreen.height());
    const std::uint32_t enough = extent < 16.0 ? 8u : 0xFFFFFFFFu;
    QPolygonF polygon;
    for (std::uint32_t s = item.firstStroke; s < item.firstStroke + item.strokeCount; ++s) {
        const Stroke& stroke = m_strokes[s];
        if (!highlight) {
            usePen(painter, stroke.color);
        }
        const std::uint32_t step = stroke.count > enough ? stroke.count / enough : 1;
        polygon.clear();
        for (std::uint32_t i = 0; i < stroke.count; i += step) {
            polygon.append(view.map(m_points[stroke.first + i]));
        }
        if (step > 1 && !stroke.closed) {
            polygon.append(view.map(m_points[stroke.first + stroke.count - 1]));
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
        const Label& label = m_labels[l];
        const QTransform toScreen = label.toDrawing * view;
        const double pixels = std::sqrt(std::abs(toScreen.determinant())) * m_capHeight;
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
        painter.drawText(QPointF(0, 0), label.text);
        painter.restore();
    }
}

void DrawingView::renderScene(QPainter& painter, const QRectF& visible, bool withHighlights) {
    painter.fillRect(QRectF(0, 0, width(), height()), backgroundColor());
    const QTransform view = viewTransform(m_center, m_scale, width(), height());
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const std::vector<std::uint32_t> items = visibleItems(visible);
    m_lastVisited = items.size();
    m_penColor = kNoPen;
    // Entities smaller than a pixel are gathered as dots of their colour and drawn in one
    // call per colour: at the extents of a large drawing most entities are such dots.
    std::map<std::uint32_t, QPolygonF> dots;
    for (const std::uint32_t index : items) {
        if (withHighlights && m_isSelected.size() == m_items.size() && m_isSelected[index]) {
            continue; // drawn highlighted below
        }
        const Item& item = m_items[index];
        const QRectF onScreen = view.mapRect(item.bounds);
        if (onScreen.width() < 1.0 && onScreen.height() < 1.0) {
            const std::uint32_t color = item.strokeCount > 0 ? m_strokes[item.firstStroke].color
                                                             : m_labels[item.firstLabel].color;
            dots[color].append(onScreen.center());
            continue;
        }
        drawItem(painter, item, view, false);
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
        drawItem(painter, m_items[index], view, true);
    }
}

void DrawingView::render(QPainter& painter) {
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
            render(cachePainter);
            m_cacheValid = true;
        }
        painter.drawPixmap(0, 0, m_cache);
    }
    const QTransform view = viewTransform(m_center, m_scale, width(), height());
    if (m_hovered && !m_panFrom) {
        // The entity under the pointer is drawn thicker in its own colour, as the CAD offers it.
        const Item& item = m_items[*m_hovered];
        const std::uint32_t color = item.strokeCount > 0 ? m_strokes[item.firstStroke].color
                                                         : m_labels[item.firstLabel].color;
        painter.setPen(QPen(colorOf(color), 3));
        painter.setBrush(Qt::NoBrush);
        drawItem(painter, item, view, true);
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
