// SPDX-License-Identifier: Apache-2.0

// Opening and picking a large drawing: a 2,000 x 12 table among 300,000 other entities,
// written the way AutoCAD 2018 writes DXF (CR LF, padded group codes, subclass markers).
// The drawing is generated into a temporary file once per run.
//
// BM_ReadFileIntoMemory is a plain read of the same bytes into fresh memory with no parsing;
// BM_ReadFileIntoHugePages the read Document::open makes, into memory on huge pages where
// the kernel offers them, which on some machines is far quicker. BM_OpenIndexAndPick
// reports, besides MB/s, "vs_read": the fraction of the plain read's speed that open +
// index + pick reaches (1 would be as fast as reading).

#include "bigdrawing.h"
#include "drawing/document.h"
#include "drawing/pick.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Formats into a 64-byte buffer, so snprintf cuts a longer result to 63 characters; the labels
// made here, such as "R1999C11" or "note 149999", are far shorter.
template <class... Args>
std::string format(const char* pattern, Args... args) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// Builds DXF text in memory: each group is its code on one line and its value on the next, both
// ended by CR LF, and handles are handed out in rising order from 0x100.
class Writer {
public:
    // Codes come in already padded to three characters ("  0", " 10"), so they are written exactly
    // as given.
    void pair(const char* code, const std::string& value) {
        m_out += code;
        m_out += "\r\n";
        m_out += value;
        m_out += "\r\n";
    }
    // Always six decimals, so 2.5 becomes "2.500000" and -16000 becomes "-16000.000000".
    void real(const char* code, double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", value);
        pair(code, text);
    }
    // Uppercase hex of the counter, then the counter steps on: the first call gives "100", the
    // next "101".
    std::string handle() {
        char text[20];
        std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(m_next++));
        return text;
    }
    // The order is kept for every entity: type, handle, owner 330, the AcDbEntity marker, layer,
    // then the entity's own subclass marker, which its geometry groups follow.
    void entityHead(const char* type, const char* layer, const char* subclass) {
        pair("  0", type);
        pair("  5", handle());
        pair("330", "1F");
        pair("100", "AcDbEntity");
        pair("  8", layer);
        pair("100", subclass);
    }
    void line(double x1, double y1, double x2, double y2, const char* layer) {
        entityHead("LINE", layer, "AcDbLine");
        real(" 10", x1);
        real(" 20", y1);
        real(" 30", 0.0);
        real(" 11", x2);
        real(" 21", y2);
        real(" 31", 0.0);
    }
    // A centered text adds group 72 and an alignment point equal to the insertion point, and group
    // 73 after the second AcDbText marker.
    void text(double x, double y, const std::string& value, bool centered) {
        entityHead("TEXT", "TEXT", "AcDbText");
        real(" 10", x);
        real(" 20", y);
        real(" 30", 0.0);
        real(" 40", 2.5);
        pair("  1", value);
        if (centered) {
            pair(" 72", "     1");
            real(" 11", x);
            real(" 21", y);
            real(" 31", 0.0);
        }
        pair("100", "AcDbText");
        if (centered) {
            pair(" 73", "     2");
        }
    }
    void circle(double x, double y, double r) {
        entityHead("CIRCLE", "OTHER", "AcDbCircle");
        real(" 10", x);
        real(" 20", y);
        real(" 30", 0.0);
        real(" 40", r);
    }
    // Lines, circles and texts scattered beside the table.
    void clutter(int count, double offset) {
        // Entities sit 3 units apart in rows of 997 starting at `offset`, and i % 3 cycles line,
        // circle, text. For example, i = 1000 gives x = offset + 9, y = 3 and a circle. A count of
        // 150,000 gives 50,000 of each.
        for (int i = 0; i < count; ++i) {
            const double x = offset + (i % 997) * 3.0;
            const double y = (i / 997) * 3.0;
            switch (i % 3) {
            case 0:
                line(x, y, x + 2.0, y + 1.0, "OTHER");
                break;
            case 1:
                circle(x, y, 1.25);
                break;
            default:
                text(x, y, format("note %d", i), false);
                break;
            }
        }
    }
    // Only entities have been written so far. They are set aside so the HEADER section can go
    // first. $HANDSEED is taken after every entity handle, so it is one above the highest. The
    // writer is left empty.
    std::string finish() {
        const std::string body = std::move(m_out);
        m_out.clear();
        // clear() gives the moved-from string a known empty state before the header is appended.
        pair("  0", "SECTION");
        pair("  2", "HEADER");
        pair("  9", "$ACADVER");
        pair("  1", "AC1032");
        pair("  9", "$DWGCODEPAGE");
        pair("  3", "ANSI_1252");
        pair("  9", "$HANDSEED");
        pair("  5", handle());
        pair("  0", "ENDSEC");
        pair("  0", "SECTION");
        pair("  2", "ENTITIES");
        m_out += body;
        pair("  0", "ENDSEC");
        pair("  0", "EOF");
        return std::move(m_out);
    }

private:
    std::string m_out;
    unsigned long long m_next = 0x100;
};

// The table is 2,000 rows by 12 columns. The clutter is 300,000 entities, split evenly on both
// sides of it.
constexpr int kRows = 2000;
constexpr int kColumns = 12;
constexpr int kOtherEntities = 300000;

