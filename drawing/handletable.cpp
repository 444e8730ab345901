#include "drawing/handletable.h"

#include <limits>

namespace drawing {

std::size_t HandleTable::slotOf(std::int64_t handle) const noexcept {
    // Fibonacci hashing spreads the mostly consecutive handles of a drawing.
    const std::uint64_t mixed = static_cast<std::uint64_t>(handle) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> m_shift);
}

void HandleTable::grow() {
    std::vector<Entry> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, Entry{});
    m_shift = 64;
    for (std::size_t size = m_slots.size(); size > 1; size >>= 1) {
        --m_shift;
    }
    for (const Entry& entry : old) {
        if (entry.handle != 0) {
            std::size_t slot = slotOf(entry.handle);
            while (m_slots[slot].handle != 0) {
                slot = (slot + 1) & (m_slots.size() - 1);
            }
            m_slots[slot] = entry;
        }
    }
}

const HandleTable::Entry* HandleTable::insert(std::int64_t handle, std::uint32_t value,
                                              std::size_t line) {
    if ((m_count + 1) * 2 > m_slots.size()) {
        grow();
    }
    std::size_t slot = slotOf(handle);
    while (m_slots[slot].handle != 0) {
        if (m_slots[slot].handle == handle) {
            return &m_slots[slot];
        }
        slot = (slot + 1) & (m_slots.size() - 1);
    }
    const std::size_t maxLine = std::numeric_limits<std::uint32_t>::max();
    m_slots[slot] = Entry{handle, value, static_cast<std::uint32_t>(line < maxLine ? line : maxLine)};
    ++m_count;
    return nullptr;
}

const HandleTable::Entry* HandleTable::find(std::int64_t handle) const {
    if (m_slots.empty() || handle == 0) {
        return nullptr;
    }
    std::size_t slot = slotOf(handle);
    while (m_slots[slot].handle != 0) {
        if (m_slots[slot].handle == handle) {
            return &m_slots[slot];
        }
        slot = (slot + 1) & (m_slots.size() - 1);
    }
    return nullptr;
}

} // namespace drawing
