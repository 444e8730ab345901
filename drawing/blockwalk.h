// SPDX-License-Identifier: Apache-2.0

#pragma once

// What a block reference places: the entities of its block (and of the blocks nested in it),
// each with the transform that puts it where the reference shows it, and its attributes.

#include "drawing/display/geometry.h"
#include "drawing/document.h"

#include <functional>
#include <vector>

namespace drawing {

// One entity as a block reference places it.
struct PlacedEntity {
    // The entity in its own coordinates: an entity of a block definition, or an attribute (an
    // ATTRIB record following an INSERT).
    EntityView view;
    // The block definition's entity, or for an attribute the INSERT it follows.
    EntityId entity = 0;
    // For an attribute, its place among the INSERT's ATTRIB records; -1 otherwise.
    int attribute = -1;
    // From the entity's coordinates to those of the space the outermost reference stands in.
    display::Transform toSpace;
    // The references from that space down to the entity, outermost first.
    const std::vector<EntityId>* inserts = nullptr;
};

// The transform an INSERT applies to the entities of its block for the array element in
// column `column` and row `row` (0, 0 for a plain reference): from the block's base point,
// scaled, shifted to the element, rotated, moved to the insertion point, mirrored where the
// reference's extrusion points down.
display::Transform referenceTransform(const EntityView& insert, const Point3& blockBase,
                                      int column = 0, int row = 0);

// The angle in degrees, in [0, 360), of the direction at `degrees` once mapped by transform.
double mappedAngle(const display::Transform& transform, double degrees);

// Calls visit for each entity the INSERT `insert` places, in order: its block's entities in
// their definition's order (a nested reference's in its place, each element of an array in
// turn), then the reference's own visible attributes. Nested references themselves are not
// visited, only what they place; attribute definitions (ATTDEF) are not shown in references
// and are left out. A reference to an unknown block places nothing but its attributes; nesting
// deeper than 16 (a block that refers to itself) is not followed.
void forEachPlaced(const Document& document, EntityId insert,
                   const std::function<void(const PlacedEntity&)>& visit);

} // namespace drawing
