// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/entityview.h"

#include <optional>

namespace drawing {

// A LINE: start point (groups 10/20/30) and end point (11/21/31).
class LineView : public EntityView {
public:
    explicit LineView(const EntityView& entity) : EntityView(entity) {}

    Point3 startPoint() const { return point(10).value_or(Point3{}); }
    Point3 endPoint() const { return point(11).value_or(Point3{}); }

    struct Segment {
        Point3 start;
        Point3 end;
    };
    // Both points in one pass over the pairs; nothing when a value is not a number (then
    // startPoint() and endPoint() say which).
    std::optional<Segment> segment() const {
        const std::optional<PointPair> points = pointPair(10, 11);
        if (!points) {
            return std::nullopt;
        }
        return Segment{points->first.value_or(Point3{}), points->second.value_or(Point3{})};
    }
};

} // namespace drawing
