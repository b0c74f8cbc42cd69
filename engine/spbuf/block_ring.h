// The blocks of the live stream, from the present one into the future. It belongs to the stream thread.
#pragma once

#include <memory>

#include "engine/spmsg/records.h"

namespace qel::engine {

// Shared, since a block may leave the ring while it is queued for a peer.
using BlockData = std::shared_ptr<const Bytes>;

class BlockRing {
public:
    BlockRing() = default;
    BlockRing(uint32_t blockStart, uint32_t size) : m_blockStart(blockStart), m_entries(size) {}

    uint32_t BlockStart() const { return m_blockStart; }
    uint32_t Size() const { return uint32_t(m_entries.size()); }
    uint32_t Available() const { return m_available; }
    uint32_t FillPercent() const;

    bool Contains(uint32_t block) const { return block - m_blockStart < Size(); }
    // Any block number may be asked about. A held block may be empty.
    bool Holds(uint32_t block) const { return Contains(block) && At(block).data; }
    bool Lacks(uint32_t block) const { return Contains(block) && !At(block).data; }
    ByteView Payload(uint32_t block) const { return Holds(block) ? ByteView(*At(block).data) : ByteView(); }
    BlockData Share(uint32_t block) const { return Contains(block) ? At(block).data : nullptr; }
    BlockMap HeldBlocks() const;

    // False unless the ring lacked the block.
    bool Store(uint32_t block, Bytes payload);
    void Advance(uint32_t blocks);

    // A block that was asked for is not asked for again until its countdown has run out.
    bool Wants(uint32_t block) const { return Lacks(block) && At(block).countdown == 0; }
    void SetCountdown(uint32_t block, uint8_t ticks);
    void Tick();

private:
    struct Entry {
        BlockData data;
        uint8_t countdown = 0;
    };

    const Entry& At(uint32_t block) const { return m_entries[block - m_blockStart]; }
    Entry& At(uint32_t block) { return m_entries[block - m_blockStart]; }

    uint32_t m_blockStart = 0;
    uint32_t m_available = 0;
    std::vector<Entry> m_entries;
};

}  // namespace qel::engine
