#include "engine/sio/tcp_sio.h"
#include "engine/speer/swarm.h"

namespace qel::engine {
namespace {

constexpr int kTcpBacklog = 10;
constexpr int kUdpBacklog = 8;
constexpr size_t kUdpPeerCount = 128;

std::unique_ptr<sio> Connect(std::unique_ptr<sio> socket, Endpoint remote) {
    if (!socket->Create() || socket->Connect(remote) != 0) return nullptr;
    return socket;
}

}  // namespace

bool speer_listen_tcp(Swarm& swarm, Endpoint local) {
    swarm.tcpListener = std::make_unique<CTcpSio>();
    sio& listener = *swarm.tcpListener;
    if (!listener.Create() || listener.Bind(local) != 0 || listener.Listen(kTcpBacklog) != 0) swarm.tcpListener.reset();
    return swarm.tcpListener != nullptr;
}

bool speer_listen_udp(Swarm& swarm, Endpoint local) {
    if (sio_create_host(swarm.udpHost, local, kUdpPeerCount) != 0) return false;
    swarm.udpListener = std::make_unique<CRudpStreamSio>(swarm.udpHost);
    return swarm.udpListener->Create() && swarm.udpListener->Listen(kUdpBacklog) == 0;
}

Endpoint RouteTo(const Swarm& swarm, const peer_addr& peer) {
    const bool sameSite = peer.external.address == swarm.siteAddress && !peer.internal.address.IsAny();
    return sameSite ? peer.internal : peer.external;
}

std::unique_ptr<sio> speer_connect_tcp(Swarm& swarm, const peer_addr& peer) {
    return Connect(std::make_unique<CTcpSio>(), RouteTo(swarm, peer));
}

std::unique_ptr<sio> speer_connect_udp(Swarm& swarm, const peer_addr& peer) {
    return Connect(std::make_unique<CRudpStreamSio>(swarm.udpHost), RouteTo(swarm, peer));
}

std::unique_ptr<sio> speer_connect_rendezvous(Swarm& swarm, const peer_addr& peer, Endpoint introducer) {
    if (introducer.address.IsAny()) introducer = peer.relay;
    if (introducer.address.IsAny()) return speer_connect_udp(swarm, peer);

    auto socket = std::make_unique<CRudpStreamSio>(swarm.udpHost);
    if (!socket->Create() || socket->ConnectVia(RouteTo(swarm, peer), introducer) != 0) return nullptr;
    return socket;
}

bool spsc_select(const Swarm& swarm, std::span<pollfd> others) {
    std::vector<pollfd> entries(others.begin(), others.end());
    const auto watch = [&entries](const sio& socket) {
        entries.push_back({.fd = socket.GetSocket(), .events = POLLIN});
    };
    if (swarm.tcpListener) watch(*swarm.tcpListener);
    if (swarm.udpListener) watch(*swarm.udpListener);  // its socket is that of every reliable-UDP connection
    for (const speer_conn& conn : swarm.peers) {
        if (conn.socket->GetKind() == SioKind::Tcp) watch(*conn.socket);
    }
    const int ready = Poll(entries, Tuning::kSelectTimeout);
    std::copy_n(entries.begin(), others.size(), others.begin());
    return ready >= 0;
}

}  // namespace qel::engine
