// SPDX-License-Identifier: Apache-2.0

// verinox-cli extract and apply on a large drawing: a 2,000 (or 4,000) x 12 table among
// 300,000 other entities. Argument: table rows.
//
// Each command is timed beside a plain read of the same file into fresh memory (paused,
// under the same conditions, so that noise from other processes hits both alike); the
// counter "x_read" is the command's time over the read's. BM_ReadDrawing is that plain read
// alone.

#include "bigdrawing.h"
#include "cli/tablecommands.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Times a plain read of `path` with the benchmark's clock paused; returns seconds.
double pausedRead(benchmark::State& state, const fs::path& path) {
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bench::ReadIntoMemory(path));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
    return seconds;
}

void reportReadRatio(benchmark::State& state, double readSeconds, double commandSeconds) {
    if (readSeconds > 0) {
        state.counters["x_read"] = commandSeconds / readSeconds;
    }
}

int run(int (*command)(const std::vector<std::string>&, std::istream&, std::ostream&,
                       std::ostream&),
        const std::vector<std::string>& args, std::string* output = nullptr) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int status = command(args, in, out, err);
    if (output) {
        *output = out.str();
    }
    return status;
}

void BM_ExtractJson(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const fs::path& drawing = bench::BenchDrawingFile(rows);
    std::string out;
    double readSeconds = 0;
    double commandSeconds = 0;
    for (auto _ : state) {
        readSeconds += pausedRead(state, drawing);
        const auto start = std::chrono::steady_clock::now();
        if (run(cli::runExtract, {drawing.string(), "--json"}, &out) != 0) {
            state.SkipWithError("extract failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
        commandSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportReadRatio(state, readSeconds, commandSeconds);
    state.counters["MB"] = static_cast<double>(fs::file_size(drawing)) / 1e6;
    state.SetComplexityN(rows);
}

// Every cell edited, a tenth emptied and the empty tenth newly typed.
void BM_Apply(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const fs::path& drawing = bench::BenchDrawingFile(rows);
    const fs::path edits = bench::ScratchDir() / ("edits-" + std::to_string(rows) + ".tsv");
    {
        std::ofstream tsv(edits, std::ios::binary);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 12; ++c) {
                if (bench::CellLeftEmpty(r, c)) {
                    tsv << "new " << r << '/' << c;
                } else if ((r * 7 + c * 3) % 10 != 5) {
                    tsv << "edited " << r << '/' << c;
                }
                tsv << (c < 11 ? '\t' : '\n');
            }
        }
    }
    const fs::path out = bench::ScratchDir() / ("applied-" + std::to_string(rows) + ".dxf");
    double readSeconds = 0;
    double commandSeconds = 0;
    for (auto _ : state) {
        readSeconds += pausedRead(state, drawing);
        const auto start = std::chrono::steady_clock::now();
        const int status =
            run(cli::runApply, {drawing.string(), edits.string(), "-o", out.string()});
        if (status != 0) {
            state.SkipWithError("apply failed");
            break;
        }
        commandSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportReadRatio(state, readSeconds, commandSeconds);
    state.SetComplexityN(rows);
}

void BM_ReadDrawing(benchmark::State& state) {
    const fs::path& drawing = bench::BenchDrawingFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::ReadIntoMemory(drawing));
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(drawing)) / 1e6;
}

BENCHMARK(BM_ReadDrawing)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractJson)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Apply)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
