// SPDX-License-Identifier: Apache-2.0

#pragma once

// Helpers shared by the drawing tests: where the sample drawings are, a scratch folder,
// and the outside reader (python3 with ezdxf) that checks what the writer produced.

#include "drawing/display/displaylist.h"
#include "drawing/document.h"

#include <filesystem>
#include <string>
#include <vector>

namespace drawing::testing {

// tests/data/dxf-samples, drawings written by other programs; fails the test (with the path it
// tried) when it is missing.
std::filesystem::path samplesDir();
// ../shared/realworld-tables beside the checkout: real drawings holding tables, written by
// other programs (not ours to copy into the repository); fails the test when it is missing.
std::filesystem::path realWorldTablesDir();
// A font whose capitals stand 1 unit above the baseline and reach 0.25 below, every
// character half a unit wide: text boxes can be worked out by hand.
display::TextMetrics halfUnitFont();

// tests/drawing in the source tree.
std::filesystem::path testSourceDir();

// A fresh empty folder for one test, removed by the destructor.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// A python3 that can import ezdxf (VERINOX_PYTHON, /usr/bin/python3, python3 on PATH), or
// "" when there is none.
std::string pythonWithEzdxf();

// The model space as Verinox reads it, one entity a line, in the format of
// ezdxf_dump.py (what ezdxf reads of it).
std::string dumpModelSpace(const Document& document);

// Runs python on a script of tests/drawing with arguments; returns its exit status and
// fills output with what it printed (stdout and stderr).
int runPythonScript(const std::string& script, const std::vector<std::string>& arguments,
                    std::string& output);

} // namespace drawing::testing

// Fails the current test unless ezdxf is available; use at the top of a test body.
#define REQUIRE_EZDXF()                                                                            \
    do {                                                                                           \
        if (::drawing::testing::pythonWithEzdxf().empty()) {                                       \
            FAIL() << "python3 with ezdxf is needed (apt-get install -y python3-ezdxf)";           \
        }                                                                                          \
    } while (false)
