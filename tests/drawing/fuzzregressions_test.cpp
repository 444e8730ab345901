// Inputs the fuzzer once found a fault with (tests/drawing/fuzz-regressions/), run
// through the same checks as the fuzzer itself.

#include "fuzz/documentfuzzcheck.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace drawing {
namespace {

// The fuzzer's own seeds (tests/drawing/fuzz-seeds/, made by make_seeds.py there) pass the
// same checks.
TEST(FuzzRegressions, EverySeedPassesTheFuzzChecks) {
    const std::filesystem::path dir = testing::testSourceDir() / "fuzz-seeds";
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".dxf") {
            SCOPED_TRACE(entry.path().filename().string());
            testing::checkDocumentInput(testing::readFile(entry.path()));
            ++count;
        }
    }
    EXPECT_GT(count, 0u);
}

TEST(FuzzRegressions, EveryKeptInputPassesTheFuzzChecks) {
    const std::filesystem::path dir = testing::testSourceDir() / "fuzz-regressions";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().filename() == "README.md") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        testing::checkDocumentInput(testing::readFile(entry.path()));
        ++count;
    }
    EXPECT_GT(count, 0u);
}

} // namespace
} // namespace drawing
