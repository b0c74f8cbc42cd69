// The swarm's side of a source: the engine's own peer code, with a ring that is filled from the encoder instead of from
// other peers. It belongs to one thread.
#pragma once

#include "engine/speer/swarm.h"
#include "tools/qelnet/playout.h"

namespace qel::qelnet {

class SourcePeer {
public:
    // Throws std::runtime_error when the port is taken.
    SourcePeer(const engine::peer_addr& self, uint32_t streamId, const SourceOptions& options);

    // Waits a moment for the viewers' messages.
    void Wait() const { engine::spsc_select(m_swarm); }
    void AdvanceTo(uint32_t now);
    // True while the newest block is less than its full lead ahead of the present one.
    bool WantsBlock() const;
    // The first one must carry a header.
    void Publish(Playout::Block block);
    void ServeViewers();

    uint64_t BytesSent() const { return m_swarm.rates.upload.total; }
    size_t Viewers() const { return std::ranges::count_if(m_swarm.peers, &engine::speer_conn::IsEstablished); }

private:
    void BeginStream(Bytes header);

    engine::Swarm m_swarm;
    StreamFormat m_format;
    uint32_t m_nextBlock = 0;
};

}  // namespace qel::qelnet
