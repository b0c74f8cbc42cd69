// The peers that a slot has heard of and may try, and those that it leaves alone for a while. Both lists belong to the
// stream thread.
#pragma once

#include "engine/sio/spq.h"
#include "engine/speer/tuning.h"
#include "engine/spmsg/records.h"

namespace qel::engine {

struct KnownPeer {
    peer_addr address;
    uint32_t lastSeen = 0;
    Endpoint informer;  // the peer that named it, and so can introduce us to it; zero when the broker did
};

using KnownPeers = spq<KnownPeer>;

// Merges a peer list into `known`, as far as there is room.
void save_resource_peers(KnownPeers& known, std::span<const peer_addr> records, const peer_addr& self,
                         std::optional<Endpoint> informer, uint32_t now);

class DeniedPeers {
public:
    void Add(const PeerId& id, uint32_t now) { m_entries.spq_insert({id, now}); }
    void Expire(uint32_t now);
    bool Contains(const PeerId& id) const;

private:
    struct Entry {
        PeerId id;
        uint32_t since;
    };

    spq<Entry> m_entries;
};

}  // namespace qel::engine
