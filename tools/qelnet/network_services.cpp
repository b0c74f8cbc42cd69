#include "tools/qelnet/network_services.h"

#include "engine/sptime/service_messages.h"

namespace qel::qelnet {
namespace {

constexpr size_t kMaxCallers = 256;  // at once, on each port
constexpr Milliseconds kLongestCall = 10s;
constexpr Milliseconds kIdlePeriod = 100ms;

std::runtime_error PortTaken(const char* protocol, Endpoint local) {
    return std::runtime_error(std::string("can't listen on ") + protocol + " " + local.ToString());
}

}  // namespace

NetworkServices::NetworkServices(Ipv4Address address, const OperatorClock& clock) : m_clock(clock) {
    const Endpoint tcp{address, engine::kServiceTcpPort};
    if (!m_listener.Create() || m_listener.Bind(tcp) != 0 || m_listener.Listen(kMaxCallers) != 0) {
        throw PortTaken("TCP", tcp);
    }
    for (size_t index = 0; index < m_udpHosts.size(); ++index) {
        const Endpoint udp{address, engine::kAddressServiceUdpPorts[index]};
        if (!m_udpHosts[index].Open(udp, kMaxCallers)) throw PortTaken("UDP", udp);
    }
    m_worker.Start("qelnet-time", [this](std::stop_token stop) { Run(stop); });
}

void NetworkServices::Run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        WaitForWork(stop);
        // Over UDP the handshake is the whole service: it tells the caller where it came from, and the caller leaves.
        for (engine::CRudpHost& host : m_udpHosts) host.Pump();

        const Milliseconds now = SystemClock().Ticks();
        if (auto socket = m_listener.Accept()) m_callers.spq_insert({std::move(socket), now + kLongestCall});
        if (m_callers.spq_count() > kMaxCallers) m_callers.spq_take();
        m_callers.spq_unlink_if([&](const Caller& caller) { return !Serve(*caller.socket) || now > caller.leaveBy; });
    }
}

void NetworkServices::WaitForWork(std::stop_token stop) const {
    std::vector<pollfd> sockets{{.fd = m_listener.GetSocket(), .events = POLLIN}};
    for (const auto& host : m_udpHosts) sockets.push_back({.fd = host.UdpSocket().Handle(), .events = POLLIN});
    for (const Caller& caller : m_callers) sockets.push_back({.fd = caller.socket->GetSocket(), .events = POLLIN});
    Poll(sockets, kIdlePeriod, stop);
}

bool NetworkServices::Serve(engine::sio& caller) const {
    Bytes request;
    const int received = caller.Receive(request);
    if (received <= 0) return !engine::EndsConnection(received);
    if (const auto reply = Answer(request, caller.GetPeerName().value_or(Endpoint{}))) caller.Send(*reply);
    return false;
}

std::optional<Bytes> NetworkServices::Answer(ByteView request, Endpoint from) const {
    const auto header = engine::ParseServiceHeader(request);
    if (auto times = engine::ParseTimeMessage(request)) {
        times->requestArrived = times->replySent = m_clock.Now();
        return engine::BuildTimeMessage(header->clientId, *times);
    }
    auto addresses = engine::ParseAddressMessage(request);
    if (!addresses || header->type != engine::ServiceType::Address) return std::nullopt;
    addresses->external = from;
    return engine::BuildAddressMessage(header->clientId, *addresses);
}

}  // namespace qel::qelnet
