// SPDX-License-Identifier: Apache-2.0

#pragma once

// The fake CAD's drawing: the LINE, LWPOLYLINE, TEXT and CIRCLE entities of a DXF file's
// ENTITIES section, keyed by their handles, read with just enough of DXF for the tests'
// drawings (UTF-8, one group code and one value per line).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fakecad {

struct Point {
    double x = 0;
    double y = 0;
    double z = 0;
};

struct Entity {
    enum class Kind { Text, Line, Poly, Other };
    Kind kind = Kind::Other;
    std::wstring type; // the DXF entity type, e.g. "LWPOLYLINE"
    bool erased = false;
    // Text
    std::wstring value;
    std::int32_t alignCode = 0;
    Point insert;
    Point align;
    // Line
    Point start;
    Point end;
    // Polyline
    std::vector<double> vertices; // x0, y0, x1, y1, ...
    bool closed = false;
};

struct Drawing {
    std::wstring name;
    std::map<std::int64_t, Entity> entities;
    std::int64_t nextId = 1;
};

// Throws std::runtime_error naming the file and line when it cannot be read.
Drawing readDrawing(const std::wstring& path);

} // namespace fakecad
