/*
 * Keeps a source and a map of viewers for each stream. No timer clears out silent viewers:
 * Viewers() does it whenever it is called, and PeersFor() builds on its result. A stream must
 * first be added with AddSource(), or at() throws std::out_of_range.
 */
#include "tools/qelnet/roster.h"

#include <random>

#include "platform/os/random.h"

namespace qel::qelnet {
namespace {

constexpr auto kSilenceLimit = 250s;  // two health reports missed
constexpr size_t kViewersListed = 40;

}  // namespace

void Roster::Register(uint32_t streamId, const engine::peer_addr& viewer) {
    // Registering again replaces the address as well as the time, so a viewer is never listed
    // twice.
    m_swarms.at(streamId).viewers[viewer.id] = {viewer, m_clock.Ticks()};
}

void Roster::HeardFrom(uint32_t streamId, const engine::PeerId& viewer) {
    auto& viewers = m_swarms.at(streamId).viewers;
    // An unknown viewer is ignored, since an id alone gives no address to list.
    if (const auto found = viewers.find(viewer); found != viewers.end()) found->second.lastHeard = m_clock.Ticks();
}

void Roster::Remove(uint32_t streamId, const engine::PeerId& viewer) {
    m_swarms.at(streamId).viewers.erase(viewer);
}

std::vector<engine::peer_addr> Roster::Viewers(uint32_t streamId) {
    auto& viewers = m_swarms.at(streamId).viewers;
    std::erase_if(viewers, [&](const auto& entry) { return m_clock.Ticks() - entry.second.lastHeard > kSilenceLimit; });
    std::vector<engine::peer_addr> addresses;
    addresses.reserve(viewers.size());
    for (const auto& [id, viewer] : viewers) addresses.push_back(viewer.address);
    return addresses;
}

std::vector<engine::peer_addr> Roster::PeersFor(uint32_t streamId, const engine::PeerId& asker) {
    std::vector<engine::peer_addr> peers = Viewers(streamId);
    std::erase_if(peers, [&](const engine::peer_addr& peer) { return peer.id == asker; });
    std::shuffle(peers.begin(), peers.end(), std::minstd_rand(SystemRandom()));
    // Cutting after the shuffle gives every viewer a chance. Of 60 others 40 stay, and the source
    // goes in front as the 41st.
    peers.resize(std::min(peers.size(), kViewersListed));
    peers.insert(peers.begin(), m_swarms.at(streamId).source);
    return peers;
}

}  // namespace qel::qelnet
