// The socket object over reliable UDP: one connection of a host, or its listener. Many objects share one host through
// its holder, which must outlive them. The host has no thread: it works while its objects are being asked.
#pragma once

#include <mutex>

#include "engine/sio/sio.h"
#include "platform/os/random.h"

namespace qel::engine {

class CRudpHost;
class CRudpPeer;

struct sio_udp_host {
    std::mutex mutex;  // serialises all work on the host
    std::shared_ptr<CRudpHost> host;
};

// Opens a host with room for `peerCount` connections, in place of any earlier one. 0, or kSioFailed.
int sio_create_host(sio_udp_host& holder, Endpoint local, size_t peerCount, Clock& clock = SystemClock(),
                    RandomSource random = SystemRandom);
// The port is free again once the host's socket objects are gone too.
void sio_destroy_host(sio_udp_host& holder);

class CRudpStreamSio final : public sio {
public:
    explicit CRudpStreamSio(sio_udp_host& holder) : m_holder(holder) {}
    ~CRudpStreamSio() override { Close(); }

    // False when the holder has no host.
    bool Create() override;
    int Bind(Endpoint /*local*/) override { return 0; }
    int Listen(int backlog) override;
    int Connect(Endpoint remote) override;
    int ConnectVia(Endpoint target, Endpoint introducer) override;
    int Shutdown(int /*how*/) override { return 0; }
    // What the other side has not acknowledged by now is not sent again.
    int Close() override;
    std::unique_ptr<sio> Accept() override;

    std::optional<Endpoint> GetPeerName() const override;
    std::optional<Endpoint> GetSockName() const override;
    std::optional<Endpoint> GetMappedName() const override;

    int IsConnected() override;
    int IsWritable() override;
    int IsReadable() override;

    int Send(ByteView message, const Encoding& encoding = {}) override;
    int SendWhenWritable(ByteView message, const Encoding& encoding = {}) override { return Send(message, encoding); }
    // Takes only what has already come in, so ask IsReadable first. kSioFailed when there is nothing.
    int Receive(Bytes& message, const Decoding& decoding = {}) override;

    SioKind GetKind() const override { return SioKind::ReliableUdp; }
    uint32_t GetLinkState() const override;
    int GetSocket() const override;
    void Wait(Milliseconds duration, std::stop_token stop = {}) override;
    int PayloadSize() const override;
    int SendRoom() const override;

private:
    // Our record; null once it was reset, since it may be another connection's by now.
    CRudpPeer* Peer() const;
    CRudpPeer* PumpedPeer();
    int Adopt(CRudpPeer* peer);

    sio_udp_host& m_holder;
    std::shared_ptr<CRudpHost> m_host;
    CRudpPeer* m_peer = nullptr;
    uint64_t m_generation = 0;
};

}  // namespace qel::engine
