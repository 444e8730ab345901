// verinox-cli extract and apply on a large drawing: a 2,000 (or 4,000) x 12 table among
// 300,000 other entities. Argument: table rows.

#include "bigdrawing.h"
#include "cli/tablecommands.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "verinox-bench-cli";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// The drawing with `rows` table rows, written once per run.
const fs::path& drawingWithRows(int rows) {
    static std::map<int, fs::path> made;
    auto it = made.find(rows);
    if (it == made.end()) {
        const fs::path path = scratch() / ("table-" + std::to_string(rows) + ".dxf");
        std::ofstream(path, std::ios::binary)
            << bench::MakeBigDrawing({rows, 12, 300000}, bench::ExampleDrawing());
        it = made.emplace(rows, path).first;
    }
    return it->second;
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
    const fs::path& drawing = drawingWithRows(rows);
    std::string out;
    for (auto _ : state) {
        if (run(cli::runExtract, {drawing.string(), "--json"}, &out) != 0) {
            state.SkipWithError("extract failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(drawing)) / 1e6;
    state.SetComplexityN(rows);
}

// Every cell edited, a tenth emptied and the empty tenth newly typed.
void BM_Apply(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const fs::path& drawing = drawingWithRows(rows);
    const fs::path edits = scratch() / ("edits-" + std::to_string(rows) + ".tsv");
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
    const fs::path out = scratch() / ("applied-" + std::to_string(rows) + ".dxf");
    for (auto _ : state) {
        const int status =
            run(cli::runApply, {drawing.string(), edits.string(), "-o", out.string()});
        if (status != 0) {
            state.SkipWithError("apply failed");
            break;
        }
    }
    state.SetComplexityN(rows);
}

BENCHMARK(BM_ExtractJson)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Apply)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
