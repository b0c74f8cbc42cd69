// A host's UDP socket. A datagram that can't be sent or doesn't fit is lost like any other, and is nobody else's
// trouble.
#pragma once

#include "platform/os/socket.h"

namespace qel::engine {

class CUdpSocket {
public:
    struct Datagram {
        Endpoint from;
        ByteView bytes;  // until the next Receive; empty for one that was too long
    };

    bool Open(Endpoint local) {
        m_socket = Socket::Udp();
        if (!m_socket.SetReceiveBuffer(kReceiveBufferSize) || !m_socket.Bind(local)) m_socket = {};
        return bool(m_socket);
    }

    void Send(ByteView datagram, Endpoint to) { m_socket.SendTo(datagram, to); }

    // None when nothing waits.
    std::optional<Datagram> Receive() {
        Endpoint from;
        const IoResult received = m_socket.ReceiveFrom(m_buffer, from);
        if (!received && received.status != IoStatus::Oversized) return std::nullopt;
        return Datagram{from, ByteView(m_buffer).first(received.count)};
    }

    bool Wait(Milliseconds timeout, std::stop_token stop) const { return m_socket.WaitReadable(timeout, stop); }
    int Handle() const { return m_socket.Handle(); }
    std::optional<Endpoint> Local() const { return m_socket.LocalEndpoint(); }

private:
    static constexpr int kReceiveBufferSize = 262'144;
    static constexpr size_t kLongestDatagram = 4096;

    Socket m_socket;
    std::array<std::byte, kLongestDatagram> m_buffer{};
};

}  // namespace qel::engine
