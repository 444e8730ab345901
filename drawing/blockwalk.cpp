// SPDX-License-Identifier: Apache-2.0

#include "drawing/blockwalk.h"

#include "drawing/insertview.h"

#include <cmath>
#include <numbers>

namespace drawing {

namespace {

// Depth counts from 0 at the reference `forEachPlaced` starts with and grows by one per nested
// INSERT. `reference` recurses only while depth is below this, so a block that holds a reference
// to itself stops after this many levels instead of recursing without end.
constexpr int kMaxDepth = 16;

using display::Transform;

// State shared by the whole recursion. `inserts` is a stack of the references on the path from the
// outermost one to the current one. Each `PlacedEntity` points at this same vector, so what it
// holds is only the right path while that visit call runs.
struct Walk {
    const Document& document;
    const std::function<void(const PlacedEntity&)>& visit;
    std::vector<EntityId> inserts;

    // The attributes of an INSERT stand in the coordinates its own entity does.
    void attributes(const EntityView& insert, EntityId id, const Transform& toSpace) {
        // The count includes invisible ATTRIBs, so an attribute keeps its place among all of the
        // INSERT's ATTRIB records. With one hidden ATTRIB followed by one visible one, the visible
        // one is reported as 1.
        int index = 0;
        insert.forEachFollower([&](const EntityView& record) {
            if (record.typeName() != "ATTRIB") {
                return;
            }
            const int attribute = index++;
            if ((record.integerOr(70, 0) & 1) != 0) {
                return; // invisible
            }
            visit(PlacedEntity{record, id, attribute, toSpace, &inserts});
        });
    }

    void reference(EntityId id, const Transform& outer, int depth) {
        const EntityView view = document.entity(id);
        const InsertView insert(view);
        // Pushed before the block is walked and popped only after the attributes, so both the
        // nested entities and the attributes see this reference as the last one on the path.
        inserts.push_back(id);
        const Document::Block* block = document.findBlock(insert.blockName());
        if (block != nullptr && depth < kMaxDepth) {
            // The pointer difference gives the block's index in `blocks()`, which
            // `forEachEntityIn` needs to name the block space; this relies on `findBlock` pointing
            // into that same vector.
            const auto index = static_cast<std::size_t>(block - document.blocks().data());
            for (int row = 0; row < insert.rowCount(); ++row) {
                for (int column = 0; column < insert.columnCount(); ++column) {
                    // The element's own transform goes first, then `outer`, so block coordinates
                    // end up in the outermost reference's space. A nested INSERT gets this product
                    // as its `outer`.
                    const Transform toSpace =
                        referenceTransform(view, block->base, column, row) * outer;
                    document.forEachEntityIn(
                        {Document::Space::Kind::Block, index}, [&](EntityId inner) {
                            const EntityView e = document.entity(inner);
                            const std::string_view type = e.typeName();
                            if (type == "INSERT") {
                                reference(inner, toSpace, depth + 1);
                            } else if (type != "ATTDEF") {
                                visit(PlacedEntity{e, inner, -1, toSpace, &inserts});
                            }
                        });
                }
            }
        }
        // Runs even when the block is unknown or too deep. It uses `outer`, not an element's
        // transform, because attributes stand in the space the INSERT itself stands in.
        attributes(view, id, outer);
        inserts.pop_back();
    }
};

} // namespace

// Mapping the unit vector and the origin and taking their difference cancels any translation,
// leaving only the direction. Under `scaling(-1, 1)`, 30 degrees maps to (-cos 30, sin 30), which
// gives 150.
double mappedAngle(const Transform& transform, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    const display::Point d =
        transform.map({std::cos(radians), std::sin(radians)}) - transform.map({0, 0});
    double angle = std::atan2(d.y, d.x) * 180.0 / std::numbers::pi;
    // `atan2` answers in (-180, 180], and adding 360 moves a negative answer into range: -90
    // becomes 270.
    if (angle < 0) {
        angle += 360.0;
    }
    return angle;
}

Transform referenceTransform(const EntityView& insert, const Point3& blockBase, int column,
                             int row) {
    const InsertView ref(insert);
    const Point3 scale = ref.scale();
    const Point3 at = ref.insertionPoint();
    // The mirror comes last, after the move to the insertion point, so it flips the reference's
    // whole placement about the y axis.
    const Transform mirror = insert.extrusion().z < 0 ? Transform::scaling(-1, 1) : Transform();
    // Steps apply left to right. With base (1, 0), scale 2, column 1 at spacing 5, no rotation and
    // insertion point (10, 0), block point (1, 0) goes to (0, 0), then (0, 0), then (5, 0), and
    // lands at (15, 0). The array spacing is not scaled, but it is rotated.
    return Transform::translation(-blockBase.x, -blockBase.y) *
           Transform::scaling(scale.x, scale.y) *
           Transform::translation(column * ref.columnSpacing(), row * ref.rowSpacing()) *
           Transform::rotation(ref.rotation()) * Transform::translation(at.x, at.y) * mirror;
}

void forEachPlaced(const Document& document, EntityId insert,
                   const std::function<void(const PlacedEntity&)>& visit) {
    // Starting from the identity at depth 0 leaves every `toSpace` in the coordinates of the space
    // the given INSERT stands in.
    Walk walk{document, visit, {}};
    walk.reference(insert, Transform(), 0);
}

} // namespace drawing
