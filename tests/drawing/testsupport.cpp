// SPDX-License-Identifier: Apache-2.0

#include "testsupport.h"

#include "drawing/lineview.h"
#include "drawing/polylineview.h"
#include "drawing/textview.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <sys/wait.h>

namespace drawing::testing {

// Fixed metrics give display tests exact boxes: each UTF-16 unit advances 0.5, capitals rise 1 and
// descents drop 0.25, so "ABCD" at height 1 spans x 0 to 2 and y -0.25 to 1.
display::TextMetrics halfUnitFont() {
    display::TextMetrics metrics;
    metrics.capHeight = 1.0;
    metrics.descent = 0.25;
    // makeAdvance returns a factory, so each call hands out a fresh measuring function.
    metrics.makeAdvance = [] {
        return [](std::u16string_view text) { return 0.5 * static_cast<double>(text.size()); };
    };
    return metrics;
}

namespace {

std::filesystem::path sourceDir() {
    const char* dir = std::getenv("VERINOX_SOURCE_DIR");
    // An unset or empty variable records a non-fatal failure and yields an empty path, so every
    // path built from it becomes relative.
    if (dir == nullptr || *dir == '\0') {
        ADD_FAILURE() << "VERINOX_SOURCE_DIR is not set (run the tests through ctest)";
        return {};
    }
    return dir;
}

// Wraps text in single quotes for the POSIX shell; each embedded quote closes the quoting, adds an
// escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// ezdxf_dump.py's format: Python's unicode_escape of a str.
std::string pythonEscape(const std::u16string& text) {
    std::string out;
    char buffer[16];
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x100) {
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        } else if (c < 0x10000) {
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            std::snprintf(buffer, sizeof buffer, "\\U%08x", c);
            out += buffer;
        }
    }
    return out;
}

std::string formatPoint(const Point3& p) {
    char buffer[128];
    // Six decimals per coordinate so the C++ and Python dumps compare as strings.
    std::snprintf(buffer, sizeof buffer, "(%.6f,%.6f,%.6f)", p.x, p.y, p.z);
    return buffer;
}

} // namespace

// The model space as Verinox reads it, in ezdxf_dump.py's format.
std::string dumpModelSpace(const Document& document) {
    std::string out;
    char buffer[64];
    // Model-space entities only, in file order; each line starts with the handle in uppercase hex,
    // and kinds other than TEXT, LINE and LWPOLYLINE show just their type name.
    for (EntityId id : document.modelSpaceEntities()) {
        const EntityView entity = document.entity(id);
        std::snprintf(buffer, sizeof buffer, "%llX ",
                      static_cast<unsigned long long>(entity.handle()));
        out += buffer;
        out += entity.typeName();
        if (entity.typeName() == "TEXT") {
            const TextView text(entity);
            // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on " " + a string.
            for (const std::string& field :
                 {pythonEscape(text.value()), formatPoint(text.insertionPoint()),
                  text.hasAlignmentPoint() ? formatPoint(text.alignmentPoint()) : std::string("-"),
                  std::to_string(text.horizontalAlignment()),
                  std::to_string(text.verticalAlignment())}) {
                out += ' ';
                out += field;
            }
        } else if (entity.typeName() == "LINE") {
            const LineView line(entity);
            for (const std::string& field :
                 {formatPoint(line.startPoint()), formatPoint(line.endPoint())}) {
                out += ' ';
                out += field;
            }
        } else if (entity.typeName() == "LWPOLYLINE") {
            const PolylineView polyline(entity);
            // The closed flag as 1 or 0, then each vertex with x and y only.
            out += polyline.isClosed() ? " 1" : " 0";
            for (const Point3& v : polyline.vertices()) {
                std::snprintf(buffer, sizeof buffer, " (%.6f,%.6f)", v.x, v.y);
                out += buffer;
            }
        }
        out += "\n";
    }
    return out;
}

std::filesystem::path samplesDir() {
    const std::filesystem::path dir = sourceDir() / "tests" / "data" / "dxf-samples";
    // A missing directory is reported as a failure, but the path is still returned, so callers go
    // on and fail on their own reads.
    if (!std::filesystem::is_directory(dir)) {
        ADD_FAILURE() << "sample drawings not found at " << dir;
    }
    return dir;
}

std::filesystem::path realWorldTablesDir() {
    // lexically_normal folds the ".." into the path shown in the failure message.
    const std::filesystem::path dir =
        (sourceDir() / ".." / "shared" / "realworld-tables").lexically_normal();
    if (!std::filesystem::is_directory(dir)) {
        ADD_FAILURE() << "the drawings with real tables were not found at " << dir
                      << " (they are kept beside the checkout, not in it)";
    }
    return dir;
}

std::filesystem::path testSourceDir() {
    return sourceDir() / "tests" / "drawing";
}

ScratchDir::ScratchDir() {
    std::random_device random;
    // Two random numbers make the name, so concurrent test runs get separate directories.
    m_path = std::filesystem::temp_directory_path() /
             ("verinox-drawing-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(m_path);
}

ScratchDir::~ScratchDir() {
    // Owner permissions are added back first so that remove_all can enter directories a test made
    // read-only; errors are ignored so the destructor never throws.
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes, line endings included, exactly as stored.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string pythonWithEzdxf() {
    // Searched once per process: the VERINOX_PYTHON choice, then /usr/bin/python3, then python3;
    // the first whose "import ezdxf" exits with zero wins, and an empty string means none did.
    static const std::string found = [] {
        std::vector<std::string> candidates;
        if (const char* chosen = std::getenv("VERINOX_PYTHON")) {
            candidates.emplace_back(chosen);
        }
        candidates.emplace_back("/usr/bin/python3");
        candidates.emplace_back("python3");
        for (const std::string& candidate : candidates) {
            const std::string command = quote(candidate) + " -c 'import ezdxf' >/dev/null 2>&1";
            if (std::system(command.c_str()) == 0) {
                return candidate;
            }
        }
        return std::string();
    }();
    return found;
}

int runPythonScript(const std::string& script, const std::vector<std::string>& arguments,
                    std::string& output) {
    // The script is looked up beside these tests; the interpreter, the script and every argument
    // are shell-quoted.
    std::string command =
        quote(pythonWithEzdxf()) + " " + quote((testSourceDir() / script).string());
    for (const std::string& argument : arguments) {
        command += ' ';
        command += quote(argument);
    }
    // Standard error is merged into the captured output so a failing script's message reaches the
    // test.
    command += " 2>&1";
    output.clear();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), got);
    }
    const int status = ::pclose(pipe);
    // The script's exit code, or -1 when it did not exit normally, as when popen failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace drawing::testing
