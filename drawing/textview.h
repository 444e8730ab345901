// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/aligncode.h"
#include "drawing/entityview.h"

#include <string>

namespace drawing {

// A TEXT (single-line text), or an ATTRIB (an attribute of a block reference) or ATTDEF,
// which hold the same groups but keep their vertical alignment in group 74.
class TextView : public EntityView {
public:
    explicit TextView(const EntityView& entity) : EntityView(entity) {}

    // Group 1, decoded (code page or UTF-8, \U+ and \M+ escapes, carets).
    std::u16string value() const;
    // Groups 10/20/30, the first alignment point.
    Point3 insertionPoint() const { return placement().insertion; }
    // Groups 11/21/31; the insertion point when the text has no group 11 (left-aligned
    // texts often omit it).
    Point3 alignmentPoint() const;
    bool hasAlignmentPoint() const { return placement().hasAlignment; }
    // Groups 72 and 73, 0 when absent.
    int horizontalAlignment() const { return placement().horizontal; }
    int verticalAlignment() const { return placement().vertical; }
    // The automation model's alignment code from 72/73: 0 left, 1 center, 2 right,
    // 3 aligned, 4 middle, 5 fit, 6..8 top left/center/right, 9..11 middle, 12..14 bottom.
    // Aligned, middle and fit ignore 73; a combination outside the table reads as 0.
    int alignCode() const;
    // Group 40, the height of capital letters; 0 when absent.
    double height() const { return realOr(40, 0.0); }
    // Group 50, degrees counter-clockwise.
    double rotation() const { return realOr(50, 0.0); }
    // Group 41, 1 when absent.
    double widthFactor() const { return realOr(41, 1.0); }
    // Group 51, the oblique angle in degrees.
    double obliqueAngle() const { return realOr(51, 0.0); }
    // Group 71: 2 mirrored in X (backwards), 4 mirrored in Y (upside down).
    int generationFlags() const { return static_cast<int>(integerOr(71, 0)); }
    // The point the text is placed by: the alignment point for every alignment but left
    // (code 0) when group 11 is present, else the insertion point.
    Point3 positionPoint() const;

    struct Placement {
        Point3 insertion;
        Point3 alignment;
        bool hasInsertion = false;
        bool hasAlignment = false;
        int horizontal = 0;
        int vertical = 0;
        // Groups 40, 41 and 50 as the accessors above read them.
        double height = 0.0;
        double widthFactor = 1.0;
        double rotation = 0.0;
    };
    // Everything about the text's position, decoded in one pass over its pairs, for a
    // reader that needs several of the values above.
    Placement placement() const { return fields().placement; }

    // The placement, and the pairs find(5) and find(1) give (handle and value), from the same
    // one pass: what a reader of many texts asks of each.
    struct Fields {
        Placement placement;
        std::optional<Pair> handle;
        std::optional<Pair> value;
    };
    Fields fields() const;
};

} // namespace drawing
