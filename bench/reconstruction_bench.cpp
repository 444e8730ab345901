// The rebuild of a large table: boundaries from the lines, the grid filled with every text,
// the snapshot taken. Arguments: data rows (12 columns each).

#include "app/tncadvnxform.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

class QuietHost : public app::FormHost {
public:
    void ProcessMessages() override {}
    void ShowMessage(const std::u16string&) override {}
    int TextWidth(const std::u16string& text) override { return static_cast<int>(text.size()) * 7; }
    void MinimizeWindow() override {}
    void RestoreWindow() override {}
    bool TrySetClipboardText(const std::u16string&) override { return true; }
    std::u16string ClipboardText() override { return {}; }
    std::uint32_t TickCount() override { return 0; }
    void Sleep(std::uint32_t) override {}
    bool IsKeyDown(app::ModifierKey) override { return false; }
    app::CellCanvas& GridCanvas() override { return m_canvas; }
    app::Point GridClientToScreen(app::Point client) override { return client; }
    grid::PixelRect ScreenAt(app::Point) override { return {0, 0, 1920, 1080}; }
    app::Size CandidateListSize() override { return {300, 210}; }
    std::optional<int> ShowCandidateList(const std::vector<std::u16string>&, app::Point) override {
        return std::nullopt;
    }
    bool ShowReplaceDialog(app::TnTextTikanFormState&) override { return false; }

private:
    class NoCanvas : public app::CellCanvas {
    public:
        void FillRect(const grid::PixelRect&, app::SystemColour) override {}
        void DrawText(const grid::PixelRect&, const std::u16string&) override {}
    };
    NoCanvas m_canvas;
};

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

void BM_Reconstruct(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    QuietHost host;
    app::TncadVNXForm form(host);
    harvest(form.Model, rows, 12);
    for (auto _ : state) {
        form.Memo1.Clear();
        form.Reconstruct();
        benchmark::DoNotOptimize(form.StringGrid1.Cells(1, 1));
    }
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
