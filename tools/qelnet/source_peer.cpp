#include "tools/qelnet/source_peer.h"

#include "engine/sio/link_type.h"
#include "engine/speer/upkeep.h"

namespace qel::qelnet {
namespace {

using engine::StreamDescription;

constexpr uint16_t kRingSize = 112;
// The rest of the ring is the margin for viewers whose ring is a little behind.
constexpr uint32_t kLeadBlocks = 100;
constexpr auto kBlockMilliseconds = uint32_t(kBlockTime.count());
constexpr uint32_t kLongestStep = 10 * kBlockMilliseconds;

}  // namespace

SourcePeer::SourcePeer(const engine::peer_addr& self, uint32_t streamId, const SourceOptions& options)
    : m_swarm{.streamId = streamId, .self = self, .tuning = {.limitA = options.viewerLimit, .limitB = 0}},
      m_format(options.format) {
    const bool takesUdp = engine::UdpWorks(engine::LinkType(self.linkType));
    if (!speer_listen_tcp(m_swarm, self.internal) || (takesUdp && !speer_listen_udp(m_swarm, self.internal))) {
        throw std::runtime_error("can't listen on " + self.internal.ToString());
    }
}

// A viewer gives up when its ring has fallen far behind. A source that was held up catches up, in steps.
void SourcePeer::AdvanceTo(uint32_t now) {
    m_swarm.now = now;
    while (!spbuf_update(m_swarm.stream, now)) {
        std::ignore = spbuf_update(m_swarm.stream, m_swarm.stream.ringTime + kLongestStep);
    }
}

bool SourcePeer::WantsBlock() const {
    const engine::LiveStream& stream = m_swarm.stream;
    if (!stream.HasHeader()) return true;
    const uint32_t present = stream.ring.BlockStart() + (m_swarm.now - stream.ringTime) / kBlockMilliseconds;
    return !Precedes(present + kLeadBlocks, m_nextBlock);
}

void SourcePeer::Publish(Playout::Block block) {
    if (block.header) BeginStream(std::move(*block.header));
    PublishBlock(m_swarm, m_nextBlock++, std::move(block.payload));
}

void SourcePeer::BeginStream(Bytes header) {
    const bool isFirst = !m_swarm.stream.HasHeader();
    if (isFirst) m_nextBlock = m_swarm.now / kBlockMilliseconds;
    const StreamDescription description{
        .type = m_format == StreamFormat::Asf ? StreamDescription::kAsf : StreamDescription::kRealMedia,
        .bitRate = kStreamBitRate,
        .blockSize = kStreamBitRate / 8 / (1s / kBlockTime),
        .blockTime = kBlockMilliseconds,
        .ringSize = kRingSize,
        .block = m_nextBlock};
    if (isFirst) {
        SetUpRing(m_swarm.stream, {description, std::move(header)}, m_swarm.now);
    } else {
        AnnounceNewStream(m_swarm, {description, std::move(header)});
    }
}

// As many chunks a round as a viewer sends: the source is no stronger than any other peer.
void SourcePeer::ServeViewers() {
    if (!m_swarm.stream.HasHeader()) return;
    PumpPeers(m_swarm);
    ServePeers(m_swarm);
    AcceptPeers(m_swarm);
    PumpPeers(m_swarm);
    DropSilentPeers(m_swarm);
    m_swarm.denied.Expire(m_swarm.now);
}

}  // namespace qel::qelnet
