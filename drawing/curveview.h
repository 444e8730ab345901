// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/entityview.h"

namespace drawing {

// A CIRCLE: centre (groups 10/20/30) and radius (40), in the entity's own coordinate system
// (see EntityView::extrusion).
class CircleView : public EntityView {
public:
    explicit CircleView(const EntityView& entity) : EntityView(entity) {}

    Point3 center() const { return point(10).value_or(Point3{}); }
    double radius() const { return realOr(40, 0.0); }
};

// An ARC: a circle's part from the start angle (group 50) counter-clockwise to the end angle
// (51), both in degrees.
class ArcView : public CircleView {
public:
    explicit ArcView(const EntityView& entity) : CircleView(entity) {}

    double startAngle() const { return realOr(50, 0.0); }
    double endAngle() const { return realOr(51, 360.0); }
};

} // namespace drawing
