// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/display/geometry.h"

#include <vector>

namespace drawing::display {

// Segments of a full circle; an arc gets its share of them.
inline constexpr double kCircleSegments = 72.0;

// Appends the points of the arc from a to b with bulge (the tangent of a quarter of its
// sweep, positive counter-clockwise): a itself excluded, b included. A bulge of (nearly) 0 is
// the straight segment, b alone.
void appendBulge(std::vector<Point>& out, Point a, Point b, double bulge);

// The points of an arc from startDeg sweeping sweepDeg counter-clockwise, both ends
// included, at least four segments.
std::vector<Point> arcPoints(Point center, double radius, double startDeg, double sweepDeg);

} // namespace drawing::display
