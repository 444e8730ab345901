// SPDX-License-Identifier: Apache-2.0

#include "cadlink/dxf/memberdecoder.h"

#include <algorithm>
#include <exception>

namespace cadlink::dxf {

// The block count rounds up, so a last partial block counts. For example, 2500 members make (2500
// + 1023) / 1024 = 3 blocks, the last one holding 452 members.
MemberDecoder::MemberDecoder(const drawing::Document& document,
                             std::vector<drawing::EntityId> members)
    : m_document(document), m_members(std::move(members)),
      m_blockCount((m_members.size() + kBlock - 1) / kBlock) {
    // Every slot starts as holding no block, so the reader never takes an empty slot for a decoded
    // one.
    m_slotBlock.fill(kNone);
    for (auto& slot : m_slots) {
        slot.resize(kBlock);
    }
    // The thread starts only here, after the slots are sized and marked, because run() reads both
    // at once.
    m_thread = std::thread([this] { run(); });
}

MemberDecoder::~MemberDecoder() {
    {
        // The stop flag is set under the lock so the decoder cannot check its wait predicate
        // between the flag and the notify and then sleep for good.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void MemberDecoder::decode(const drawing::Document& document, drawing::EntityId id,
                           DecodedMember& out) {
    // The kind is reset first because a reused slot still holds an earlier member's fields; any
    // early return or exception then leaves None.
    out.kind = DecodedMember::Kind::None;
    try {
        const drawing::EntityView view = document.entity(id);
        const std::string_view type = view.typeName();
        if (type == "LINE") {
            if (const auto segment = drawing::LineView(view).segment()) {
                out.segment = *segment;
                out.kind = DecodedMember::Kind::Line;
            }
        } else if (type == "TEXT") {
            out.fields = drawing::TextView(view).fields();
            if (out.fields.value) {
                out.value = document.codec().decode(out.fields.value->value);
            } else {
                out.value.clear();
            }
            out.kind = DecodedMember::Kind::Text;
        }
    } catch (const std::exception&) {
        // Read directly, the member fails there as it always has.
        out.kind = DecodedMember::Kind::None;
    }
}

// This runs without the lock. The slot is this caller's alone because takeBlock marked it busy and
// holding no block.
void MemberDecoder::decodeBlock(std::size_t block) {
    std::vector<DecodedMember>& slot = m_slots[block % kSlots];
    const std::size_t first = block * kBlock;
    // The last block stops at the member count. Entries past it stay from an earlier block, but
    // at() never reaches them.
    const std::size_t end = std::min(first + kBlock, m_members.size());
    for (std::size_t i = first; i < end; ++i) {
        decode(m_document, m_members[i], slot[i - first]);
    }
}

bool MemberDecoder::canTake() const {
    // Blocks before the reader's are never decoded. At most kSlots blocks from the reader's onward
    // are held: with the reader at block 5, only blocks 5 to 8 can be taken.
    const std::size_t next = std::max(m_next, m_readFrom);
    // A slot whose earlier block is still being decoded (one the reader skipped) is not free.
    return !m_stop && next < m_blockCount && next < m_readFrom + kSlots &&
           !m_slotBusy[next % kSlots];
}

std::optional<std::size_t> MemberDecoder::takeBlock() {
    if (!canTake()) {
        return std::nullopt;
    }
    const std::size_t block = std::max(m_next, m_readFrom);
    m_next = block + 1;
    // The slot gives up the block it held, so the reader waits rather than read it while it is
    // overwritten.
    m_slotBlock[block % kSlots] = kNone;
    m_slotBusy[block % kSlots] = true;
    return block;
}

void MemberDecoder::finishBlock(std::size_t block) {
    m_slotBusy[block % kSlots] = false;
    m_slotBlock[block % kSlots] = block;
    // This wakes both sides: a reader waiting for this block, and the decoder thread when the
    // reader finished one.
    m_changed.notify_all();
}

void MemberDecoder::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The wait also ends once every block is taken, so takeBlock fails below and the loop
        // ends.
        m_changed.wait(lock, [&] {
            return m_stop || std::max(m_next, m_readFrom) >= m_blockCount || canTake();
        });
        const std::optional<std::size_t> block = takeBlock();
        if (!block) {
            break; // stopped, or every block taken
        }
        // The lock is dropped while decoding so the reader can move on and take blocks meanwhile.
        lock.unlock();
        decodeBlock(*block);
        lock.lock();
        finishBlock(*block);
    }
    // m_finished tells a waiting reader that no block still missing will come from this thread.
    m_finished = true;
    m_changed.notify_all();
}

const DecodedMember* MemberDecoder::at(std::size_t index) {
    if (index >= m_members.size()) {
        return nullptr;
    }
    const std::size_t block = index / kBlock;
    // The lock is taken only once per block, when the reader first reaches it; the other 1023
    // reads of that block cost nothing.
    if (block != m_readerBlock) {
        m_readerBlock = block;
        m_readerHasBlock = waitForBlock(block);
    }
    return m_readerHasBlock ? &m_slots[block % kSlots][index - block * kBlock] : nullptr;
}

bool MemberDecoder::waitForBlock(std::size_t block) {
    std::unique_lock lock(m_mutex);
    // A block behind the reader's may already have its slot reused, so going back gets nothing.
    if (block < m_readFrom) {
        return false;
    }
    if (block > m_readFrom) {
        m_readFrom = block;
        m_changed.notify_all();
    }
    const std::size_t slot = block % kSlots;
    // takeBlock offers max(m_next, m_readFrom). That is the reader's own block if the decoder has
    // not reached it, otherwise one further ahead.
    while (m_slotBlock[slot] != block) {
        // The reader decodes its block itself when the decoder has not taken it yet, and
        // while the decoder is at work on it, decodes another one ahead rather than wait.
        if (const std::optional<std::size_t> ahead = takeBlock()) {
            lock.unlock();
            decodeBlock(*ahead);
            lock.lock();
            finishBlock(*ahead);
            continue;
        }
        // Nothing is takeable and the decoder has stopped, so this block can no longer become
        // decoded.
        if (m_finished) {
            return false;
        }
        m_changed.wait(lock);
    }
    return true;
}

} // namespace cadlink::dxf
