// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <algorithm>
#include <cmath>
#include <ostream>

namespace drawing::display {

// A point of the drawing's XY plane, or of a text's reference font space.
struct Point {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const Point&, const Point&) = default;
    friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    friend Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
};

inline std::ostream& operator<<(std::ostream& out, Point p) {
    return out << '(' << p.x << ", " << p.y << ')';
}

// An axis-aligned box, edges included. Unlike an empty rectangle, a valid box of no width or
// height still holds its point or line.
struct Box {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    bool valid = false;

    // The box from two opposite corners in any order.
    static Box spanning(Point a, Point b) {
        Box box;
        box.add(a);
        box.add(b);
        return box;
    }
    void add(Point p) {
        if (!valid) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            valid = true;
            return;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    void add(const Box& other) {
        if (other.valid) {
            add(Point{other.x0, other.y0});
            add(Point{other.x1, other.y1});
        }
    }
    [[nodiscard]] double width() const { return x1 - x0; }
    [[nodiscard]] double height() const { return y1 - y0; }
    [[nodiscard]] Point center() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
    [[nodiscard]] bool contains(const Box& inner) const {
        return inner.x0 >= x0 && inner.x1 <= x1 && inner.y0 >= y0 && inner.y1 <= y1;
    }
    [[nodiscard]] bool meets(const Box& other) const {
        return x0 <= other.x1 && other.x0 <= x1 && y0 <= other.y1 && other.y0 <= y1;
    }

    friend bool operator==(const Box&, const Box&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    if (!b.valid) {
        return out << "(no box)";
    }
    return out << '(' << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ')';
}

// An affine map of the plane: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy. a * b maps
// by a first, then by b (the order a painter's transforms compose in).
struct Transform {
    double m11 = 1.0, m12 = 0.0, m21 = 0.0, m22 = 1.0, dx = 0.0, dy = 0.0;

    static Transform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Transform scaling(double x, double y) { return {x, 0, 0, y, 0, 0}; }
    // Counter-clockwise with y up; quarter turns are exact.
    static Transform rotation(double degrees) {
        double sine = 0.0;
        double cosine = 1.0;
        if (degrees == 90.0 || degrees == -270.0) {
            sine = 1.0;
            cosine = 0.0;
        } else if (degrees == 270.0 || degrees == -90.0) {
            sine = -1.0;
            cosine = 0.0;
        } else if (degrees == 180.0 || degrees == -180.0) {
            sine = 0.0;
            cosine = -1.0;
        } else if (degrees != 0.0) {
            const double radians = degrees * 3.14159265358979323846 / 180.0;
            sine = std::sin(radians);
            cosine = std::cos(radians);
        }
        return {cosine, sine, -sine, cosine, 0, 0};
    }
    // x' = x + y tan(slant): the slant of an oblique text.
    static Transform shear(double tangent) { return {1, 0, tangent, 1, 0, 0}; }

    [[nodiscard]] Point map(Point p) const {
        return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy};
    }
    [[nodiscard]] double determinant() const { return m11 * m22 - m12 * m21; }

    friend Transform operator*(const Transform& a, const Transform& b) {
        return {a.m11 * b.m11 + a.m12 * b.m21,      a.m11 * b.m12 + a.m12 * b.m22,
                a.m21 * b.m11 + a.m22 * b.m21,      a.m21 * b.m12 + a.m22 * b.m22,
                a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
    }
    friend bool operator==(const Transform&, const Transform&) = default;
};

} // namespace drawing::display
