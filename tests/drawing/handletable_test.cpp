// SPDX-License-Identifier: Apache-2.0

#include "drawing/handletable.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <unordered_map>

namespace drawing {
namespace {

// The table against std::unordered_map for handle patterns that stress its hashing:
// consecutive (the usual), strides that line up with the folded bits, handles made to
// collide, and random ones.
TEST(HandleTable, AgreesWithAPlainMap) {
    std::mt19937_64 random(42);
    const std::vector<std::pair<const char*, std::function<std::int64_t(int)>>> patterns = {
        {"consecutive", [](int i) { return 0x100 + i; }},
        {"stride 2^21", [](int i) { return (static_cast<std::int64_t>(i) << 21) + 1; }},
        {"stride 2^42", [](int i) { return (static_cast<std::int64_t>(i) << 42) + 7; }},
        // All on one slot of the locality-keeping hash: the table must change its hashing.
        {"colliding", [](int i) { return (static_cast<std::int64_t>(i + 1) << 21) | (i + 1); }},
        {"random", [&](int) { return static_cast<std::int64_t>(random() >> 1) | 1; }},
        {"small random", [&](int) { return static_cast<std::int64_t>(random() % 5000) + 1; }},
    };
    for (const auto& [name, handleAt] : patterns) {
        SCOPED_TRACE(name);
        HandleTable table(100);
        std::unordered_map<std::int64_t, std::uint32_t> plain;
        for (int i = 0; i < 20000; ++i) {
            const std::int64_t handle = handleAt(i);
            const HandleTable::Entry* existing =
                table.insert(handle, static_cast<std::uint32_t>(i), i);
            const bool fresh = plain.emplace(handle, static_cast<std::uint32_t>(i)).second;
            ASSERT_EQ(existing == nullptr, fresh) << handle;
            if (existing) {
                EXPECT_EQ(existing->value, plain[handle]);
            }
        }
        EXPECT_EQ(table.size(), plain.size());
        for (const auto& [handle, value] : plain) {
            const HandleTable::Entry* entry = table.find(handle);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->value, value);
        }
        EXPECT_EQ(table.find(0), nullptr);
        EXPECT_EQ(table.find(INT64_MAX), nullptr);
    }
}

} // namespace
} // namespace drawing
