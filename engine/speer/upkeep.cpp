#include "engine/speer/upkeep.h"

#include "engine/sio/link_type.h"
#include "platform/os/log.h"

namespace qel::engine {
namespace {

constexpr Milliseconds kSilenceLimit = 30s;

// With many connections the upkeep slows down, the more so when the ring is well filled.
constexpr uint32_t kRichBlocks = 90;
constexpr Milliseconds kRichPace = 10s;
constexpr Milliseconds kPoorPace = 1200ms;

constexpr Milliseconds kDiscardPeriod = 10s;
constexpr Milliseconds kDiscardMinimumAge = 20s;
constexpr uint16_t kProtectedVersion = 11;
constexpr size_t kProtectedIdByte = 2;
constexpr std::byte kProtectedIdBit{0x80};

bool HasMany(const Swarm& swarm) {
    return swarm.peers.spq_count() > swarm.tuning.limitB;
}

bool TakesUdp(const peer_addr& peer) {
    return UdpWorks(LinkType(peer.linkType));
}

bool IsSamePeer(const peer_addr& a, const peer_addr& b) {
    return a.id == b.id || a.external == b.external;
}

bool speer_is_self(const Swarm& swarm, const peer_addr& peer) {
    return IsSamePeer(swarm.self, peer);
}

const speer_conn* speer_find_connected(const Swarm& swarm, const peer_addr& peer) {
    for (const speer_conn& conn : swarm.peers) {
        if (IsSamePeer(conn.address, peer)) return &conn;
    }
    return nullptr;
}

bool MayBeDiscarded(const speer_conn& conn, uint32_t now) {
    const bool isProtected =
        conn.version == kProtectedVersion || (conn.address.id[kProtectedIdByte] & kProtectedIdBit) != std::byte{};
    return !isProtected && Elapsed(conn.created, now) >= kDiscardMinimumAge;
}

// The better direction's present rate, and then its average over the connection's life.
std::pair<uint32_t, uint64_t> Usefulness(const speer_conn& conn, uint32_t now) {
    const auto& [upload, download] = conn.rates;
    return {std::max(upload.smoothed, download.smoothed),
            std::max(upload.total, download.total) / uint64_t(Elapsed(conn.created, now) / 1s)};
}

void spsc_check_discard(Swarm& swarm) {
    const uint32_t now = swarm.now;
    if (swarm.lastDiscard && Elapsed(*swarm.lastDiscard, now) < kDiscardPeriod) return;
    const size_t established = std::ranges::count(swarm.peers, ConnectionState::Established, &speer_conn::state);
    if (established < swarm.tuning.limitB || established <= swarm.peers.spq_count() / 3) return;

    auto slowest = swarm.peers.end();
    for (auto conn = swarm.peers.begin(); conn != swarm.peers.end(); ++conn) {
        if (!MayBeDiscarded(*conn, now)) continue;
        if (slowest == swarm.peers.end() || Usefulness(*conn, now) < Usefulness(*slowest, now)) slowest = conn;
    }
    if (slowest == swarm.peers.end()) return;

    swarm.lastDiscard = now;
    swarm.denied.Add(slowest->address.id, now);
    speer_conn_free(swarm, slowest);
}

UpkeepResult ConnectTo(Swarm& swarm, const KnownPeer& peer) {
    auto socket = TakesUdp(swarm.self) && TakesUdp(peer.address)
                      ? speer_connect_rendezvous(swarm, peer.address, peer.informer)
                      : speer_connect_tcp(swarm, peer.address);
    if (!socket) return UpkeepResult::ConnectFailed;
    speer_conn_new(swarm, std::move(socket), ConnectionKind::Outgoing, peer.address);
    Log("check_peers:{:x}:{}:", peer.address.external.address.value, peer.address.external.port);
    if (HasMany(swarm)) spsc_check_discard(swarm);
    return UpkeepResult::Ok;
}

UpkeepResult ConnectToNextKnownPeer(Swarm& swarm) {
    while (const auto peer = swarm.known.spq_take()) {
        if (speer_is_self(swarm, peer->address)) continue;
        const speer_conn* conn = speer_find_connected(swarm, peer->address);
        if (conn == nullptr && !swarm.denied.Contains(peer->address.id)) return ConnectTo(swarm, *peer);

        // Should the attempt that is under way fail, an introduction may still get through.
        if (conn != nullptr && !conn->connected && TakesUdp(peer->address) && !peer->informer.address.IsAny()) {
            swarm.known.spq_insert(*peer);
            swarm.lastPeerCheck = Earlier(swarm.now, kPoorPace / 4);
            return UpkeepResult::Ok;
        }
    }
    return UpkeepResult::NoKnownPeers;
}

}  // namespace

void DropSilentPeers(Swarm& swarm) {
    for (auto conn = swarm.peers.begin(); conn != swarm.peers.end();) {
        const bool silent = Elapsed(conn->availability.heardAt.value_or(conn->created), swarm.now) > kSilenceLimit;
        conn = silent ? speer_conn_free(swarm, conn) : std::next(conn);
    }
    PumpPeers(swarm);
}

UpkeepResult spsc_check_peers(Swarm& swarm) {
    DropSilentPeers(swarm);

    const Milliseconds pace = swarm.stream.ring.Available() > kRichBlocks ? kRichPace : kPoorPace;
    if (!TakeTurn(swarm.lastPeerCheck, HasMany(swarm) ? pace : 0ms, swarm.now)) return UpkeepResult::Ok;

    swarm.denied.Expire(swarm.now);
    if (!HasMany(swarm)) return ConnectToNextKnownPeer(swarm);
    spsc_check_discard(swarm);
    return UpkeepResult::Ok;
}

}  // namespace qel::engine
