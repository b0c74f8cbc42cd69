/*
 * News is counted per connection, and SendAvailabilityIfDue weighs that count and the ring's
 * advance to decide whether the whole map is sent again. In the other direction, TakeAvailability
 * replaces what is known of the peer's blocks and clears the block queue of those it no longer
 * needs.
 */
#include "engine/speer/availability.h"

#include "engine/speer/block_transfer.h"

namespace qel::engine {
namespace {

constexpr uint32_t kExchangeInterval = 512;  // milliseconds of stream that one message should bring as news
constexpr uint32_t kKeepAliveBlocks = 16;
constexpr uint32_t kSlowRate = 100;

bool IsDue(const Swarm& swarm, const speer_conn& conn) {
    const Availability& availability = conn.availability;
    if (!availability.toldAtBlock) return true;

    const uint32_t advanced = swarm.stream.ring.BlockStart() - *availability.toldAtBlock;
    if (availability.news == 0) return advanced >= kKeepAliveBlocks;

    const bool slow = conn.rates.upload.smoothed < kSlowRate && conn.rates.download.smoothed < kSlowRate;
    const uint32_t patience = slow ? 2 : 1;
    const uint32_t blocks = kExchangeInterval / swarm.stream.current.description.blockTime;
    // At 500 milliseconds a block, 512 / 500 is 1: one piece of news or an advance of 2 blocks is
    // enough, while a slow connection waits for 2 or 4.
    return availability.news >= patience * std::max(blocks, 1U) || advanced >= patience * std::max(blocks, 2U);
}

}  // namespace

void CountNews(Availability& availability, uint32_t block) {
    const BlockMap& theirs = availability.theirs;
    // The subtraction wraps for a block before the peer's first, so such a block fails the test
    // too.
    if (block - theirs.First() < 2 * theirs.Size() && !theirs.Has(block)) ++availability.news;
}

void SendAvailability(const Swarm& swarm, speer_conn& conn) {
    // An older map still in the queue is dropped, as the new one replaces it whole.
    conn.sendQueue.spq_unlink_if(
        [](const Bytes& outdated) { return PeerMessageType(outdated) == MessageType::MSG_EXCHANGE_BLOCK_INFO; });
    speer_send(conn, BuildAvailability(swarm.stream.ring.HeldBlocks()), swarm.now);
}

void SendAvailabilityIfDue(const Swarm& swarm, speer_conn& conn) {
    if (!IsDue(swarm, conn)) return;
    SendAvailability(swarm, conn);
    conn.availability.toldAtBlock = swarm.stream.ring.BlockStart();
    conn.availability.news = 0;
}

PeerResult TakeAvailability(const Swarm& swarm, speer_conn& conn, ByteView message) {
    const BlockRing& ring = swarm.stream.ring;
    auto map = ParseAvailability(message, ring.Size());
    if (!map) return PeerResult::Malformed;
    // Neither ring starts inside the other, so the two sides have no block in common to exchange.
    if (!ring.Contains(map->First()) && !map->Covers(ring.BlockStart())) return PeerResult::Closed;

    conn.availability.theirs = std::move(*map);
    conn.availability.heardAt = swarm.now;
    const BlockMap& theirs = conn.availability.theirs;
    WithdrawBlocks(conn, swarm.now, [&theirs](uint32_t block) { return !theirs.Covers(block) || theirs.Has(block); });
    return PeerResult::Ok;
}

}  // namespace qel::engine
