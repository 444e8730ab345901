#include "cadlink/dxf/memberdecoder.h"

#include <algorithm>
#include <exception>

namespace cadlink::dxf {

MemberDecoder::MemberDecoder(const drawing::Document& document,
                             std::vector<drawing::EntityId> members)
    : m_document(document), m_members(std::move(members)),
      m_blockCount((m_members.size() + kBlock - 1) / kBlock) {
    m_slotBlock.fill(kNone);
    for (auto& slot : m_slots) {
        slot.resize(kBlock);
    }
    m_thread = std::thread([this] { run(); });
}

MemberDecoder::~MemberDecoder() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void MemberDecoder::decode(const drawing::Document& document, drawing::EntityId id,
                           DecodedMember& out) {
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

void MemberDecoder::run() {
    for (;;) {
        std::size_t block = 0;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || m_next < m_readFrom + kSlots; });
            m_next = std::max(m_next, m_readFrom);
            if (m_stop || m_next >= m_blockCount) {
                break;
            }
            block = m_next;
            m_slotBlock[block % kSlots] = kNone;
        }
        std::vector<DecodedMember>& slot = m_slots[block % kSlots];
        const std::size_t first = block * kBlock;
        const std::size_t end = std::min(first + kBlock, m_members.size());
        for (std::size_t i = first; i < end; ++i) {
            decode(m_document, m_members[i], slot[i - first]);
        }
        {
            const std::lock_guard lock(m_mutex);
            m_slotBlock[block % kSlots] = block;
            m_next = block + 1;
        }
        m_changed.notify_all();
    }
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}

const DecodedMember* MemberDecoder::at(std::size_t index) {
    if (index >= m_members.size()) {
        return nullptr;
    }
    const std::size_t block = index / kBlock;
    std::unique_lock lock(m_mutex);
    if (block < m_readFrom) {
        return nullptr;
    }
    if (block > m_readFrom) {
        m_readFrom = block;
        m_changed.notify_all();
    }
    const std::size_t slot = block % kSlots;
    m_changed.wait(lock, [&] { return m_slotBlock[slot] == block || m_finished; });
    if (m_slotBlock[slot] != block) {
        return nullptr;
    }
    return &m_slots[slot][index - block * kBlock];
}

} // namespace cadlink::dxf
