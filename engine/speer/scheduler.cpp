#include "engine/speer/scheduler.h"

#include "engine/speer/block_transfer.h"

namespace qel::engine {
namespace {

// The ring is walked in windows, and a peer gets one request a window.
constexpr uint32_t kFirstWindow = 32;
constexpr uint32_t kLaterWindow = 40;

constexpr Milliseconds kRequestHorizon = 12s;  // a peer is asked for what it can deliver in this time,
constexpr uint32_t kFewestAllowed = 3;         // within these bounds
constexpr uint32_t kRequestLimit = 24;
constexpr size_t kMaxOutstanding = 6;
constexpr int64_t kMaxCountdown = 63;

constexpr size_t kMaxOutstandingProbes = 5;
constexpr uint32_t kPeerQueueThreshold = 2;
constexpr uint8_t kProbeCountdown = 20;

constexpr Milliseconds kSaturationReset = 24s;
constexpr Milliseconds kSaturationRetry = 6s;
constexpr uint32_t kRingReserve = 8;  // blocks

// What a walk over the ring left undone.
struct Shortfall {
    bool onlyUntriedHolders = false;  // some block could only have been asked of peers without a rate
    bool unplacedBlock = false;
};

struct Offer {
    speer_conn* peer = nullptr;
    Milliseconds delivery = Milliseconds::max();
};

uint32_t Rate(const speer_conn& peer) {
    return peer.rates.download.smoothed;
}

// The peer must have a rate.
Milliseconds DeliveryTime(const Swarm& swarm, const speer_conn& peer, uint64_t blocks) {
    return Milliseconds(blocks * swarm.stream.current.description.blockSize * 1000 / Rate(peer));
}

bool IsSaturated(const speer_conn& peer) {
    const Requests& requests = peer.requests;
    return requests.queuedEstimate >= (Rate(peer) == 0 ? kPeerQueueThreshold : requests.allowed);
}

uint32_t AllowedRequests(const Swarm& swarm, const speer_conn& peer) {
    if (peer.address.external.address == swarm.self.external.address) return kRequestLimit;
    if (Rate(peer) == 0) return kFewestAllowed;
    const Milliseconds perBlock = DeliveryTime(swarm, peer, 1);
    if (perBlock == 0ms) return kRequestLimit;
    return std::clamp(uint32_t(kRequestHorizon / perBlock), kFewestAllowed, kRequestLimit);
}

// Such a rate says no more than none, and the peer is tried anew.
bool IsNegligible(const Swarm& swarm, uint64_t rate) {
    const uint32_t ringSize = swarm.stream.ring.Size();
    const uint32_t blocks = ringSize > kRingReserve ? ringSize - kRingReserve : ringSize;
    return rate * blocks <= swarm.stream.current.description.bitRate / 8;
}

void PrepareForRound(Swarm& swarm, speer_conn& peer) {
    speer_pump(swarm, peer);

    Requests& requests = peer.requests;
    std::erase_if(requests.outstanding, [&swarm](uint32_t block) { return !swarm.stream.ring.Lacks(block); });
    requests.allowed = AllowedRequests(swarm, peer);
    if (IsSaturated(peer) && Elapsed(requests.saturatedAt, swarm.now) > kSaturationReset) {
        if (Rate(peer) == 0) requests.queuedEstimate = 0;
        requests.saturatedAt = Earlier(swarm.now, kSaturationReset - kSaturationRetry);
    }

    UpdateConnectionRates(peer.rates, swarm.now);
    if (IsNegligible(swarm, Rate(peer))) peer.rates.download.smoothed = 0;
}

void TickIfDue(Swarm& swarm) {
    if (!swarm.lastTick) swarm.lastTick = swarm.now;
    if (Elapsed(*swarm.lastTick, swarm.now) <= Tuning::kRequestTick) return;
    *swarm.lastTick += uint32_t(Tuning::kRequestTick.count());
    swarm.stream.ring.Tick();
}

struct Candidate {
    uint32_t block = 0;
    ptrdiff_t holders = 0;
};

// The block at offset 0 is none: it is being played already.
std::vector<Candidate> FindCandidates(const Swarm& swarm, uint32_t beginOffset, uint32_t endOffset) {
    const BlockRing& ring = swarm.stream.ring;
    std::vector<Candidate> candidates;
    for (uint32_t offset = std::max(beginOffset, 1U); offset < endOffset; ++offset) {
        const uint32_t block = ring.BlockStart() + offset;
        if (!ring.Wants(block)) continue;
        const auto holds = [block](const speer_conn& peer) { return peer.availability.theirs.Has(block); };
        if (const auto holders = std::ranges::count_if(swarm.peers, holds)) candidates.push_back({block, holders});
    }
    return candidates;
}

// The rarest in random order, so that viewers fetch different blocks and can then trade them; after them the others,
// going round from the first pick.
void OrderCandidates(std::vector<Candidate>& candidates, const RandomSource& random) {
    const ptrdiff_t fewest = std::ranges::min(candidates, {}, &Candidate::holders).holders;
    const auto isRarest = [fewest](const Candidate& candidate) { return candidate.holders == fewest; };
    const size_t rarest = std::ranges::count_if(candidates, isRarest);

    size_t skip = random() % rarest;
    const auto firstPick = std::ranges::find_if(candidates, [&](const auto& c) { return isRarest(c) && skip-- == 0; });
    std::ranges::rotate(candidates, firstPick);
    std::ranges::stable_partition(candidates, isRarest);
    for (size_t i = 1; i + 1 < rarest; ++i) std::swap(candidates[i], candidates[i + random() % (rarest - i)]);
}

Offer BestOffer(Swarm& swarm, uint32_t block, Shortfall& shortfall) {
    Offer best;
    bool untried = false;
    bool tried = false;
    for (speer_conn& peer : swarm.peers) {
        const Requests& requests = peer.requests;
        if (requests.askedInWindow || requests.outstanding.size() >= kMaxOutstanding) continue;
        if (!peer.availability.theirs.Has(block)) continue;
        if (Rate(peer) == 0) {
            untried = true;
            continue;
        }
        tried = true;
        const size_t ahead = requests.thisRound.size() + requests.queuedEstimate;
        const Milliseconds delivery = DeliveryTime(swarm, peer, ahead + 1);
        if (ahead < requests.allowed && delivery < best.delivery) best = {&peer, delivery};
    }
    if (untried && !tried) shortfall.onlyUntriedHolders = true;
    return best;
}

void spbuf_pick_peer(Swarm& swarm, uint32_t beginOffset, uint32_t endOffset, Shortfall& shortfall) {
    std::vector<Candidate> candidates = FindCandidates(swarm, beginOffset, endOffset);
    if (candidates.empty()) return;
    OrderCandidates(candidates, swarm.random);

    BlockRing& ring = swarm.stream.ring;
    const Milliseconds blockTime(swarm.stream.current.description.blockTime);
    const Milliseconds deadline = blockTime * (candidates.front().block - ring.BlockStart());
    for (speer_conn& peer : swarm.peers) peer.requests.askedInWindow = false;

    for (const Candidate& candidate : candidates) {
        const Offer offer = BestOffer(swarm, candidate.block, shortfall);
        if (offer.delivery >= deadline) {
            shortfall.unplacedBlock = true;
        } else if (2 * offer.delivery < deadline) {
            offer.peer->requests.thisRound.push_back(candidate.block);
            offer.peer->requests.askedInWindow = true;
            const int64_t ticks = 2 * (offer.delivery / Tuning::kRequestTick) + 2;
            ring.SetCountdown(candidate.block, uint8_t(std::min(ticks, kMaxCountdown)));
        }
    }
}

bool CanBeProbed(const speer_conn& peer) {
    const Requests& requests = peer.requests;
    return Rate(peer) == 0 && requests.thisRound.empty() && requests.outstanding.size() < kMaxOutstandingProbes &&
           requests.queuedEstimate < kPeerQueueThreshold;
}

// From the far end of the ring, where a slow answer does least harm.
void Probe(Swarm& swarm) {
    BlockRing& ring = swarm.stream.ring;
    for (uint32_t block = ring.BlockStart() + ring.Size() - 1; block != ring.BlockStart(); --block) {
        if (!ring.Wants(block)) continue;
        const auto peer = std::ranges::find_if(swarm.peers, [block](const speer_conn& conn) {
            return CanBeProbed(conn) && conn.availability.theirs.Has(block);
        });
        if (peer == swarm.peers.end()) continue;
        peer->requests.thisRound.push_back(block);
        ring.SetCountdown(block, kProbeCountdown);
    }
}

void SendRequests(const Swarm& swarm, speer_conn& peer) {
    Requests& requests = peer.requests;
    if (requests.thisRound.empty()) return;

    const BlockRing& ring = swarm.stream.ring;
    BlockRequest request{.wanted = BlockMap(ring.BlockStart(), ring.Size()), .blockStart = ring.BlockStart()};
    for (const uint32_t block : std::exchange(requests.thisRound, {})) {
        request.wanted.Set(block);
        ++requests.queuedEstimate;
        if (!requests.IsOutstanding(block)) requests.outstanding.push_back(block);
    }
    speer_send(peer, BuildBlockRequest(request), swarm.now);
    if (IsSaturated(peer)) requests.saturatedAt = swarm.now;
}

}  // namespace

void spbuf_SCHEDULE(Swarm& swarm) {
    TickIfDue(swarm);
    if (!swarm.stream.HasHeader()) return;

    UpdateSlotRates(swarm.rates, swarm.now);
    for (speer_conn& peer : swarm.peers) PrepareForRound(swarm, peer);

    const uint32_t ringSize = swarm.stream.ring.Size();
    Shortfall shortfall;
    for (uint32_t begin = 0, end = kFirstWindow; begin < ringSize; begin = end, end += kLaterWindow) {
        spbuf_pick_peer(swarm, begin, std::min(end, ringSize), shortfall);
    }
    if (shortfall.onlyUntriedHolders && shortfall.unplacedBlock) Probe(swarm);

    for (speer_conn& peer : swarm.peers) SendRequests(swarm, peer);
}

}  // namespace qel::engine
