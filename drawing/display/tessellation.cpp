// SPDX-License-Identifier: Apache-2.0

#include "drawing/display/tessellation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace drawing::display {

void appendBulge(std::vector<Point>& out, Point a, Point b, double bulge) {
    if (std::abs(bulge) < 1e-9) {
        out.push_back(b);
        return;
    }
    const Point chord = b - a;
    const Point mid = (a + b) * 0.5;
    const Point left{-chord.y, chord.x};
    const Point center = mid + left * ((1.0 / bulge - bulge) / 4.0);
    const double sweep = 4.0 * std::atan(bulge);
    const double radius = std::hypot(a.x - center.x, a.y - center.y);
    const double start = std::atan2(a.y - center.y, a.x - center.x);
    const int segments = std::max(
        2, static_cast<int>(std::ceil(std::abs(sweep) / (2 * std::numbers::pi) * kCircleSegments)));
    for (int i = 1; i < segments; ++i) {
        const double angle = start + sweep * i / segments;
        out.push_back({center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)});
    }
    out.push_back(b);
}

std::vector<Point> arcPoints(Point center, double radius, double startDeg, double sweepDeg) {
    const int segments =
        std::max(4, static_cast<int>(std::ceil(std::abs(sweepDeg) / 360.0 * kCircleSegments)));
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(segments) + 1);
    // Each point is the one before turned by one segment's angle about the centre: a sine
    // and cosine per arc rather than per point. The last point is worked out on its own, so
    // that the arc ends exactly where it should.
    const double start = startDeg * std::numbers::pi / 180.0;
    const double step = sweepDeg / segments * std::numbers::pi / 180.0;
    const double turnCos = std::cos(step);
    const double turnSin = std::sin(step);
    double dx = radius * std::cos(start);
    double dy = radius * std::sin(start);
    for (int i = 0; i < segments; ++i) {
        points.push_back({center.x + dx, center.y + dy});
        const double x = dx * turnCos - dy * turnSin;
        dy = dx * turnSin + dy * turnCos;
        dx = x;
    }
    const double end = (startDeg + sweepDeg) * std::numbers::pi / 180.0;
    points.push_back({center.x + radius * std::cos(end), center.y + radius * std::sin(end)});
    return points;
}

} // namespace drawing::display
