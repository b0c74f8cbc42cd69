#include "engine/speer/peer_lists.h"

namespace qel::engine {
namespace {

constexpr Milliseconds kKnownPeerTimeout = 90s;
constexpr Milliseconds kDeniedTimeout = 40s;

void speer_peersList_expire(KnownPeers& known, uint32_t now) {
    known.spq_unlink_if([now](const KnownPeer& peer) { return Elapsed(peer.lastSeen, now) > kKnownPeerTimeout; });
}

// Refreshes the entry, if there is one.
bool speer_peersList_exist(KnownPeers& known, const peer_addr& record, std::optional<Endpoint> informer, uint32_t now) {
    for (KnownPeer& peer : known) {
        if (peer.address.id != record.id || peer.address.external.address != record.external.address) continue;
        peer.lastSeen = now;
        peer.informer = informer.value_or(peer.informer);
        return true;
    }
    return false;
}

}  // namespace

void save_resource_peers(KnownPeers& known, std::span<const peer_addr> records, const peer_addr& self,
                         std::optional<Endpoint> informer, uint32_t now) {
    speer_peersList_expire(known, now);
    for (const peer_addr& record : records) {
        if (record.external.address == self.external.address && record.internal == self.internal) continue;
        if (speer_peersList_exist(known, record, informer, now)) continue;
        if (known.spq_count() >= Tuning::kKnownPeerLimit) return;
        known.spq_insert({.address = record, .lastSeen = now, .informer = informer.value_or(Endpoint{})});
    }
}

void DeniedPeers::Expire(uint32_t now) {
    m_entries.spq_unlink_if([now](const Entry& entry) { return Elapsed(entry.since, now) > kDeniedTimeout; });
}

bool DeniedPeers::Contains(const PeerId& id) const {
    return std::ranges::find(m_entries, id, &Entry::id) != m_entries.end();
}

}  // namespace qel::engine
