// The socket object over TCP.
#pragma once

#include "engine/sio/message_stream.h"
#include "engine/sio/sio.h"
#include "platform/os/socket.h"

namespace qel::engine {

class CTcpSio final : public sio {
public:
    explicit CTcpSio(Clock& clock = SystemClock()) : m_clock(clock) {}
    // Takes over a connection that is already made.
    explicit CTcpSio(Socket socket, Clock& clock = SystemClock()) : m_clock(clock), m_socket(std::move(socket)) {}
    ~CTcpSio() override { Close(); }

    bool Create() override;
    int Bind(Endpoint local) override;
    int Listen(int backlog) override;
    int Connect(Endpoint remote) override;
    int ConnectVia(Endpoint /*target*/, Endpoint /*introducer*/) override { return kSioFailed; }
    int Shutdown(int how) override;
    int Close() override;
    std::unique_ptr<sio> Accept() override;

    std::optional<Endpoint> GetPeerName() const override { return m_socket.PeerEndpoint(); }
    std::optional<Endpoint> GetSockName() const override { return m_socket.LocalEndpoint(); }
    std::optional<Endpoint> GetMappedName() const override { return std::nullopt; }

    int IsConnected() override { return int(m_socket.Connection()); }
    int IsWritable() override;
    int IsReadable() override;

    int Send(ByteView message, const Encoding& encoding = {}) override;
    int SendWhenWritable(ByteView message, const Encoding& encoding = {}) override;
    int Receive(Bytes& message, const Decoding& decoding = {}) override;

    SioKind GetKind() const override { return SioKind::Tcp; }
    uint32_t GetLinkState() const override { return 0; }
    int GetSocket() const override { return m_socket.Handle(); }
    void Wait(Milliseconds duration, std::stop_token stop = {}) override { m_clock.Sleep(duration, stop); }
    int PayloadSize() const override { return kSegmentPayload; }
    int SendRoom() const override { return kSegmentPayload; }

private:
    static constexpr int kSegmentPayload = 1440;

    Clock& SleepClock() const override { return m_clock; }
    // True when nothing is left. The sender may have no next message, so every kind of call moves the rest on.
    bool SendUnsentRest();

    Clock& m_clock;
    Socket m_socket;
    MessageStream m_received;
    Bytes m_unsentRest;  // of a message that the socket took only in part
};

}  // namespace qel::engine
