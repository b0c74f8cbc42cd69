/*
 * Answers time and address requests through one handler that the switchboard calls for TCP and UDP
 * alike. The ports are opened in the constructor, so a taken one fails there, before the worker
 * starts.
 */
#include "tools/qelnet/network_services.h"

#include "engine/sptime/service_messages.h"

namespace qel::qelnet {

NetworkServices::NetworkServices(Ipv4Address address, const OperatorClock& clock, bool tcpOnly)
    : m_clock(clock), m_switchboard([this](ByteView request, Endpoint from) { return Answer(request, from); }) {
    m_switchboard.ListenTcp({address, engine::kServiceTcpPort});
    // Over UDP the handshake is the whole service: it tells the caller where it came from, and the caller leaves.
    for (const uint16_t port : engine::kAddressServiceUdpPorts) {
        if (!tcpOnly) m_switchboard.ListenUdp({address, port});
    }
    m_worker.Start("qelnet-time", [this](std::stop_token stop) { m_switchboard.Run(stop); });
}

std::vector<Bytes> NetworkServices::Answer(ByteView request, Endpoint from) const {
    const auto header = engine::ParseServiceHeader(request);
    if (auto times = engine::ParseTimeMessage(request)) {
        // One clock reading serves for both stamps, so the reply claims no time spent between
        // arrival and sending.
        times->requestArrived = times->replySent = m_clock.Now();
        return {engine::BuildTimeMessage(header->clientId, *times)};
    }
    auto addresses = engine::ParseAddressMessage(request);
    // Whatever is neither a time nor an address request gets an empty list, which means no reply.
    if (!addresses || header->type != engine::ServiceType::Address) return {};
    addresses->external = from;
    return {engine::BuildAddressMessage(header->clientId, *addresses)};
}

}  // namespace qel::qelnet
