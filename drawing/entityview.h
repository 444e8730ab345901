// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/pair.h"
#include "drawing/pairreader.h"
#include "drawing/point3.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace drawing {

class TextCodec;

// A read-only look at one entity's pairs, decoded on demand. The entity's bytes run from
// its "0 TYPE" pair up to the next entity; for POLYLINE and INSERT they include the
// VERTEX, ATTRIB and SEQEND records that belong to it. A view is cheap to copy and valid
// while the bytes it looks at are (for a Document: until the entity is next edited).
//
// Accessors that decode a number throw DxfError naming the file and line when the value
// is not a finite number.
class EntityView {
public:
    // typeName, when given, is the type the "0 TYPE" pair holds, known to the caller (a
    // document notes it while reading); empty: read from the bytes when asked.
    EntityView(std::string_view bytes, std::size_t firstLine, const std::string& fileName,
               const TextCodec& codec, std::string_view typeName = {})
        : m_bytes(bytes), m_typeName(typeName), m_firstLine(firstLine), m_fileName(&fileName),
          m_codec(&codec) {}

    // The DXF type name as written ("LINE", "TEXT", ...).
    std::string_view typeName() const;
    // The class name the CAD's automation model gives this type: "AcDbLine",
    // "AcDbPolyline", "AcDbText", ...; "AcDb" + the capitalised type for types this
    // program does not list.
    std::string className() const;
    // The entity's handle (group 5), 0 when it has none.
    std::int64_t handle() const;
    // The layer name (group 8) as written; "0" when absent.
    std::string_view layer() const;
    // The colour number (group 62): 1..255 a colour of the CAD's palette, 0 by block, 256
    // (also when absent) by layer; negative numbers are written by layers that are off.
    int colorNumber() const { return static_cast<int>(integerOr(62, 256)); }
    // The true colour (group 420) as 0xRRGGBB, or nothing when the entity has none.
    std::optional<std::uint32_t> trueColor() const;
    // The extrusion direction (groups 210/220/230, each defaulting to (0, 0, 1)'s part).
    // Points of planar entities (circles, arcs, polylines, texts) are in the coordinate
    // system it defines.
    Point3 extrusion() const { return {realOr(210, 0.0), realOr(220, 0.0), realOr(230, 1.0)}; }
    // Calls visit(record) for each record that belongs to this entity (the VERTEX, ATTRIB
    // and SEQEND records after a POLYLINE or INSERT), in file order.
    template <class Visit>
    void forEachFollower(Visit visit) const;

    std::string_view bytes() const noexcept { return m_bytes; }
    std::size_t firstLine() const noexcept { return m_firstLine; }
    const std::string& fileName() const noexcept { return *m_fileName; }
    const TextCodec& codec() const noexcept { return *m_codec; }

    // The first pair with this code among the entity's own pairs (not those of its
    // VERTEX/ATTRIB/SEQEND records, not extended data), if any.
    std::optional<Pair> find(int code) const;
    // Calls visit(pair) for each of the entity's own pairs after the "0 TYPE" pair, up to
    // extended data; stops early when visit returns false.
    template <class Visit>
    void forEachPair(Visit visit) const;

    // The value of pair as a real / integer; throws DxfError when it is not one.
    double real(const Pair& pair) const;
    std::int64_t integer(const Pair& pair) const;
    // The real under code, or fallback when the entity has no such group.
    double realOr(int code, double fallback) const;
    std::int64_t integerOr(int code, std::int64_t fallback) const;
    // The point of groups code, code + 10, code + 20 (missing ones read as 0), or nothing
    // when group code itself is absent.
    std::optional<Point3> point(int code) const;
    // point(first) and point(second) read in one pass, or nothing when a value either would
    // decode is not a finite number (point() then says which and where).
    struct PointPair {
        std::optional<Point3> first;
        std::optional<Point3> second;
    };
    std::optional<PointPair> pointPair(int first, int second) const;

    [[noreturn]] void fail(std::size_t line, const std::string& reason) const;

private:
    std::string_view m_bytes;
    std::string_view m_typeName;
    std::size_t m_firstLine;
    const std::string* m_fileName;
    const TextCodec* m_codec;
};

template <class Visit>
void EntityView::forEachPair(Visit visit) const {
    PairReader reader(m_bytes, *m_fileName, m_firstLine);
    Pair pair;
    if (!reader.next(pair)) {
        return;
    }
    while (reader.next(pair)) {
        if (pair.code == 0 || pair.code >= 1000) {
            return;
        }
        if (!visit(pair)) {
            return;
        }
    }
}

template <class Visit>
void EntityView::forEachFollower(Visit visit) const {
    PairReader reader(m_bytes, *m_fileName, m_firstLine);
    Pair pair;
    if (!reader.next(pair)) {
        return;
    }
    const char* begin = nullptr;
    std::size_t line = 0;
    auto flush = [&](const char* end) {
        if (begin != nullptr) {
            visit(EntityView(std::string_view(begin, static_cast<std::size_t>(end - begin)), line,
                             *m_fileName, *m_codec));
        }
    };
    while (reader.next(pair)) {
        if (pair.code == 0) {
            flush(pair.begin);
            begin = pair.begin;
            line = pair.line;
        }
    }
    flush(m_bytes.data() + m_bytes.size());
}

} // namespace drawing
