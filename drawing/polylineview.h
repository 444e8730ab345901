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
    // Bit 1 of group 70.
    bool isClosed() const { return (integerOr(70, 0) & 1) != 0; }
};

} // namespace drawing
