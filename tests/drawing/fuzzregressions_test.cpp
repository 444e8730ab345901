// SPDX-License-Identifier: Apache-2.0

// Inputs the fuzzer once found a fault with (tests/drawing/fuzz-regressions/), run
// through the same checks as the fuzzer itself.

#include "fuzz/documentfuzzcheck.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace drawing {
namespace {

// Runs every regular file of dir that takes(path) accepts through the fuzz checks; returns
// how many ran.
template <class Takes>
std::size_t checkEveryInput(const std::filesystem::path& dir, Takes takes) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file() && takes(entry.path())) {
            SCOPED_TRACE(entry.path().filename().string());
            testing::checkDocumentInput(testing::readFile(entry.path()));
            ++count;
        }
    }
    return count;
}

// The fuzzer's own seeds (tests/drawing/fuzz-seeds/, made by make_seeds.py there) pass the
// same checks.
TEST(FuzzRegressions, EverySeedPassesTheFuzzChecks) {
    const std::filesystem::path dir = testing::testSourceDir() / "fuzz-seeds";
    EXPECT_GT(checkEveryInput(dir, [](const auto& path) { return path.extension() == ".dxf"; }),
              0u);
}

TEST(FuzzRegressions, EveryKeptInputPassesTheFuzzChecks) {
    const std::filesystem::path dir = testing::testSourceDir() / "fuzz-regressions";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    EXPECT_GT(checkEveryInput(dir, [](const auto& path) { return path.filename() != "README.md"; }),
              0u);
}

} // namespace
} // namespace drawing
