// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/document.h"
#include "drawing/lineview.h"
#include "drawing/textview.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cadlink::dxf {

// What a harvest asks of a picked line or text, decoded before it asks.
struct DecodedMember {
    enum class Kind : std::uint8_t {
        None, // not decoded ahead (another type, or a value that does not decode): read it
              // directly, which fails as it does
        Line,
        Text,
    };
    Kind kind = Kind::None;
    drawing::LineView::Segment segment; // a line's points
    drawing::TextView::Fields fields;   // a text's position, handle and value pairs
    std::u16string value;               // a text's value, decoded
};

// Decodes the members of a pick on a thread of its own, a few blocks ahead of the reader who
// walks them in order: reading a large pick then takes two cores, while only the blocks in
// between are held. The reader decodes a block itself rather than wait: the block it reaches
// before the decoder has taken it, or another one ahead while the decoder is at work on its.
//
// The decoder reads the document through its const members while the reader does the same;
// it must be destroyed (which stops and joins it) before the document is edited, replaced or
// closed. What it decoded holds for the revision the document had when it was made.
class MemberDecoder {
public:
    MemberDecoder(const drawing::Document& document, std::vector<drawing::EntityId> members);
    ~MemberDecoder();
    MemberDecoder(const MemberDecoder&) = delete;
    MemberDecoder& operator=(const MemberDecoder&) = delete;

    // Members in a block; a pick of fewer than two blocks is read faster without a decoder.
    static constexpr std::size_t kBlock = 1024;

    // The member at index as decoded, or nullptr when it was not decoded ahead: its block was
    // passed, or lies beyond the blocks the decoder holds. Waits while the decoder is at work
    // on its block. Asking for a member lets go of the blocks before its own, so ask in
    // order; the pointer stays valid until the next call.
    const DecodedMember* at(std::size_t index);

    // Decodes one member as the decoder does; Kind::None when the harvest must read it
    // directly.
    static void decode(const drawing::Document& document, drawing::EntityId id, DecodedMember& out);

private:
    static constexpr std::size_t kSlots = 4;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    void run();
    // Under the lock: whether a block can be taken, and the next block to decode, marked
    // taken, or nothing when the slots are all held (or the decoder stops).
    bool canTake() const;
    std::optional<std::size_t> takeBlock();
    void decodeBlock(std::size_t block);
    // Under the lock: block is decoded.
    void finishBlock(std::size_t block);
    // Whether block is (or becomes) decoded for the reader, who has moved on to it.
    bool waitForBlock(std::size_t block);

    const drawing::Document& m_document;
    const std::vector<drawing::EntityId> m_members;
    const std::size_t m_blockCount;
    std::array<std::vector<DecodedMember>, kSlots> m_slots;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::array<std::size_t, kSlots> m_slotBlock{}; // the block each slot holds, or kNone
    std::array<bool, kSlots> m_slotBusy{};         // being decoded into
    std::size_t m_readFrom = 0;                    // the reader's block: earlier ones are free
    std::size_t m_next = 0;                        // the block the decoder takes next
    bool m_finished = false;
    bool m_stop = false;

    // The reader's side, touched by the reader alone: the block it reads, and whether it
    // comes decoded.
    std::size_t m_readerBlock = kNone;
    bool m_readerHasBlock = false;

    std::thread m_thread; // last: started once everything above is set
};

} // namespace cadlink::dxf
