// SPDX-License-Identifier: Apache-2.0

#include "bigdrawing.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace bench {

namespace {

// Each table cell is 25 wide and 8 high, so column c's left edge is at x = 25c and row r's top is
// at y = -8r, with rows running downward.
constexpr double kCellWidth = 25.0;
constexpr double kCellHeight = 8.0;

// Appends DXF entities to a shared string as code and value line pairs. Each entity gets its own
// hex handle, counting up from firstHandle, and names the owner handle taken from the frame.
class Writer {
public:
    Writer(std::string& out, std::string owner, long long firstHandle)
        : m_out(out), m_owner(std::move(owner)), m_handle(firstHandle) {}

    void line(double x1, double y1, double x2, double y2, const char* layer) {
        begin("LINE", layer, "AcDbLine");
        point(10, x1, y1);
        point(11, x2, y2);
    }
    void circle(double x, double y, double r) {
        begin("CIRCLE", "0", "AcDbCircle");
        point(10, x, y);
        real(40, r);
    }
    void text(double x, double y, const std::string& value) {
        begin("TEXT", "TEXT", "AcDbText");
        point(10, x, y);
        real(40, 3.5);
        m_out += "  1\n" + value + "\n100\nAcDbText\n";
    }
    long long nextHandle() const { return m_handle; }

private:
    void begin(const char* type, const char* layer, const char* subclass) {
        char handle[32];
        // The handle is printed in uppercase hex before it is incremented, so the first entity
        // written from 0x1000 gets "1000" and the next gets "1001".
        std::snprintf(handle, sizeof handle, "%llX", m_handle++);
        m_out += "  0\n";
        m_out += type;
        m_out += "\n  5\n";
        m_out += handle;
        m_out += "\n330\n" + m_owner + "\n100\nAcDbEntity\n  8\n";
        m_out += layer;
        m_out += "\n  6\nByLayer\n 62\n   256\n100\n";
        m_out += subclass;
        m_out += '\n';
    }
    void real(int code, double v) {
        char buffer[64];
        // The group code is right-aligned in three columns and the value has four decimals, so
        // code 10 with 2.5 becomes " 10" and "2.5000".
        std::snprintf(buffer, sizeof buffer, "%3d\n%.4f\n", code, v);
        m_out += buffer;
    }
    // Writes x, y and a zero z under code, code+10 and code+20, so a point at code 10 uses codes
    // 10, 20 and 30.
    void point(int code, double x, double y) {
        real(code, x);
        real(code + 10, y);
        real(code + 20, 0.0);
    }

