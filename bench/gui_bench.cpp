// SPDX-License-Identifier: Apache-2.0

// The desktop tool's grid view and event pump, on the offscreen platform:
//  - filling the view with a table of N rows × 12 columns and painting one screenful;
//  - repainting one screenful of a filled table (must not grow with N: only visible cells);
//  - scrolling to the end by the scroll bar's thumb and painting there;
//  - the block commands after select-all, as key presses on the main window's grid (the log,
//    the clipboard and the repaint included);
//  - the width conversions over 24,000 cells with the main window's own event pump, which must
//    return at once when nothing is pending, and one call of that pump alone.
#include "app/copygrid.h"
#include "gui/fonts.h"
#include "gui/gridview.h"
#include "gui/mainwindow.h"
#include "zenHanUtil/zenhanutil.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <array>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCols = 12;

// One application for the whole program, on the offscreen platform unless told otherwise.
void ensureApplication() {
    static std::unique_ptr<QApplication> application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "gui_bench";
        static char* argv[] = {name, nullptr};
        auto app = std::make_unique<QApplication>(argc, argv);
        gui::InstallFontSubstitutions();
        return app;
    }();
}

std::u16string cellText(int col, int row) {
    static const std::array<std::u16string_view, 6> words{u"ボルト M8×20", u"SS400", u"平座金",
                                                          u"ブラケット",   u"A-101", u"数量"};
    std::u16string text(words[static_cast<std::size_t>(col + row) % words.size()]);
    for (const char c : std::to_string(row)) {
        text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

// The table as an acquisition leaves it: one fixed row and column, rows × 12 data cells.
void fill(grid::StringGrid& grid, int rows) {
    grid.BeginUpdate();
    grid.SetColCount(kCols + 1);
    grid.SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            grid.SetCells(c, r, cellText(c, r));
        }
    }
    grid.EndUpdate();
}

struct Application {
    Application() { ensureApplication(); }
};

// The main grid at its designed size, shown.
struct View : Application {
    grid::StringGrid grid{40, 20};
    gui::GridView view{grid};
    QImage image;

    View() {
        view.setFont(gui::GothicFont(13));
        view.resize(619, 215);
        view.show();
        image = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    void paint() {
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
};

void FillAndPaintOneScreenful(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    View v;
    for (auto _ : state) {
        state.PauseTiming();
        v.grid.SetRowCount(2);
        v.grid.SetColCount(2);
        state.ResumeTiming();
        fill(v.grid, rows);
        v.paint();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(FillAndPaintOneScreenful)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void PaintOneScreenful(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    View v;
    fill(v.grid, rows);
    for (auto _ : state) {
        v.paint();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(PaintOneScreenful)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Dragging the thumb to the bottom, then painting the last screenful.
void ScrollToTheEndAndPaint(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    View v;
    fill(v.grid, rows);
    QScrollBar* bar = v.view.verticalScrollBar();
    for (auto _ : state) {
        state.PauseTiming();
        bar->setValue(bar->minimum());
        state.ResumeTiming();
        bar->setValue(bar->maximum());
        v.paint();
    }
    if (v.grid.TopRow() != v.view.MaxTopRow()) {
        state.SkipWithError("the view did not scroll to the end");
    }
    state.counters["rows"] = rows;
}
BENCHMARK(ScrollToTheEndAndPaint)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The main window with a table of `rows` × 12 as an acquisition leaves it, all data cells
// selected.
struct Window : Application {
    gui::MainWindow window{QStringLiteral("/nonexistent/verinox-bench.ini")};

    explicit Window(int rows) {
        window.show();
        fill(window.Form().StringGrid1, rows);
        app::CopyGrid(window.Form().StringGrid1, window.Form().StringGrid2);
        QApplication::processEvents();
        key(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    }
    // A key pressed and released on the grid as the keyboard sends it.
    void key(int k, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers, text);
        QApplication::sendEvent(&window.StringGrid1(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, modifiers, text);
        QApplication::sendEvent(&window.StringGrid1(), &release);
    }
    // Lets the repaint the command asked for happen.
    void repaint() { window.StringGrid1().viewport()->repaint(); }
};

void CopyAllByCtrlC(benchmark::State& state) {
    Window w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        w.key(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
        w.repaint();
    }
}
BENCHMARK(CopyAllByCtrlC)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void PasteAllByCtrlV(benchmark::State& state) {
    Window w(static_cast<int>(state.range(0)));
    w.key(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    for (auto _ : state) {
        w.key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        w.repaint();
    }
}
BENCHMARK(PasteAllByCtrlV)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void DeleteAllThenCtrlZ(benchmark::State& state) {
    Window w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        w.key(Qt::Key_Delete, Qt::NoModifier);
        w.repaint();
        w.key(Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
        w.repaint();
        state.PauseTiming();
        w.key(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        state.ResumeTiming();
    }
    if (w.window.Form().StringGrid1.Cells(1, 1).empty()) {
        state.SkipWithError("Ctrl+Z did not bring the table back");
    }
}
BENCHMARK(DeleteAllThenCtrlZ)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// One call of the desktop host's event pump with nothing pending (it looks at the event loop
// at most every few milliseconds).
void ProcessMessagesIdle(benchmark::State& state) {
    ensureApplication();
    gui::MainWindow window(QStringLiteral("/nonexistent/verinox-bench.ini"));
    window.show();
    QApplication::processEvents();
    app::FormHost& host = window;
    for (auto _ : state) {
        host.ProcessMessages();
    }
}
BENCHMARK(ProcessMessagesIdle)->Unit(benchmark::kNanosecond);

// The width conversions with the Qt host's pump, asked after each table entry of each cell.
void ConvertCellsWithQtHost(benchmark::State& state, zenHanUtil::Conversion conversion) {
    ensureApplication();
    gui::MainWindow window(QStringLiteral("/nonexistent/verinox-bench.ini"));
    window.show();
    QApplication::processEvents();
    app::FormHost& host = window;
    constexpr std::size_t kCells = 24000;
    std::vector<std::u16string> source;
    source.reserve(kCells);
    for (std::size_t i = 0; i < kCells; ++i) {
        source.push_back(cellText(static_cast<int>(i % kCols), static_cast<int>(i)));
    }
    std::size_t pumps = 0;
    const zenHanUtil::EventPump pump = [&host, &pumps] {
        ++pumps;
        host.ProcessMessages();
    };
    std::vector<std::u16string> cells;
    for (auto _ : state) {
        state.PauseTiming();
        cells = source;
        state.ResumeTiming();
        for (std::u16string& cell : cells) {
            zenHanUtil::convert(conversion, cell, pump);
        }
        benchmark::ClobberMemory();
    }
    state.counters["ns/cell"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kCells),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pumps/cell"] =
        static_cast<double>(pumps) / static_cast<double>(state.iterations() * kCells);
}
// All ten, as the null-pump benchmark of the conversions runs them.
const int kRegistered = [] {
    for (const zenHanUtil::Conversion c : zenHanUtil::AllConversions) {
        const std::u8string_view name = zenHanUtil::conversionName(c);
        benchmark::RegisterBenchmark(
            ("ConvertCellsWithQtHost/" + std::string(name.begin(), name.end())).c_str(),
            [c](benchmark::State& state) { ConvertCellsWithQtHost(state, c); })
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

} // namespace
