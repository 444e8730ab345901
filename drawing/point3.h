// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <ostream>

namespace drawing {

// A point of the drawing in its own coordinates (x, y, z).
struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    friend bool operator==(const Point3&, const Point3&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Point3& p) {
    return out << '(' << p.x << ", " << p.y << ", " << p.z << ')';
}

} // namespace drawing
