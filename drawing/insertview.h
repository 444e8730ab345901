// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/entityview.h"

#include <string_view>

namespace drawing {

// An INSERT: a block placed at a point, scaled, rotated, and possibly repeated in a grid of
// columns and rows.
class InsertView : public EntityView {
public:
    explicit InsertView(const EntityView& entity) : EntityView(entity) {}

    // Group 2 as written (in the drawing's encoding, as BlockTable keys it).
    std::string_view blockName() const;
    Point3 insertionPoint() const { return point(10).value_or(Point3{}); }
    // Groups 41/42/43, 1 when absent.
    Point3 scale() const { return {realOr(41, 1.0), realOr(42, 1.0), realOr(43, 1.0)}; }
    // Group 50, degrees counter-clockwise.
    double rotation() const { return realOr(50, 0.0); }
    // Groups 70/71 (at least 1) and the spacings 44/45 between them.
    int columnCount() const;
    int rowCount() const;
    double columnSpacing() const { return realOr(44, 0.0); }
    double rowSpacing() const { return realOr(45, 0.0); }
};

} // namespace drawing
