#include "engine/rudp/stream_sio.h"

#include "engine/rudp/host.h"

namespace qel::engine {
namespace {

constexpr uint32_t kLinkStateMark = 0x0F0000;

PeerState StateOf(const CRudpPeer* peer) {
    return peer != nullptr ? peer->State() : PeerState::Free;
}

}  // namespace

int sio_create_host(sio_udp_host& holder, Endpoint local, size_t peerCount, Clock& clock, RandomSource random) {
    const std::lock_guard lock(holder.mutex);
    holder.host = std::make_shared<CRudpHost>(clock, std::move(random));
    if (!holder.host->Open(local, peerCount)) holder.host.reset();
    return holder.host ? 0 : kSioFailed;
}

void sio_destroy_host(sio_udp_host& holder) {
    const std::lock_guard lock(holder.mutex);
    holder.host.reset();
}

bool CRudpStreamSio::Create() {
    Close();
    const std::lock_guard lock(m_holder.mutex);
    m_host = m_holder.host;
    return m_host != nullptr;
}

CRudpPeer* CRudpStreamSio::Peer() const {
    return m_peer != nullptr && m_peer->Generation() == m_generation ? m_peer : nullptr;
}

CRudpPeer* CRudpStreamSio::PumpedPeer() {
    if (m_host) m_host->Pump();
    return Peer();
}

int CRudpStreamSio::Adopt(CRudpPeer* peer) {
    if (peer == nullptr) return kSioFailed;
    m_peer = peer;
    m_generation = peer->Generation();
    m_host->Pump();
    return 0;
}

int CRudpStreamSio::Listen(int /*backlog*/) {
    return Close();  // a listener is an object without a connection
}

int CRudpStreamSio::Connect(Endpoint remote) {
    const std::lock_guard lock(m_holder.mutex);
    return Adopt(m_host ? m_host->Connect(remote) : nullptr);
}

int CRudpStreamSio::ConnectVia(Endpoint target, Endpoint introducer) {
    const std::lock_guard lock(m_holder.mutex);
    return Adopt(m_host ? m_host->ConnectVia(target, introducer) : nullptr);
}

int CRudpStreamSio::Close() {
    const std::lock_guard lock(m_holder.mutex);
    if (Peer() != nullptr && Peer()->HasWaitingCommands()) m_host->Pump();
    if (Peer() != nullptr) m_host->Disconnect(*Peer());
    m_peer = nullptr;
    PumpedPeer();
    return 0;
}

std::unique_ptr<sio> CRudpStreamSio::Accept() {
    const std::lock_guard lock(m_holder.mutex);
    if (!m_host) return nullptr;
    // The listener is asked after each poll, so it must really empty the socket or the next poll returns at once.
    m_host->Service();
    CRudpPeer* peer = m_host->Accept();
    if (peer == nullptr) return nullptr;
    auto accepted = std::make_unique<CRudpStreamSio>(m_holder);
    accepted->m_host = m_host;
    accepted->Adopt(peer);
    return accepted;
}

std::optional<Endpoint> CRudpStreamSio::GetPeerName() const {
    const std::lock_guard lock(m_holder.mutex);
    return Peer() != nullptr ? std::optional(Peer()->Address()) : std::nullopt;
}

std::optional<Endpoint> CRudpStreamSio::GetSockName() const {
    return m_host ? m_host->UdpSocket().Local() : std::nullopt;
}

std::optional<Endpoint> CRudpStreamSio::GetMappedName() const {
    const std::lock_guard lock(m_holder.mutex);
    return Peer() != nullptr ? std::optional(Peer()->MappedAddress()) : std::nullopt;
}

int CRudpStreamSio::IsConnected() {
    const std::lock_guard lock(m_holder.mutex);
    const PeerState state = StateOf(PumpedPeer());
    if (state == PeerState::Free) return kSioFailed;
    return state == PeerState::Connected || state == PeerState::Zombie ? 1 : 0;
}

int CRudpStreamSio::IsWritable() {
    const std::lock_guard lock(m_holder.mutex);
    const CRudpPeer* peer = PumpedPeer();
    if (StateOf(peer) != PeerState::Connected) return kSioFailed;
    return peer->SendRoom() > 0 ? 1 : 0;
}

int CRudpStreamSio::IsReadable() {
    const std::lock_guard lock(m_holder.mutex);
    CRudpPeer* peer = PumpedPeer();
    if (peer == nullptr) return kSioFailed;
    return peer->HasMessage() ? 1 : 0;
}

int CRudpStreamSio::Send(ByteView message, const Encoding& encoding) {
    const std::lock_guard lock(m_holder.mutex);
    CRudpPeer* peer = Peer();
    if (peer == nullptr) return kErrClosed;
    if (peer->State() != PeerState::Connected) return kSioFailed;

    Bytes storage;
    ByteView wire;
    const int length = EncodeMessage(message, encoding, storage, wire);
    if (length <= 0) return length;
    const bool taken = m_host->Send(*peer, wire);
    m_host->Pump();
    return taken ? length : kSioFailed;
}

int CRudpStreamSio::Receive(Bytes& message, const Decoding& decoding) {
    const std::lock_guard lock(m_holder.mutex);
    if (Peer() == nullptr) return 0;
    const auto packet = Peer()->TakeMessage();
    if (!packet) return kSioFailed;
    const auto decoded = DecodeMessage(*packet, decoding.key, message);
    if (!decoded) return 0;
    if (decoding.modeFound != nullptr) *decoding.modeFound = decoded->mode;
    return int(message.size());
}

uint32_t CRudpStreamSio::GetLinkState() const {
    const std::lock_guard lock(m_holder.mutex);
    const uint8_t index = m_peer != nullptr ? uint8_t(m_peer->Index()) : 0;
    return kLinkStateMark | uint32_t(index) << 8 | uint32_t(StateOf(Peer()));
}

int CRudpStreamSio::GetSocket() const {
    return m_host ? m_host->UdpSocket().Handle() : -1;
}

void CRudpStreamSio::Wait(Milliseconds duration, std::stop_token stop) {
    if (!m_host) return SleepMicro(duration, stop);
    const std::lock_guard lock(m_holder.mutex);
    m_host->Service(duration, stop);
}

int CRudpStreamSio::PayloadSize() const {
    return rudp::kFragmentSize;
}

int CRudpStreamSio::SendRoom() const {
    const std::lock_guard lock(m_holder.mutex);
    return Peer() != nullptr ? Peer()->SendRoom() : 0;
}

}  // namespace qel::engine
