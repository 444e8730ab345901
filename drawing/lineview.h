#pragma once

#include "drawing/entityview.h"

namespace drawing {

// A LINE: start point (groups 10/20/30) and end point (11/21/31).
class LineView : public EntityView {
public:
    explicit LineView(const EntityView& entity) : EntityView(entity) {}

    Point3 startPoint() const { return point(10).value_or(Point3{}); }
    Point3 endPoint() const { return point(11).value_or(Point3{}); }
};

} // namespace drawing
