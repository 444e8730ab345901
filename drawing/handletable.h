// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace drawing {

// Maps handles to a 32-bit value and the line that introduced them: an open-addressing
// table, because a drawing may hold hundreds of thousands of handles and
// std::unordered_map spent more time allocating nodes than the rest of the index.
class HandleTable {
public:
    struct Entry {
        std::int64_t handle = 0; // 0: empty slot
        std::uint32_t value = 0;
        std::uint32_t line = 0;
    };

    // expected: about how many handles will be added (the table grows past it).
    explicit HandleTable(std::size_t expected = 0);

    // Adds handle (not 0); returns the entry already holding it instead when there is one.
    const Entry* insert(std::int64_t handle, std::uint32_t value, std::size_t line);
    // The entry of handle, or nullptr.
    const Entry* find(std::int64_t handle) const;
    // Gives the entry of handle, which must be present, another value.
    void assign(std::int64_t handle, std::uint32_t value);
    std::size_t size() const noexcept { return m_count; }

private:
    struct Free {
        void operator()(Entry* slots) const noexcept { std::free(slots); }
    };
    std::size_t slotOf(std::int64_t handle) const noexcept;
    void allocate(std::size_t capacity);
    void grow();
    void rehash(std::size_t capacity);

    // calloc'd: the zero pages of a generously sized table cost nothing until used.
    std::unique_ptr<Entry[], Free> m_slots;
    std::size_t m_capacity = 0;
    std::size_t m_count = 0;
    // Set once handles crowd into long probe runs (a drawing made to collide): from then
    // on slots come from a seeded mix that a file cannot predict.
    bool m_scrambled = false;
    std::uint64_t m_seed = 0;
};

} // namespace drawing
