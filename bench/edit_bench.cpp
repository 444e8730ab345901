// SPDX-License-Identifier: Apache-2.0

// The block commands of the grid after select-all on a large table (12 columns): copy, paste,
// Delete, replace and Ctrl+Z through the form's key and menu handlers. Arguments: data rows.
// Each must grow linearly with the cells; the Complexity lines check it.

#include "app/copygrid.h"
#include "app/headlesshost.h"
#include "app/tncadvnxform.h"
#include "app/virtualkeys.h"
#include "edit/blockedit.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

constexpr int kCols = 12;

// A desktop without windows that confirms the replace dialog with fixed strings.
class BenchHost : public app::HeadlessHost {
public:
    bool ShowReplaceDialog(app::TnTextTikanFormState& dialog) override {
        dialog.Edit1 = u"-1";
        dialog.Edit2 = u"#";
        return true;
    }
};

// A form holding `rows` x 12 data cells ("R<r>C<c>-1", ids), snapshot taken, all selected.
struct Table {
    explicit Table(int rows) {
        grid::StringGrid& g = form.StringGrid1;
        g.SetColCount(kCols + 1);
        g.SetRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= kCols; ++c) {
                char text[32];
                const int n = std::snprintf(text, sizeof text, "R%dC%d-1", r, c);
                g.SetCells(c, r, std::u16string(text, text + n));
                g.SetObjects(c, r, 0x1000 + r * kCols + c);
            }
        }
        app::CopyGrid(g, form.StringGrid2);
        app::CopyGrid(g, pristine);
        release(app::vk::kA);
    }

    void release(std::uint16_t key) { form.StringGrid1KeyUp(key, key != app::vk::kDelete); }

    // Puts the table back as loaded, outside the timing.
    void reset(benchmark::State& state) {
        state.PauseTiming();
        app::CopyGrid(pristine, form.StringGrid1);
        form.Memo1.Clear();
        state.ResumeTiming();
    }

    BenchHost host;
    app::TncadVNXForm form{host};
    grid::StringGrid pristine;
};

void finish(benchmark::State& state) {
    state.SetComplexityN(state.range(0));
    state.counters["cells"] = static_cast<double>(state.range(0) * kCols);
}

void BM_SelectAll(benchmark::State& state) {
    Table t(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        t.form.StringGrid1.MoveCurrent(1, 1);
        t.release(app::vk::kA);
    }
    finish(state);
}

void BM_Copy(benchmark::State& state) {
    Table t(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        t.form.Memo1.Clear();
        t.release(app::vk::kC);
        benchmark::DoNotOptimize(t.host.clipboard.data());
    }
    finish(state);
}

void BM_Paste(benchmark::State& state) {
    Table t(static_cast<int>(state.range(0)));
    t.release(app::vk::kC);
    // Every cell gets a text of its own length, so each write really changes the cell.
    for (auto& ch : t.host.clipboard) {
        if (ch == u'-') {
            ch = u'+';
        }
    }
    for (auto _ : state) {
        t.reset(state);
        t.release(app::vk::kV);
    }
    finish(state);
}

void BM_Delete(benchmark::State& state) {
    Table t(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        t.reset(state);
        t.release(app::vk::kDelete);
    }
    finish(state);
}

void BM_Replace(benchmark::State& state) {
    Table t(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        t.reset(state);
        t.form.N21Click();
    }
    finish(state);
}

void BM_CtrlZ(benchmark::State& state) {
    Table t(static_cast<int>(state.range(0)));
    const grid::CellRect all = t.form.StringGrid1.Selection();
    grid::StringGrid emptied;
    app::CopyGrid(t.pristine, emptied);
    edit::ClearCells(emptied, all);
    t.release(app::vk::kDelete); // the snapshot holds the full table, the grid an emptied one
    for (auto _ : state) {
        t.form.saveRect = all;
        t.release(app::vk::kZ);
        state.PauseTiming();
        app::CopyGrid(emptied, t.form.StringGrid1);
        state.ResumeTiming();
    }
    finish(state);
}

#define EDIT_BENCH(name)                                                                           \
    BENCHMARK(name)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)

EDIT_BENCH(BM_SelectAll);
EDIT_BENCH(BM_Copy);
EDIT_BENCH(BM_Paste);
EDIT_BENCH(BM_Delete);
EDIT_BENCH(BM_Replace);
EDIT_BENCH(BM_CtrlZ);

} // namespace
