// SPDX-License-Identifier: Apache-2.0

// The update's indexes give the same answers as the plain scans they replace.

#include "table/drawingupdate.h"
#include "table/textidindex.h"

#include <gtest/gtest.h>
#include <random>

namespace table {
namespace {

// Column 2 lies between x 10 and 20, and rows go down from y 0 in steps of 10. Row 2's text sits
// on x 10, a boundary, so row 3's text is the first hit. The offsets 5 = 15 − 10 and −7 = −27 −
// (−20) are the text's position from its cell's corner.
TEST(DrawingUpdateTest, FindReferenceTextTakesTheTopmostTextInsideTheTableFromRowTwo) {
    TableModel model;
    model.TateAry = {0, 10, 20};
    model.YokoAry = {0, -10, -20, -30, -40};
    model.TextAry = {{{12, -5, 0}, 0, u"row 1", 1},
                     {{10, -15, 0}, 0, u"on a boundary", 2},
                     {{15, -27, 0}, 0, u"row 3", 3},
                     {{16, -38, 0}, 0, u"row 4", 4}};
    grid::StringGrid grid;
    grid.SetColCount(3);
    grid.SetObjects(2, 1, 1); // row 1 is never searched
    grid.SetObjects(2, 2, 2);
    grid.SetObjects(2, 3, 3);
    grid.SetObjects(2, 4, 4);
    EXPECT_EQ(FindReferenceText(grid, 2, model), (ReferenceText{3, 5, -7}));
    // Column 1 has no bound cells, so nothing is found.
    EXPECT_EQ(FindReferenceText(grid, 1, model), std::nullopt);
    grid.SetObjects(2, 3, 99); // an id the model does not know
    // With row 3 bound to an unknown id, row 4's text is next: 6 = 16 − 10 and −8 = −38 − (−30).
    EXPECT_EQ(FindReferenceText(grid, 2, model), (ReferenceText{4, 6, -8}));
}

// The fixed seed makes every run draw the same sequence, so a failing round can be repeated.
TEST(DrawingUpdateTest, IndexesMatchThePlainScansThroughRandomChanges) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        TableModel model;
        model.TateAry = {0, 10, 20, 30};
        model.YokoAry = {0, -10, -20, -30, -40, -50};
        grid::StringGrid grid;
        grid.SetColCount(4);
        grid.SetRowCount(6);
        auto coordinate = [&](double step, int count) {
            const int k = static_cast<int>(rng() % (count * 2 + 2));
            // k runs over 0..2·count+1. Even k gives a boundary and odd k a point 0.4 step past
            // it. For count 3 and step 10 this gives 0, 4, 10, 14, 20, 24, 30 and 34, so the last
            // value lies outside the table.
            return k % 2 == 0 ? k / 2 * step : (k / 2 + 0.4) * step; // boundaries and insides
        };
        // Up to 24 texts, with ids 0..7. Id 0 is the one a record has after its text is erased.
        const int texts = static_cast<int>(rng() % 25);
        for (int i = 0; i < texts; ++i) {
            // Few ids, so that several records share one.
            model.TextAry.push_back({{coordinate(10, 3), -coordinate(10, 5), 0},
                                     0,
                                     u"t",
                                     static_cast<std::int64_t>(rng() % 8)});
        }
        TextIdIndex index(model);
        ReferenceFinder finder(grid, model, index);
        for (int step = 0; step < 60; ++step) {
            const int col = static_cast<int>(rng() % 4);
            const int row = 1 + static_cast<int>(rng() % 5);
            switch (rng() % 4) {
            case 0: { // bind a cell
                // Ids 1..9 include ones no record may carry, so bound cells can miss.
                grid.SetObjects(col, row, 1 + static_cast<std::int64_t>(rng() % 9));
                finder.Bound(col, row);
                break;
            }
            case 1: // unbind a cell
                grid.SetObjects(col, row, 0);
                finder.Unbound(col, row);
                break;
            case 2: { // a record loses its id (its text was erased)
                if (!model.TextAry.empty()) {
                    const auto i = static_cast<std::int32_t>(rng() % model.TextAry.size());
                    // The index is told the old id before the record is overwritten. After that,
                    // the old id is no longer readable.
                    index.Changed(i, model.TextAry[i].objID, 0);
                    model.TextAry[i].objID = 0;
                }
                break;
            }
            default: { // a record is appended, sometimes removed again
                const std::int64_t id = 1 + static_cast<std::int64_t>(rng() % 9);
                model.TextAry.push_back({{coordinate(10, 3), -coordinate(10, 5), 0}, 0, u"n", id});
                const auto last = static_cast<std::int32_t>(model.TextAry.size() - 1);
                index.Appended(last, id);
                if (rng() % 3 == 0) {
                    // The index is updated while the last record still exists, then the record is
                    // removed.
                    index.RemovedLast(last, id);
                    model.TextAry.pop_back();
                }
            }
            }
            // The loop covers every id the test can produce, 0 included.
            for (std::int64_t id = 0; id < 10; ++id) {
                ASSERT_EQ(index.Find(id), model.FindTextByObjId(id)) << "round " << round;
            }
            // Every column is checked after every step, so any drift between the finder and the
            // full scan shows at the step that caused it.
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(finder.Find(c), FindReferenceText(grid, c, model)) << "round " << round;
            }
        }
    }
}

} // namespace
} // namespace table
