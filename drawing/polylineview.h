// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/entityview.h"

#include <vector>

namespace drawing {

// An LWPOLYLINE: its vertices in order and whether it is closed.
class PolylineView : public EntityView {
public:
    explicit PolylineView(const EntityView& entity) : EntityView(entity) {}

    // The vertices (groups 10/20, z = elevation, group 38) in file order. Throws DxfError
    // when their number differs from group 90.
    std::vector<Point3> vertices() const;
    // The bulge (group 42) after each vertex, 0 where there is none: the tangent of a
    // quarter of the arc's included angle to the next vertex, positive counter-clockwise.
    std::vector<double> bulges() const;
    // Bit 1 of group 70.
    bool isClosed() const { return (integerOr(70, 0) & 1) != 0; }
};

// A POLYLINE with its VERTEX records (the older polyline form).
class Polyline2dView : public EntityView {
public:
    explicit Polyline2dView(const EntityView& entity) : EntityView(entity) {}

    struct Vertex {
        Point3 point;
        // As PolylineView::bulges.
        double bulge = 0.0;
    };
    // The vertices in file order; spline frame control points (VERTEX flag 16) are left
    // out, as a CAD does not draw them.
    std::vector<Vertex> vertices() const;
    // Bit 1 of group 70.
    bool isClosed() const { return (integerOr(70, 0) & 1) != 0; }
    // Flags 16 and 64: polygon and poly-face meshes, whose vertices are not a chain.
    bool isMesh() const { return (integerOr(70, 0) & (16 | 64)) != 0; }
};

} // namespace drawing
