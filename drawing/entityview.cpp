// SPDX-License-Identifier: Apache-2.0

#include "drawing/entityview.h"

#include "drawing/dxferror.h"
#include "drawing/lineview.h"
#include "drawing/polylineview.h"
#include "drawing/recordrules.h"
#include "drawing/textcodec.h"
#include "drawing/textview.h"

#include <array>
#include <utility>

namespace drawing {

// A type given at construction is returned at once; otherwise the bytes' first pair, the "0 TYPE"
// pair, is read again on each call, and empty bytes give an empty name.
std::string_view EntityView::typeName() const {
    if (!m_typeName.empty()) {
        return m_typeName;
    }
    PairReader reader(m_bytes, *m_fileName, m_firstLine);
    Pair pair;
    if (!reader.next(pair)) {
        return {};
    }
    return trimBlanks(pair.value);
}

// Three steps in order: the table of listed types, then POLYLINE by its flags, then a name built
// from the type itself.
std::string EntityView::className() const {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 27> known{{
        {"LINE", "AcDbLine"},
        {"LWPOLYLINE", "AcDbPolyline"},
        {"TEXT", "AcDbText"},
        {"XLINE", "AcDbXline"},
        {"RAY", "AcDbRay"},
        {"SPLINE", "AcDbSpline"},
        {"MLINE", "AcDbMline"},
        {"CIRCLE", "AcDbCircle"},
        {"ARC", "AcDbArc"},
        {"ELLIPSE", "AcDbEllipse"},
        {"POINT", "AcDbPoint"},
        {"MTEXT", "AcDbMText"},
        {"INSERT", "AcDbBlockReference"},
        {"ATTDEF", "AcDbAttributeDefinition"},
        {"ATTRIB", "AcDbAttribute"},
        {"DIMENSION", "AcDbDimension"},
        {"HATCH", "AcDbHatch"},
        {"SOLID", "AcDbTrace"},
        {"TRACE", "AcDbTrace"},
        {"3DFACE", "AcDbFace"},
        {"3DSOLID", "AcDb3dSolid"},
        {"LEADER", "AcDbLeader"},
        {"MULTILEADER", "AcDbMLeader"},
        {"VIEWPORT", "AcDbViewport"},
        {"IMAGE", "AcDbRasterImage"},
        {"ACAD_TABLE", "AcDbTable"},
        {"REGION", "AcDbRegion"},
    }};
    const std::string_view type = typeName();
    for (const auto& [name, className] : known) {
        if (name == type) {
            return std::string(className);
        }
    }
    // Mesh flags are tested before the 3D flag, so flags 24 (16 + 8) give "AcDbPolygonMesh", not
    // "AcDb3dPolyline"; a bad group 70 throws through integerOr.
    if (type == "POLYLINE") {
        // Flag 8 marks a 3D polyline; 16 and 64 are meshes, which the tool never reads.
        const std::int64_t flags = integerOr(70, 0);
        if (flags & 16) {
            return "AcDbPolygonMesh";
        }
        if (flags & 64) {
            return "AcDbPolyFaceMesh";
        }
        return (flags & 8) ? "AcDb3dPolyline" : "AcDb2dPolyline";
    }
    // The first character is kept and each later capital is lowered, digits and underscores
    // unchanged: "WIPEOUT" gives "AcDbWipeout", "ACAD_PROXY_ENTITY" gives "AcDbAcad_proxy_entity".
    std::string name = "AcDb";
    bool first = true;
    for (char c : type) {
        if (!first && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        name += c;
        first = false;
    }
    return name;
}

// A missing group 5 gives 0, but a group 5 that does not parse throws at its own line rather than
// giving 0.
std::int64_t EntityView::handle() const {
    const std::optional<Pair> pair = find(5);
    if (!pair) {
        return 0;
    }
    const std::optional<std::int64_t> handle = parseHandle(pair->value);
    if (!handle) {
        fail(pair->line, "handle \"" + printable(pair->value) + "\" is not a hexadecimal handle");
    }
    return *handle;
}

// Blanks around the name are trimmed; only a missing group 8 gives "0", not an empty one.
std::string_view EntityView::layer() const {
    const std::optional<Pair> pair = find(8);
    return pair ? trimBlanks(pair->value) : std::string_view("0");
}

// integer() throws on a non-integer; the mask keeps the low 24 bits, so 0x1FF8040 gives 0xFF8040
// and -1 gives 0xFFFFFF.
std::optional<std::uint32_t> EntityView::trueColor() const {
    const std::optional<Pair> pair = find(420);
    if (!pair) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(integer(*pair)) & 0xFFFFFFu;
}

// Stops the walk at the first match, so a later group with the same code is never seen;
// forEachPair already ends at the next record or at extended data.
std::optional<Pair> EntityView::find(int code) const {
    std::optional<Pair> found;
    forEachPair([&](const Pair& pair) {
        if (pair.code == code) {
            found = pair;
            return false;
        }
        return true;
    });
    return found;
}

// Throws with the group code and the pair's line, so an error points at the offending value.
double EntityView::real(const Pair& pair) const {
    const std::optional<double> value = parseReal(pair.value);
    if (!value) {
        fail(pair.line, "group " + std::to_string(pair.code) + " needs a finite number, found \"" +
                            printable(pair.value) + "\"");
    }
    return *value;
}

std::int64_t EntityView::integer(const Pair& pair) const {
    const std::optional<std::int64_t> value = parseInteger(pair.value);
    if (!value) {
        fail(pair.line, "group " + std::to_string(pair.code) + " needs an integer, found \"" +
                            printable(pair.value) + "\"");
    }
    return *value;
}

// Only a missing group falls back; a present but malformed one throws rather than giving fallback.
double EntityView::realOr(int code, double fallback) const {
    const std::optional<Pair> pair = find(code);
    return pair ? real(*pair) : fallback;
}

std::int64_t EntityView::integerOr(int code, std::int64_t fallback) const {
    const std::optional<Pair> pair = find(code);
    return pair ? integer(*pair) : fallback;
}

namespace {

// Reads the point of groups code, code + 10, code + 20 from an entity's pairs fed in order:
// the first group code starts it, the first code + 10 after it is y, the first code + 20 is z
// and ends it; so does any other group once y is read.
struct PointScan {
    // The x group code; y and z are read from code + 10 and code + 20.
    int code;
    // Empty until the x group is met; feed() checks this before taking y or z.
    std::optional<Point3> result;
    // Set once y is taken, so a later y is ignored and any unrelated group ends the scan.
    bool seenY = false;

    // Takes the next pair; false once the point is complete. real(pair) decodes a value.
    template <class Real>
    bool feed(const Pair& pair, Real&& real) {
        // For code 10: pairs 10=1, 20=2, 30=3 give (1, 2, 3); 10=1, 30=3 give (1, 0, 3); 10=1,
        // 20=2, 8=x end at the 8 with z 0. Groups before the x group are skipped.
        if (pair.code == code && !result) {
            result = Point3{real(pair), 0.0, 0.0};
        } else if (pair.code == code + 10 && result && !seenY) {
            result->y = real(pair);
            seenY = true;
        } else if (pair.code == code + 20 && result) {
            result->z = real(pair);
            return false;
        } else if (result && seenY) {
            return false;
        }
        return true;
    }
};

} // namespace

// Unlike pointPair, a malformed coordinate throws here through real().
std::optional<Point3> EntityView::point(int code) const {
    PointScan scan{code, std::nullopt};
    forEachPair([&](const Pair& pair) {
        return scan.feed(pair, [this](const Pair& p) { return real(p); });
    });
    return scan.result;
}

// Both scans share one walk; the local real() records a bad value and gives 0 instead of throwing,
// and the walk ends once both scans are done or a bad value is met.
std::optional<EntityView::PointPair> EntityView::pointPair(int first, int second) const {
    PointScan a{first, std::nullopt};
    PointScan b{second, std::nullopt};
    bool aOpen = true;
    bool bOpen = true;
    bool bad = false;
    auto real = [&bad](const Pair& pair) {
        const std::optional<double> value = parseReal(pair.value);
        bad = bad || !value;
        return value.value_or(0.0);
    };
    forEachPair([&](const Pair& pair) {
        // The && stops feeding a scan after its feed() returns false, so a finished point is not
        // overwritten by later groups.
        aOpen = aOpen && a.feed(pair, real);
        bOpen = bOpen && b.feed(pair, real);
        return (aOpen || bOpen) && !bad;
    });
    // Neither point is returned when any value failed, even one that belonged to only one of the
    // two.
    if (bad) {
        return std::nullopt;
    }
    return PointPair{a.result, b.result};
}

// Prefixes the type name to the reason; typeName() may read the bytes again to get it.
void EntityView::fail(std::size_t line, const std::string& reason) const {
    throw DxfError(*m_fileName, line, std::string(typeName()) + ": " + reason);
}

// One pass: group 90 is the stated count, 38 the elevation, each 10 starts a vertex and 20 sets
// the latest vertex's y; a 20 before any 10 is ignored, and a later 90 or 38 replaces an earlier
// one.
std::vector<Point3> PolylineView::vertices() const {
    std::vector<Point3> result;
    std::optional<Pair> countPair;
    double elevation = 0.0;
    forEachPair([&](const Pair& pair) {
        switch (pair.code) {
        case 90:
            countPair = pair;
            break;
        case 38:
            elevation = real(pair);
            break;
        case 10:
            result.push_back(Point3{real(pair), 0.0, 0.0});
            break;
        case 20:
            if (!result.empty()) {
                result.back().y = real(pair);
            }
            break;
        default:
            break;
        }
        return true;
    });
    // Applied after the pass, so a group 38 that comes after the vertices still sets their z.
    for (Point3& vertex : result) {
        vertex.z = elevation;
    }
    // The count is checked only when group 90 is present, e.g. 90=3 with four 10 groups throws at
    // the 90 line.
    if (countPair) {
        const std::int64_t count = integer(*countPair);
        if (count != static_cast<std::int64_t>(result.size())) {
            fail(countPair->line, "group 90 gives " + std::to_string(count) + " vertices but " +
                                      std::to_string(result.size()) + " follow");
        }
    }
    return result;
}

// One entry per group 10, 0 by default, so indices match vertices(); a 42 sets the latest vertex's
// bulge and one before any 10 is ignored.
std::vector<double> PolylineView::bulges() const {
    std::vector<double> result;
    forEachPair([&](const Pair& pair) {
        if (pair.code == 10) {
            result.push_back(0.0);
        } else if (pair.code == 42 && !result.empty()) {
            result.back() = real(pair);
        }
        return true;
    });
    return result;
}

// Decoded through the document's codec; a missing group 1 gives an empty string.
std::u16string TextView::value() const {
    const std::optional<Pair> pair = find(1);
    return pair ? codec().decode(pair->value) : std::u16string();
}

// Gathers all fields in one walk instead of one find() per field.
TextView::Fields TextView::fields() const {
    Fields fields;
    Placement& placement = fields.placement;
    // An attribute keeps its vertical alignment in group 74; its group 73 is a field length.
    const std::string_view type = typeName();
    const int verticalCode = type == "ATTRIB" || type == "ATTDEF" ? 74 : 73;
    // Only the first group of each code counts, as for find().
    unsigned seen = 0;
    // One bit per code, 0 to 12, so the first group of each code is taken and later ones skipped,
    // as find() would.
    auto first = [&seen](unsigned bit) {
        const bool isFirst = (seen & bit) == 0;
        seen |= bit;
        return isFirst;
    };
    forEachPair([&](const Pair& pair) {
        switch (pair.code) {
        case 1:
            if (first(1u << 8)) {
                fields.value = pair;
            }
            break;
        case 5:
            if (first(1u << 9)) {
                fields.handle = pair;
            }
            break;
        case 10:
            if (first(1u << 0)) {
                placement.insertion.x = real(pair);
                placement.hasInsertion = true;
            }
            break;
        case 20:
            if (first(1u << 1)) {
                placement.insertion.y = real(pair);
            }
            break;
        case 30:
            if (first(1u << 2)) {
                placement.insertion.z = real(pair);
            }
            break;
        case 11:
            if (first(1u << 3)) {
                placement.alignment.x = real(pair);
                placement.hasAlignment = true;
            }
            break;
        case 21:
            if (first(1u << 4)) {
                placement.alignment.y = real(pair);
            }
            break;
        case 31:
            if (first(1u << 5)) {
                placement.alignment.z = real(pair);
            }
            break;
        case 40:
            if (first(1u << 10)) {
                placement.height = real(pair);
            }
            break;
        case 41:
            if (first(1u << 11)) {
                placement.widthFactor = real(pair);
            }
            break;
        case 50:
            if (first(1u << 12)) {
                placement.rotation = real(pair);
            }
            break;
        case 72:
            if (first(1u << 6)) {
                placement.horizontal = static_cast<int>(integer(pair));
            }
            break;
        // 73 and 74 share one bit; only the code chosen for this type is taken, and the other
        // passes without setting the bit.
        case 73:
        case 74:
            if (pair.code == verticalCode && first(1u << 7)) {
                placement.vertical = static_cast<int>(integer(pair));
            }
            break;
        default:
            break;
        }
        return true;
    });
    return fields;
}

// Falls back to the insertion point when there is no group 11.
Point3 TextView::alignmentPoint() const {
    const Placement p = placement();
    return p.hasAlignment ? p.alignment : p.insertion;
}

int TextView::alignCode() const {
    const Placement p = placement();
    return alignCodeFor(p.horizontal, p.vertical);
}

// The alignment point is used only when present and alignCodeFor maps the text's alignment to a
// nonzero code; otherwise the insertion point, even when group 11 exists.
Point3 TextView::positionPoint() const {
    const Placement p = placement();
    if (p.hasAlignment && alignCodeFor(p.horizontal, p.vertical) != 0) {
        return p.alignment;
    }
    return p.insertion;
}

} // namespace drawing
