// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/document.h"
#include "drawing/point3.h"
#include "drawing/typefilter.h"

#include <vector>

namespace drawing {

enum class PickMode {
    All,      // every model-space entity the filter lets through
    Window,   // ... lying entirely inside the rectangle
    Crossing, // ... inside the rectangle or crossing its edges
};

// An axis-aligned rectangle of the XY plane from two opposite corners given in any order;
// its edges belong to it.
class PickRect {
public:
    PickRect(const Point3& corner1, const Point3& corner2);

    bool contains(double x, double y) const noexcept;
    // True when the straight segment from a to b has a point inside the rectangle.
    bool touchesSegment(const Point3& a, const Point3& b) const noexcept;

    double minX() const noexcept { return m_minX; }
    double minY() const noexcept { return m_minY; }
    double maxX() const noexcept { return m_maxX; }
    double maxY() const noexcept { return m_maxY; }

private:
    double m_minX, m_minY, m_maxX, m_maxY;
};

// The live entities of a space of document (model space unless told) whose type name passes
// filter, in file order (copies right after their sources), selected by mode. For Window and
// Crossing, a TEXT counts by its position point (TextView::positionPoint), an MTEXT by its
// insertion point, a block reference (INSERT) by what it places (drawing::forEachPlaced: inside
// when all of it is, touching when any of it does), a LINE by its segment, an
// LWPOLYLINE by its straight segments (closing one included when closed; bulges are not
// followed); entities of other types are never inside a rectangle. rect is ignored for
// All. Throws DxfError when the geometry of a candidate cannot be decoded.
//
// This is the pick of the command line (and of scripts), and it differs on purpose from the
// drawing window's, which tests what is drawn (display::DisplayList::entitiesIn: a text by
// its box, a bulge by its arc, every kind of entity): a text's box depends on the font that
// draws it, so a pick by boxes would read other texts on a machine with other fonts, while a
// text's point is in the drawing. On lines and straight polylines the two agree.
std::vector<EntityId> pick(const Document& document, const TypeFilter& filter, PickMode mode,
                           const PickRect& rect = PickRect({}, {}),
                           const Document::Space& space = {});

} // namespace drawing
