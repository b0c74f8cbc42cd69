/*
 * Each call of spbuf_update measures the time since ringTime, moves the ring by whole blocks, and
 * then lets three steps look at its new start: a waiting restart, a header switch and the
 * continuity check. Each of them can mark the stream ready through SetPlayReady. SetUpRing has to
 * come first, since without a ring the update does nothing.
 */
#include "engine/spbuf/live_stream.h"

#include "engine/spbuf/continuity.h"

namespace qel::engine {
namespace {

constexpr uint32_t kBlocksPerStep = 2;
constexpr uint32_t kMaxStepsBehind = 16;
constexpr uint32_t kSettingsRingSize = 56;

// Block n begins at n x block time. That product wraps with the clock and the block numbers don't, so the present
// block is found by its distance from one that the sender named.
uint32_t PresentBlock(const StreamDescription& description, uint32_t now) {
    const uint32_t blockTime = description.blockTime;
    const uint32_t presentBegan = now - now % blockTime;
    const uint32_t namedBegan = description.block * blockTime;
    // With a block time of 500, a `now` of 10,300 gives a presentBegan of 10,000. If the sender
    // named block 18, which began at 9,000, the present block is 18 + 1,000 / 500 = 20.
    if (Precedes(namedBegan, presentBegan)) return description.block + (presentBegan - namedBegan) / blockTime;
    return description.block - (namedBegan - presentBegan) / blockTime;
}

bool HasReached(const BlockRing& ring, uint32_t block) {
    return !Precedes(ring.BlockStart(), block);
}

void RestartIfDue(LiveStream& stream) {
    if (!stream.pendingRestart || !HasReached(stream.ring, *stream.pendingRestart)) return;
    stream.pendingRestart.reset();
    stream.SetPlayReady();
}

void SwitchHeaderIfDue(LiveStream& stream) {
    if (!stream.next || !HasReached(stream.ring, stream.next->description.block)) return;
    stream.current = std::move(*stream.next);
    stream.current.description.ringSize = uint16_t(stream.ring.Size());  // newcomers must get the size that is in use
    stream.next.reset();
    stream.SetPlayReady();
}

void ReleaseIfContinuous(LiveStream& stream, uint32_t blocksAdvanced) {
    if (stream.released) return;
    stream.restartPosition = CheckContinuity(stream.ring, stream.current.bytes, stream.settings, blocksAdvanced);
    if (!stream.restartPosition) return;
    stream.pendingRestart.reset();
    stream.SetPlayReady();
}

}  // namespace

void SetUpRing(LiveStream& stream, StreamHeader header, uint32_t now) {
    stream.ring = BlockRing(PresentBlock(header.description, now), header.description.ringSize);
    stream.ringTime = now;
    stream.current = std::move(header);

    // A ring of 112 gives a scale of 2, so 13 checked blocks become 26 and a delay of 3 becomes 6.
    const uint32_t scale = stream.ring.Size() / kSettingsRingSize;
    stream.settings.continusblock *= scale;
    stream.settings.timedelay *= scale;
}

bool TakeNextHeader(LiveStream& stream, StreamHeader header) {
    if (stream.next || !Precedes(stream.current.description.block, header.description.block)) return false;
    stream.next = std::move(header);
    return true;
}

bool spbuf_update(LiveStream& stream, uint32_t now) {
    if (!stream.HasHeader()) return true;

    const uint32_t blockTime = stream.current.description.blockTime;
    const uint64_t ringStep = uint64_t(blockTime) * kBlocksPerStep;
    const uint32_t elapsed = now - stream.ringTime;
    if (elapsed < ringStep) return true;
    if (elapsed > kMaxStepsBehind * ringStep) return false;

    const uint32_t blocks = elapsed / blockTime;
    stream.ring.Advance(blocks);
    // Only whole blocks are added, so the remainder counts next time: 1,300 elapsed at 500 a block
    // moves the ring by 2 and leaves 300.
    stream.ringTime += blocks * blockTime;

    RestartIfDue(stream);
    SwitchHeaderIfDue(stream);
    // Comes after the switch, because the check searches with the packet size from the current
    // header.
    ReleaseIfContinuous(stream, blocks);
    return true;
}

}  // namespace qel::engine