    std::string& m_out;
    std::string m_owner;
    long long m_handle;
};

// Reads the whole file in binary mode and throws if it cannot be opened.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

std::filesystem::path ExampleDrawing() {
    return std::filesystem::path(VERINOX_SOURCE_DIR) / "examples" / "table.dxf";
}

std::string MakeBigDrawing(const BigDrawing& layout, const std::filesystem::path& example) {
    const std::string frame = readAll(example);
    const std::size_t section = frame.find("\nENTITIES\n");
    // The marker "\nENTITIES\n" is 10 characters long, so the body starts on the line just after
    // it.
    const std::size_t bodyStart = section + 10;
    const std::size_t bodyEnd = frame.find("  0\nENDSEC\n", bodyStart);
    // The owner is the value of the first group 330 in the body, and it must come before the
    // ENDSEC.
    const std::size_t ownerAt = frame.find("\n330\n", bodyStart);
    if (section == std::string::npos || bodyEnd == std::string::npos || ownerAt > bodyEnd) {
        throw std::runtime_error("unexpected example drawing");
    }
    const std::size_t ownerEnd = frame.find('\n', ownerAt + 5);
    // Skips the 5 characters of "\n330\n" to take just the value line.
    const std::string owner = frame.substr(ownerAt + 5, ownerEnd - ownerAt - 5);

    std::string out;
    // Reserves space from rough byte counts per entity so that appending rarely reallocates.
    out.reserve(static_cast<std::size_t>(layout.others) * 190 +
                static_cast<std::size_t>(layout.rows) * layout.cols * 200);
    // Keeps the frame only up to the body; the example's own entities are dropped.
    out.append(frame, 0, bodyStart);
    Writer w(out, owner, 0x1000);

    // The table, top-left at (0, 0).
    const double width = layout.cols * kCellWidth;
    const double height = layout.rows * kCellHeight;
    // cols+1 vertical and rows+1 horizontal lines rule the grid; with 12 columns the vertical
    // lines run from x=0 to x=300.
    for (int c = 0; c <= layout.cols; ++c) {
        w.line(c * kCellWidth, 0, c * kCellWidth, -height, "TABLE");
    }
    for (int r = 0; r <= layout.rows; ++r) {
        w.line(0, -r * kCellHeight, width, -r * kCellHeight, "TABLE");
    }
    for (int r = 0; r < layout.rows; ++r) {
        for (int c = 0; c < layout.cols; ++c) {
            if (!CellLeftEmpty(r, c)) {
                char value[32];
                std::snprintf(value, sizeof value, "R%dC%d", r, c);
                // Places the text 2 in from the cell's left edge and 6 below its top, so cell (1,
                // 2) gets "R1C2" at (52, -14).
                w.text(c * kCellWidth + 2, -r * kCellHeight - 6, value);
            }
        }
    }
    // Everything else, to the right of the table.
    std::mt19937 rng(42);
    // x starts 100 past the table's right edge, so the other entities never overlap it.
    std::uniform_real_distribution<double> x(width + 100, width + 20000);
    std::uniform_real_distribution<double> y(-height - 5000, 5000);
    for (int i = 0; i < layout.others; ++i) {
        // Cycles through line, circle and text by index.
        switch (i % 3) {
        case 0: {
            // Slanted, so that no stray line counts as a ruling line of the table.
            const double x1 = x(rng);
            const double y1 = y(rng);
            w.line(x1, y1, x1 + 10 + i % 90, y1 + 10 + i % 70, "0");
            break;
        }
        case 1:
            w.circle(x(rng), y(rng), 5 + i % 50);
            break;
        default:
            char value[32];
            std::snprintf(value, sizeof value, "note %d", i);
            w.text(x(rng), y(rng), value);
        }
    }
    // Resumes the frame at its ENDSEC.
    out.append(frame, bodyEnd, std::string::npos);

    // The next free handle follows the last one given.
    const std::size_t seedAt = out.find("$HANDSEED\n  5\n");
    // "$HANDSEED\n  5\n" is 14 characters, so valueAt is where the seed value begins.
    const std::size_t valueAt = seedAt + 14;
    const std::size_t valueEnd = out.find('\n', valueAt);
    char seed[32];
    std::snprintf(seed, sizeof seed, "%llX", w.nextHandle());
    out.replace(valueAt, valueEnd - valueAt, seed);
    return out;
}

const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / "verinox-bench-cli";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Caches one path per row count, so each file is written at most once per process. References stay
// valid because std::map nodes do not move.
const std::filesystem::path& BenchDrawingFile(int rows) {
    static std::map<int, std::filesystem::path> made;
    auto it = made.find(rows);
    if (it == made.end()) {
        const std::filesystem::path path =
            ScratchDir() / ("table-" + std::to_string(rows) + ".dxf");
        // The layout uses the default cols and others of BigDrawing.
        std::ofstream(path, std::ios::binary) << MakeBigDrawing({.rows = rows}, ExampleDrawing());
        it = made.emplace(rows, path).first;
    }
    return it->second;
}

std::size_t ReadInto(const std::filesystem::path& path, char* buffer, std::size_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t got = 0;
    // read may return fewer bytes than asked, so it loops until size bytes are read, the file ends
    // or an error occurs (n <= 0). If open fails, it returns 0.
    while (fd >= 0 && got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return got;
}

std::size_t ReadIntoMemory(const std::filesystem::path& path) {
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
    // The buffer is left uninitialised, so no time is spent zeroing it.
    const auto buffer = std::make_unique_for_overwrite<char[]>(size + 1);
    return ReadInto(path, buffer.get(), size);
}

} // namespace bench