// Half the clutter goes at x from -5000 to about -2009, then the table, then half at x from 5000
// on. The table spans x 0..360 and y 0..-16000. It has 2,001 horizontal and 13 vertical lines and
// one text at each of its 24,000 cell centres. Texts in odd columns are centered.
std::string generateDrawing() {
    Writer writer;
    writer.clutter(kOtherEntities / 2, -5000.0);
    const double width = 30.0;
    const double height = 8.0;
    for (int row = 0; row <= kRows; ++row) {
        writer.line(0.0, -row * height, kColumns * width, -row * height, "TABLE");
    }
    for (int column = 0; column <= kColumns; ++column) {
        writer.line(column * width, 0.0, column * width, -kRows * height, "TABLE");
    }
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            writer.text(column * width + width / 2, -row * height - height / 2,
                        format("R%dC%d", row, column), column % 2 == 1);
        }
    }
    writer.clutter(kOtherEntities / 2, 5000.0);
    return writer.finish();
}

class GeneratedDrawing {
public:
    GeneratedDrawing() {
        // The process id in the name keeps runs that happen at the same time from writing the same
        // file.
        m_path = std::filesystem::temp_directory_path() /
                 ("verinox-bench-" + std::to_string(::getpid()) + ".dxf");
        const std::string bytes = generateDrawing();
        m_size = bytes.size();
        // The temporary stream is flushed and closed at the end of this statement, before the
        // constructor returns.
        std::ofstream(m_path, std::ios::binary) << bytes;
    }
    ~GeneratedDrawing() { std::filesystem::remove(m_path); }
    const std::filesystem::path& path() const { return m_path; }
    std::size_t size() const { return m_size; }

private:
    std::filesystem::path m_path;
    std::size_t m_size = 0;
};

// The drawing is made on the first call only, and its file is removed when static objects are
// destroyed at exit.
const GeneratedDrawing& drawing() {
    static const GeneratedDrawing generated;
    return generated;
}

// The read Document::open does: into memory the kernel may back with huge pages.
std::size_t readIntoHugePages(const std::filesystem::path& path) {
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    // This makes room for one byte past the file, rounded up to whole 2 MiB pages because
    // aligned_alloc needs a multiple of the alignment. For example, 50,000,000 bytes round to 24
    // pages, which is 50,331,648 bytes.
    const std::size_t rounded = (size + 1 + kHugePage - 1) / kHugePage * kHugePage;
    const std::unique_ptr<char, decltype(&std::free)> buffer(
        static_cast<char*>(std::aligned_alloc(kHugePage, rounded)), &std::free);
    ::madvise(buffer.get(), rounded, MADV_HUGEPAGE);
    // madvise above is only a hint; its result is not checked, and the read goes ahead either way.
    return bench::ReadInto(path, buffer.get(), size);
}

void BM_ReadFileIntoMemory(benchmark::State& state) {
    drawing(); // generated before the clock starts
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::ReadIntoMemory(drawing().path()));
    }
    // Bytes per iteration times iterations lets the library report MB/s.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * drawing().size()));
    // File size in decimal megabytes.
    state.counters["MB"] = static_cast<double>(drawing().size()) / 1e6;
}

void BM_ReadFileIntoHugePages(benchmark::State& state) {
    drawing(); // generated before the clock starts
    for (auto _ : state) {
        benchmark::DoNotOptimize(readIntoHugePages(drawing().path()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * drawing().size()));
}

void BM_OpenAndIndex(benchmark::State& state) {
    for (auto _ : state) {
        // The document is destroyed at the end of each iteration, so its teardown is timed too.
        // entityCount goes to DoNotOptimize so the open cannot be dropped.
        const drawing::Document document = drawing::Document::open(drawing().path());
        benchmark::DoNotOptimize(document.entityCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * drawing().size()));
}

void BM_OpenIndexAndPick(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const drawing::TypeFilter filter("TEXT,LINE,LWPOLYLINE");
    std::size_t picked = 0;
    double readSeconds = 0.0;
    double openSeconds = 0.0;
    for (auto _ : state) {
        // The plain read is timed beside each open, under the same conditions (page
        // cache, fresh buffer), so that noise from other processes hits both alike.
        state.PauseTiming();
        // Both durations are summed by this clock rather than the library's, because the library's
        // timer is paused here.
        const auto readStart = Clock::now();
        benchmark::DoNotOptimize(bench::ReadIntoMemory(drawing().path()));
        readSeconds += std::chrono::duration<double>(Clock::now() - readStart).count();
        state.ResumeTiming();

        const auto start = Clock::now();
        const drawing::Document document = drawing::Document::open(drawing().path());
        // Only the last iteration's count is reported.
        picked = drawing::pick(document, filter, drawing::PickMode::All).size();
        openSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * drawing().size()));
    state.counters["picked"] = static_cast<double>(picked);
    // This is the ratio of summed read time to summed open-plus-pick time. For example, reads of
    // 40 ms and opens of 200 ms give 0.2.
    state.counters["vs_read"] = readSeconds / openSeconds;
}

void BM_PickWindowAroundTable(benchmark::State& state) {
    // Opened once, untimed, so each iteration times only the pick.
    const drawing::Document document = drawing::Document::open(drawing().path());
    const drawing::TypeFilter filter("TEXT,*LINE");
    // The window encloses the table's extent (x 0..360, y 0..-16000) with a margin of one unit,
    // and lies well away from both bands of clutter.
    const drawing::PickRect rect({-1.0, 1.0, 0.0}, {361.0, -16001.0, 0.0});
    std::size_t picked = 0;
    for (auto _ : state) {
        picked = drawing::pick(document, filter, drawing::PickMode::Window, rect).size();
    }
    state.counters["picked"] = static_cast<double>(picked);
}

// These run in registration order, so the first one usually pays for generating the drawing.
BENCHMARK(BM_ReadFileIntoMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileIntoHugePages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenIndexAndPick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickWindowAroundTable)->Unit(benchmark::kMillisecond);

} // namespace
