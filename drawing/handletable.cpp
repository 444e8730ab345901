// SPDX-License-Identifier: Apache-2.0

#include "drawing/handletable.h"

#include "drawing/filebuffer.h"

#include <limits>
#include <new>
#include <random>

namespace drawing {

// The capacity starts at 1024 and doubles until it is at least twice expected, so it stays a power
// of two: expected 600 needs 1200 and gets 2048, and expected 0 gets 1024.
HandleTable::HandleTable(std::size_t expected) {
    std::size_t capacity = 1024;
    while (capacity < expected * 2) {
        capacity *= 2;
    }
    allocate(capacity);
}

void HandleTable::allocate(std::size_t capacity) {
    // calloc zeroes every slot, and handle 0 marks an empty slot, so a new table starts empty
    // without further setup.
    auto* slots = static_cast<Entry*>(std::calloc(capacity, sizeof(Entry)));
    if (slots == nullptr) {
        throw std::bad_alloc();
    }
    // A large table fills a few huge pages rather than many small ones.
    adviseHugePages(slots, capacity * sizeof(Entry));
    m_slots.reset(slots);
    m_capacity = capacity;
}

std::size_t HandleTable::slotOf(std::int64_t handle) const noexcept {
    auto h = static_cast<std::uint64_t>(handle);
    if (m_scrambled) {
        // splitmix64's finaliser over the seeded handle.
        h += m_seed;
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        // Masking with capacity - 1 acts as a modulo only because the capacity is a power of two.
        return static_cast<std::size_t>(h ^ (h >> 31)) & (m_capacity - 1);
    }
    // Drawings number their objects mostly consecutively: keeping consecutive handles in
    // consecutive slots makes the table's memory access sequential. Folding in the high
    // bits keeps handles that differ only there apart.
    return static_cast<std::size_t>(h ^ (h >> 21) ^ (h >> 42)) & (m_capacity - 1);
}

void HandleTable::rehash(std::size_t capacity) {
    // The old slots are moved out before allocate runs, because allocate's reset would otherwise
    // free them before their entries are copied.
    std::unique_ptr<Entry[], Free> old = std::move(m_slots);
    const std::size_t oldCapacity = m_capacity;
    allocate(capacity);
    for (std::size_t i = 0; i < oldCapacity; ++i) {
        const Entry& entry = old[i];
        if (entry.handle != 0) {
            std::size_t slot = slotOf(entry.handle);
            while (m_slots[slot].handle != 0) {
                slot = (slot + 1) & (m_capacity - 1);
            }
            m_slots[slot] = entry;
        }
    }
}

void HandleTable::grow() {
    rehash(m_capacity * 2);
}

const HandleTable::Entry* HandleTable::insert(std::int64_t handle, std::uint32_t value,
                                              std::size_t line) {
    // This keeps at most half the slots full, so every probe loop meets an empty slot. For
    // example, 512 entries in 1024 slots give 513 * 2 > 1024, which doubles the table.
    if ((m_count + 1) * 2 > m_capacity) {
        grow();
    }
    constexpr std::size_t kLongRun = 256;
    std::size_t slot = slotOf(handle);
    std::size_t probes = 0;
    while (m_slots[slot].handle != 0) {
        if (m_slots[slot].handle == handle) {
            return &m_slots[slot];
        }
        slot = (slot + 1) & (m_capacity - 1);
        // The switch happens once, after 256 steps of one run: a random 64-bit seed is drawn, the
        // table is rehashed at the same size, and the insert is retried. The retry cannot come
        // back here because m_scrambled stays true.
        if (++probes == kLongRun && !m_scrambled) {
            m_scrambled = true;
            m_seed = std::random_device()();
            m_seed = (m_seed << 32) ^ std::random_device()();
            rehash(m_capacity);
            return insert(handle, value, line);
        }
    }
    const std::size_t maxLine = std::numeric_limits<std::uint32_t>::max();
    m_slots[slot] =
        Entry{handle, value, static_cast<std::uint32_t>(line < maxLine ? line : maxLine)};
    ++m_count;
    return nullptr;
}

const HandleTable::Entry* HandleTable::find(std::int64_t handle) const {
    if (handle == 0) {
        return nullptr;
    }
    std::size_t slot = slotOf(handle);
    while (m_slots[slot].handle != 0) {
        if (m_slots[slot].handle == handle) {
            return &m_slots[slot];
        }
        slot = (slot + 1) & (m_capacity - 1);
    }
    return nullptr;
}

void HandleTable::assign(std::int64_t handle, std::uint32_t value) {
    // An absent handle leaves the table unchanged. The entry lies in m_slots, so writing through
    // it is allowed in this non-const method.
    if (const Entry* entry = find(handle)) {
        const_cast<Entry*>(entry)->value = value;
    }
}

} // namespace drawing
