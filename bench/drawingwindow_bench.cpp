// SPDX-License-Identifier: Apache-2.0

// The drawing window's view on a drawing of some 200,000 entities (a 2,000 x 12 table among
// 176,000 other entities), on the offscreen platform:
//  - building the display list and its index (once per drawing and regenerate), through the
//    view (on other threads, texts measured in its font) and headless (a fixed width per
//    character, the cost of the display rules alone) on every core and on one;
//  - rendering at zoom to extents, where every entity is visible;
//  - rendering zoomed in on the table, which must cost a small fraction of that: the index
//    hands the render only what is visible;
//  - one paint of a pan step, which moves the picture rendered before the drag;
//  - opening the benchmark drawing of the command line's benchmarks (a 2,000 x 12 table among
//    300,000 other entities, some 50 MB) as the drawing window does, up to its first paint,
//    beside a plain read of the same file.
#include "bigdrawing.h"
#include "drawing/display/displaylist.h"
#include "drawing/document.h"
#include "gui/drawingview.h"
#include "gui/fonts.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <optional>

namespace {

constexpr double kCellWidth = 25.0;
constexpr double kCellHeight = 8.0;

// The application and the big view live until the program ends and are never destroyed:
// tearing down widgets during static destruction crashes in Qt.
void ensureApplication() {
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "drawingwindow_bench";
        static char* argv[] = {name, nullptr};
        auto* app = new QApplication(argc, argv);
        gui::InstallFontSubstitutions();
        return app;
    }();
    (void)application;
}

const drawing::Document& bigDocument() {
    static const drawing::Document document = [] {
        bench::BigDrawing layout;
        layout.rows = 2000;
        layout.cols = 12;
        layout.others = 176000;
        return drawing::Document::fromBytes(bench::MakeBigDrawing(layout, bench::ExampleDrawing()),
                                            "big.dxf");
    }();
    return document;
}

gui::DrawingView& bigView() {
    static gui::DrawingView* view = [] {
        ensureApplication();
        auto* v = new gui::DrawingView();
        v->resize(1600, 1000);
        v->setDocument(&bigDocument());
        return v;
    }();
    return *view;
}

void renderOnce(benchmark::State& state, gui::DrawingView& view) {
    QImage image(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        view.render(painter);
    }
    state.counters["visited"] = static_cast<double>(view.lastVisited());
    state.counters["entities"] = static_cast<double>(view.itemCount());
}

void BM_BuildDisplayList(benchmark::State& state) {
    ensureApplication();
    gui::DrawingView view;
    view.resize(1600, 1000);
    const drawing::Document& document = bigDocument(); // made once, not timed
    for (auto _ : state) {
        view.setDocument(&document);
        view.waitForBuild();
    }
    state.counters["entities"] = static_cast<double>(view.itemCount());
}
BENCHMARK(BM_BuildDisplayList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The display rules alone, on `threads` threads (0: every core): a font of a fixed width per
// character.
void buildHeadless(benchmark::State& state, unsigned threads) {
    drawing::display::TextMetrics metrics;
    metrics.capHeight = 70.0;
    metrics.descent = 20.0;
    metrics.makeAdvance = [] {
        return [](std::u16string_view text) { return 60.0 * static_cast<double>(text.size()); };
    };
    drawing::display::BuildControl control;
    control.threads = threads;
    std::size_t items = 0;
    const drawing::Document& document = bigDocument(); // made once, not timed
    for (auto _ : state) {
        const auto list = drawing::display::DisplayList::build(document, metrics, control);
        items = list->items().size();
    }
    state.counters["entities"] = static_cast<double>(items);
}

void BM_BuildHeadlessDisplayList(benchmark::State& state) {
    buildHeadless(state, 0);
}
BENCHMARK(BM_BuildHeadlessDisplayList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_BuildHeadlessDisplayListOneThread(benchmark::State& state) {
    buildHeadless(state, 1);
}
BENCHMARK(BM_BuildHeadlessDisplayListOneThread)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The command line's benchmark drawing.
const std::filesystem::path& benchmarkFile() {
    return bench::BenchDrawingFile(2000);
}

void BM_PlainRead(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::ReadIntoMemory(benchmarkFile()));
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(benchmarkFile())) / 1e6;
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// Open, build the display list off the GUI thread while the event loop runs, first paint.
void BM_OpenToFirstPaint(benchmark::State& state) {
    ensureApplication();
    (void)benchmarkFile();
    gui::DrawingView view;
    view.resize(1600, 1000);
    std::optional<drawing::Document> document;
    for (auto _ : state) {
        document.emplace(drawing::Document::open(benchmarkFile()));
        view.setDocument(&*document);
        if (view.isBuilding()) {
            QEventLoop loop;
            QObject::connect(&view, &gui::DrawingView::built, &loop, &QEventLoop::quit);
            loop.exec();
        }
        benchmark::DoNotOptimize(view.grab());
        // The document goes untimed, after the view lets go of it.
        state.PauseTiming();
        view.setDocument(nullptr);
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RenderZoomExtents(benchmark::State& state) {
    gui::DrawingView& view = bigView();
    view.zoomExtents();
    renderOnce(state, view);
}
BENCHMARK(BM_RenderZoomExtents)->Unit(benchmark::kMillisecond);

void BM_RenderZoomedOnTable(benchmark::State& state) {
    gui::DrawingView& view = bigView();
    // Forty rows of the table's top, full width.
    view.setView(QPointF(6 * kCellWidth, -20 * kCellHeight), 1000.0 / (40 * kCellHeight));
    renderOnce(state, view);
}
BENCHMARK(BM_RenderZoomedOnTable)->Unit(benchmark::kMillisecond);

void BM_PanStepAtExtents(benchmark::State& state) {
    gui::DrawingView& view = bigView();
    view.zoomExtents();
    (void)view.grab(); // the picture a drag starts from
    QPointF at(800, 500);
    QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::MiddleButton,
                      Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    for (auto _ : state) {
        at += QPointF(3, 2);
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton,
                         Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        benchmark::DoNotOptimize(view.grab());
    }
    QMouseEvent release(QEvent::MouseButtonRelease, at, view.mapToGlobal(at), Qt::MiddleButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &release);
}
BENCHMARK(BM_PanStepAtExtents)->Unit(benchmark::kMillisecond);

} // namespace
