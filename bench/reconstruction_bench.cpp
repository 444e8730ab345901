// SPDX-License-Identifier: Apache-2.0

// The rebuild of a large table: boundaries from the lines, the grid filled with every text,
// the snapshot taken. Arguments: data rows (12 columns each).

#include "app/headlesshost.h"
#include "app/tncadvnxform.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// Builds a table of `cols + 1` vertical and `rows + 1` horizontal lines with 25 by 8 cells running
// down from the origin, plus one text per cell with ids counting up from 0x100. For example, rows
// = 2 and cols = 12 give 13 + 3 lines and 24 texts, and the text of row 1, column 3 sits at (3·25
// + 2, −1·8 − 6) = (77, −14).
void harvest(table::TableModel& model, int rows, int cols) {
    const double w = 25.0;
    const double h = 8.0;
    for (int c = 0; c <= cols; ++c) {
        model.LineAry.push_back({{c * w, 0, 0}, {c * w, -rows * h, 0}});
    }
    for (int r = 0; r <= rows; ++r) {
        model.LineAry.push_back({{0, -r * h, 0}, {cols * w, -r * h, 0}});
    }
    std::int64_t id = 0x100;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const std::string s = "R" + std::to_string(r) + "C" + std::to_string(c);
            model.TextAry.push_back({{c * w + 2, -r * h - 6, 0}, 0, {s.begin(), s.end()}, id++});
        }
    }
}

// The model is harvested once, outside the timing loop, so every timed pass clears Memo1 and
// reconstructs over the same lines and texts; reading cell (1, 1) keeps the result from being
// discarded.
void BM_Reconstruct(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    app::HeadlessHost host;
    app::TncadVNXForm form(host);
    harvest(form.Model, rows, 12);
    for (auto _ : state) {
        form.Memo1.Clear();
        form.Reconstruct();
        benchmark::DoNotOptimize(form.StringGrid1.Cells(1, 1));
    }
    // One text per cell of 12 columns, e.g. 24,000 texts for 2000 rows; rows is the N that the
    // complexity fit uses.
    state.counters["texts"] = static_cast<double>(form.Model.TextAry.size());
    state.SetComplexityN(rows);
}

BENCHMARK(BM_Reconstruct)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
