#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

    // Adds handle (not 0); returns the entry already holding it instead when there is one.
    const Entry* insert(std::int64_t handle, std::uint32_t value, std::size_t line);
    // The entry of handle, or nullptr.
    const Entry* find(std::int64_t handle) const;
    std::size_t size() const noexcept { return m_count; }

private:
    std::size_t slotOf(std::int64_t handle) const noexcept;
    void grow();

    std::vector<Entry> m_slots;
    std::size_t m_count = 0;
    unsigned m_shift = 64;
};

} // namespace drawing
