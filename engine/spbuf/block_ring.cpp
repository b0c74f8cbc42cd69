/*
 * Keeps a window of consecutive blocks that begins at m_blockStart. Store fills its gaps and
 * Advance slides it on; both keep m_available equal to the number of entries with data, which
 * FillPercent relies on.
 */
#include "engine/spbuf/block_ring.h"

namespace qel::engine {
namespace {

// A source runs about 100 blocks ahead in a ring of 112, and that share of any ring counts as full.
constexpr uint32_t kUsualLead = 100;
constexpr uint32_t kUsualRingSize = 112;

}  // namespace

uint32_t BlockRing::FillPercent() const {
    // A ring of 56 is full at 50 blocks, so 25 give 50 percent and 56 are capped at 100. A ring of
    // one block rounds down to 0 here, hence the test before dividing.
    const uint32_t full = Size() * kUsualLead / kUsualRingSize;
    return full == 0 ? 0 : std::min(m_available * 100 / full, 100U);
}

BlockMap BlockRing::HeldBlocks() const {
    BlockMap held(m_blockStart, Size());
    for (uint32_t block = m_blockStart; Contains(block); ++block) {
        if (Holds(block)) held.Set(block);
    }
    return held;
}

bool BlockRing::Store(uint32_t block, Bytes payload) {
    if (!Lacks(block)) return false;
    At(block) = {.data = std::make_shared<const Bytes>(std::move(payload))};
    ++m_available;
    return true;
}

void BlockRing::Advance(uint32_t blocks) {
    const uint32_t size = Size();
    // Going further than the ring is long empties it, yet m_blockStart still moves by the full
    // number: 200 blocks in a ring of 112 drop 112 entries.
    const auto firstKept = m_entries.begin() + std::min(blocks, size);
    // The dropped entries have to be counted before they are erased.
    m_available -= std::count_if(m_entries.begin(), firstKept, [](const Entry& entry) { return bool(entry.data); });
    m_entries.erase(m_entries.begin(), firstKept);
    m_entries.resize(size);
    m_blockStart += blocks;
}

void BlockRing::SetCountdown(uint32_t block, uint8_t ticks) {
    if (Lacks(block)) At(block).countdown = ticks;
}

void BlockRing::Tick() {
    for (Entry& entry : m_entries) {
        if (entry.countdown > 0) --entry.countdown;
    }
}

}  // namespace qel::engine
