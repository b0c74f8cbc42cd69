// Who is in which swarm, as the broker knows it. It belongs to one thread at a time.
#pragma once

#include <map>

#include "engine/spmsg/records.h"
#include "platform/os/clock.h"

namespace qel::qelnet {

class Roster {
public:
    explicit Roster(const Clock& clock = SystemClock()) : m_clock(clock) {}

    void AddSource(uint32_t streamId, const engine::peer_addr& source) { m_swarms[streamId].source = source; }
    bool HasStream(uint32_t streamId) const { return m_swarms.contains(streamId); }

    // For these the stream must have a source. A viewer that isn't heard from for a few minutes is forgotten.
    void Register(uint32_t streamId, const engine::peer_addr& viewer);
    void HeardFrom(uint32_t streamId, const engine::PeerId& viewer);
    void Remove(uint32_t streamId, const engine::PeerId& viewer);
    std::vector<engine::peer_addr> Viewers(uint32_t streamId);
    // The source, then a random choice of the other viewers.
    std::vector<engine::peer_addr> PeersFor(uint32_t streamId, const engine::PeerId& asker);

private:
    struct Viewer {
        engine::peer_addr address;
        Milliseconds lastHeard{};
    };

    struct Members {
        engine::peer_addr source;
        std::map<engine::PeerId, Viewer> viewers;
    };

    const Clock& m_clock;
    std::map<uint32_t, Members> m_swarms;
};

}  // namespace qel::qelnet
