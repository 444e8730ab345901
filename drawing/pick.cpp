// SPDX-License-Identifier: Apache-2.0

#include "drawing/pick.h"

#include "drawing/blockwalk.h"
#include "drawing/lineview.h"
#include "drawing/mtextview.h"
#include "drawing/polylineview.h"
#include "drawing/textview.h"

#include <algorithm>
#include <optional>

namespace drawing {

PickRect::PickRect(const Point3& corner1, const Point3& corner2)
    : m_minX(std::min(corner1.x, corner2.x)), m_minY(std::min(corner1.y, corner2.y)),
      m_maxX(std::max(corner1.x, corner2.x)), m_maxY(std::max(corner1.y, corner2.y)) {}

bool PickRect::contains(double x, double y) const noexcept {
    return x >= m_minX && x <= m_maxX && y >= m_minY && y <= m_maxY;
}

bool PickRect::touchesSegment(const Point3& a, const Point3& b) const noexcept {
    // Liang-Barsky: clip the segment's parameter range [0, 1] against each slab.
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    auto clip = [&](double p, double q) {
        if (p == 0.0) {
            return q >= 0.0; // parallel to this edge: inside its slab or not at all
        }
        const double t = q / p;
        if (p < 0.0) {
            if (t > t1) {
                return false;
            }
            t0 = std::max(t0, t);
        } else {
            if (t < t0) {
                return false;
            }
            t1 = std::min(t1, t);
        }
        return true;
    };
    return clip(-dx, a.x - m_minX) && clip(dx, m_maxX - a.x) && clip(-dy, a.y - m_minY) &&
           clip(dy, m_maxY - a.y) && t0 <= t1;
}

namespace {

using display::Transform;

// Whether an entity, placed by `place` (from its coordinates to the space's), is inside the
// rectangle (Window) or touches it (Crossing). unknown: what a type not listed gives.
bool selected(const EntityView& entity, PickMode mode, const PickRect& rect, const Transform& place,
              bool unknown = false) {
    auto at = [&](const Point3& p) {
        const display::Point q = place.map({p.x, p.y});
        return Point3{q.x, q.y, p.z};
    };
    auto inside = [&](const Point3& p) {
        const Point3 q = at(p);
        return rect.contains(q.x, q.y);
    };
    const std::string_view type = entity.typeName();
    if (type == "TEXT" || type == "ATTRIB") {
        return inside(TextView(entity).positionPoint());
    }
    if (type == "MTEXT") {
        return inside(MTextView(entity).insertionPoint());
    }
    if (type == "LINE") {
        const LineView line(entity);
        const std::optional<LineView::Segment> segment = line.segment();
        const Point3 a = at(segment ? segment->start : line.startPoint());
        const Point3 b = at(segment ? segment->end : line.endPoint());
        if (mode == PickMode::Window) {
            return rect.contains(a.x, a.y) && rect.contains(b.x, b.y);
        }
        return rect.touchesSegment(a, b);
    }
    if (type == "LWPOLYLINE") {
        const PolylineView polyline(entity);
        std::vector<Point3> vertices = polyline.vertices();
        if (vertices.empty()) {
            return false;
        }
        for (Point3& v : vertices) {
            v = at(v);
        }
        if (mode == PickMode::Window) {
            return std::all_of(vertices.begin(), vertices.end(),
                               [&](const Point3& v) { return rect.contains(v.x, v.y); });
        }
        if (vertices.size() == 1) {
            return rect.contains(vertices[0].x, vertices[0].y);
        }
        for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
            if (rect.touchesSegment(vertices[i], vertices[i + 1])) {
                return true;
            }
        }
        return polyline.isClosed() && rect.touchesSegment(vertices.back(), vertices.front());
    }
    return unknown;
}

// A block reference by what it places: inside when all of it is (each part as above, a part
// of another kind by its point), touching when any part is.
bool referenceSelected(const Document& document, EntityId id, PickMode mode, const PickRect& rect) {
    bool any = false;
    bool all = true;
    forEachPlaced(document, id, [&](const PlacedEntity& placed) {
        const std::string_view type = placed.view.typeName();
        bool part = false;
        if (type == "TEXT" || type == "ATTRIB" || type == "MTEXT" || type == "LINE" ||
            type == "LWPOLYLINE") {
            part = selected(placed.view, mode, rect, placed.toSpace);
        } else if (type == "POLYLINE") {
            const std::vector<Polyline2dView::Vertex> vertices =
                Polyline2dView(placed.view).vertices();
            if (vertices.empty()) {
                return;
            }
            auto inside = [&](const Polyline2dView::Vertex& v) {
                const display::Point q = placed.toSpace.map({v.point.x, v.point.y});
                return rect.contains(q.x, q.y);
            };
            part = mode == PickMode::Window ? std::all_of(vertices.begin(), vertices.end(), inside)
                                            : std::any_of(vertices.begin(), vertices.end(), inside);
        } else if (const std::optional<Point3> p = placed.view.point(10);
                   p && type != "HATCH" && type != "MLINE") {
            // A kind whose group 10 is where it stands (a circle's centre, a point); a hatch's
            // is its elevation, not a place.
            const display::Point q = placed.toSpace.map({p->x, p->y});
            part = rect.contains(q.x, q.y);
        } else {
            return;
        }
        any = any || part;
        all = all && part;
    });
    return mode == PickMode::Window ? any && all : any;
}

} // namespace

std::vector<EntityId> pick(const Document& document, const TypeFilter& filter, PickMode mode,
                           const PickRect& rect, const Document::Space& space) {
    std::vector<EntityId> picked;
    // A document hands out the same view of a noted type's name for all its entities: the
    // filter's answer for the last such view is kept (equal views hold equal names).
    std::optional<std::string_view> lastType;
    bool lastMatched = false;
    document.forEachEntityIn(space, [&](EntityId id) {
        const EntityView entity = document.entity(id);
        const std::string_view type = entity.typeName();
        if (!lastType || type.data() != lastType->data() || type.size() != lastType->size()) {
            lastType = type;
            lastMatched = filter.matches(type);
        }
        if (!lastMatched) {
            return;
        }
        if (mode == PickMode::All || (type == "INSERT" || type == "ACAD_TABLE"
                                          ? referenceSelected(document, id, mode, rect)
                                          : selected(entity, mode, rect, Transform()))) {
            picked.push_back(id);
        }
    });
    return picked;
}

} // namespace drawing
