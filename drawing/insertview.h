// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/entityview.h"

#include <string_view>

namespace drawing {

// An INSERT: a block placed at a point, scaled, rotated, and possibly repeated in a grid of
// columns and rows. The CAD's table object (ACAD_TABLE) places its picture block the same way,
// at its insertion point alone: its other groups mean other things, so it reads with no scale,
// turn or array.
class InsertView : public EntityView {
public:
    explicit InsertView(const EntityView& entity)
        : EntityView(entity), m_table(entity.typeName() == "ACAD_TABLE") {}

    // Group 2 as written (in the drawing's encoding, as BlockTable keys it).
    std::string_view blockName() const;
    Point3 insertionPoint() const { return point(10).value_or(Point3{}); }
    // Groups 41/42/43, 1 when absent.
    Point3 scale() const {
        return m_table ? Point3{1, 1, 1}
                       : Point3{realOr(41, 1.0), realOr(42, 1.0), realOr(43, 1.0)};
    }
    // Group 50, degrees counter-clockwise.
    double rotation() const { return m_table ? 0.0 : realOr(50, 0.0); }
    // Groups 70/71 (at least 1) and the spacings 44/45 between them.
    int columnCount() const;
    int rowCount() const;
    double columnSpacing() const { return m_table ? 0.0 : realOr(44, 0.0); }
    double rowSpacing() const { return m_table ? 0.0 : realOr(45, 0.0); }

private:
    bool m_table = false;
};

} // namespace drawing
