#include "tools/qelnet/switchboard.h"

#include "engine/sio/tcp_sio.h"

namespace qel::qelnet {
namespace {

constexpr size_t kMaxCalls = 256;
constexpr Milliseconds kLongestCall = 10s;
constexpr Milliseconds kIdlePeriod = 50ms;  // reliable UDP sends again only while it is asked

}  // namespace

void Switchboard::ListenTcp(Endpoint local) {
    auto listener = std::make_unique<engine::CTcpSio>();
    if (!listener->Create() || listener->Bind(local) != 0 || listener->Listen(kMaxCalls) != 0) {
        throw std::runtime_error("can't listen on TCP " + local.ToString());
    }
    m_listeners.push_back(std::move(listener));
}

void Switchboard::ListenUdp(Endpoint local) {
    engine::sio_udp_host& host = m_udpHosts.emplace_back();
    auto listener = std::make_unique<engine::CRudpStreamSio>(host);
    if (engine::sio_create_host(host, local, kMaxCalls) != 0 || !listener->Create() ||
        listener->Listen(kMaxCalls) != 0) {
        throw std::runtime_error("can't listen on UDP " + local.ToString());
    }
    m_listeners.push_back(std::move(listener));
}

void Switchboard::Run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        WaitForWork(stop);
        for (const auto& listener : m_listeners) AcceptCalls(*listener);
        const Milliseconds now = SystemClock().Ticks();
        m_calls.remove_if([&](const Call& call) { return !Serve(*call.socket) || now > call.endsBy; });
    }
}

void Switchboard::WaitForWork(std::stop_token stop) const {
    std::vector<pollfd> sockets;
    sockets.reserve(m_listeners.size() + m_calls.size());
    for (const auto& listener : m_listeners) sockets.push_back({.fd = listener->GetSocket(), .events = POLLIN});
    for (const Call& call : m_calls) sockets.push_back({.fd = call.socket->GetSocket(), .events = POLLIN});
    Poll(sockets, kIdlePeriod, stop);
}

void Switchboard::AcceptCalls(engine::sio& listener) {
    for (size_t accepted = 0; accepted < kMaxCalls; ++accepted) {
        auto socket = listener.Accept();
        if (!socket) return;
        if (m_calls.size() == kMaxCalls) m_calls.pop_front();
        m_calls.push_back({std::move(socket), SystemClock().Ticks() + kLongestCall});
    }
}

bool Switchboard::Serve(engine::sio& caller) const {
    const int readable = caller.IsReadable();
    if (readable <= 0) return readable == 0;
    Bytes request;
    const int received = caller.Receive(request);
    if (received <= 0) return !engine::EndsConnection(received);

    const std::vector<Bytes> answers = m_handler(request, caller.GetPeerName().value_or(Endpoint()));
    for (const Bytes& answer : answers) caller.Send(answer);
    return !answers.empty();
}

}  // namespace qel::qelnet
