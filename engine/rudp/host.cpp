#include "engine/rudp/host.h"

namespace qel::engine {
namespace {

// A flood must not keep the thread from its other work.
constexpr int kDatagramsPerStep = 256;

bool IsFree(const CRudpPeer* peer) {
    return peer->State() == PeerState::Free;
}

}  // namespace

bool CRudpHost::Open(Endpoint local, size_t peerCount) {
    if (peerCount > rudp::kUnknownPeer || !m_socket.Open(local)) return false;
    m_peers.reserve(peerCount);
    for (size_t index = 0; index < peerCount; ++index) m_peers.emplace_back(uint16_t(index));
    return true;
}

CRudpPeer* CRudpHost::TakeFreeRecord() {
    std::erase_if(m_inUse, IsFree);
    if (m_inUse.size() == m_peers.size()) return nullptr;
    CRudpPeer* peer = nullptr;
    do {
        peer = &m_peers[m_nextPeer];
        m_nextPeer = (m_nextPeer + 1) % m_peers.size();
    } while (!IsFree(peer));
    m_scheduler.VisitPeersSoon();
    return m_inUse.emplace_back(peer);
}

CRudpPeer* CRudpHost::Connect(Endpoint target) {
    CRudpPeer* peer = TakeFreeRecord();
    if (peer != nullptr) peer->StartConnect(target, m_random());
    return peer;
}

CRudpPeer* CRudpHost::ConnectVia(Endpoint target, Endpoint introducer) {
    CRudpPeer* peer = TakeFreeRecord();
    if (peer == nullptr) return nullptr;
    m_scheduler.StartService();
    const rudp::Command request = peer->StartRendezvous(target, introducer, m_random());
    SendAlone(request, peer->Header(m_scheduler.ServiceTime()), introducer);
    return peer;
}

CRudpPeer* CRudpHost::Accept() {
    CRudpPeer* first = nullptr;
    for (CRudpPeer* peer : m_inUse) {
        if (peer->State() == PeerState::AwaitingAccept && (first == nullptr || peer < first)) first = peer;
    }
    if (first != nullptr) first->Accept();
    return first;
}

bool CRudpHost::Send(CRudpPeer& peer, ByteView packet) {
    m_scheduler.VisitPeersSoon();
    return peer.Send(packet);
}

void CRudpHost::Disconnect(CRudpPeer& peer) {
    m_scheduler.VisitPeersSoon();
    peer.Disconnect();
}

RudpEvent CRudpHost::Service(Milliseconds timeout, std::stop_token stop) {
    // The wait is the socket's, so it takes real time whichever clock the connections go by.
    const Milliseconds deadline = SystemClock().Ticks() + timeout;
    // An event that an earlier step found waits its turn behind this service's work, not in place of it.
    for (;;) {
        m_scheduler.StartService();
        RunSteps();
        if (!m_events.empty()) break;
        const Milliseconds left = deadline - SystemClock().Ticks();
        if (left <= 0ms || !m_socket.Wait(left, stop)) return {};
    }
    const RudpEvent event = m_events.front();
    m_events.pop_front();
    return event;
}

void CRudpHost::Pump() {
    m_scheduler.StartService();
    if (m_scheduler.WasSocketJustEmpty()) {
        VisitPeers();
    } else {
        RunSteps();
    }
    if (!m_events.empty()) m_events.clear();
}

void CRudpHost::Report(RudpEventType type, CRudpPeer& peer) {
    if (type != RudpEventType::None) m_events.push_back({type, &peer});
}

void CRudpHost::RunSteps() {
    ReceiveDatagrams();  // first, so that a command whose answer lies in the socket isn't taken for lost
    VisitPeers();
}

void CRudpHost::VisitPeers() {
    if (!m_scheduler.ArePeersDue()) return;
    const Milliseconds now = m_scheduler.ServiceTime();
    Milliseconds nextVisit = Milliseconds::max();
    std::erase_if(m_inUse, IsFree);
    for (CRudpPeer* peer : m_inUse) {
        if (!peer->KeepUp(now)) {
            Report(RudpEventType::Disconnect, *peer);
            continue;
        }
        while (peer->BuildDatagram(m_datagram, now)) m_socket.Send(m_datagram.View(), peer->Address());
        nextVisit = std::min(nextVisit, peer->NextDeadline());
    }
    m_scheduler.VisitPeersAt(nextVisit);
}

void CRudpHost::ReceiveDatagrams() {
    for (int count = 0; count < kDatagramsPerStep; ++count) {
        const auto datagram = m_socket.Receive();
        if (!datagram) return m_scheduler.NoteSocketEmpty();
        ReadDatagram(datagram->bytes, datagram->from);
    }
}

void CRudpHost::ReadDatagram(ByteView bytes, Endpoint from) {
    if (bytes.size() < rudp::kPacketHeaderSize) return;
    rudp::DatagramReader datagram(bytes);
    const rudp::PacketHeader& header = datagram.Header();
    if (header.peerId == rudp::kUnknownPeer) {
        while (const auto command = datagram.Next()) {
            if (!HandleStranger(*command, header, from)) break;
        }
        return;
    }

    if (header.peerId >= m_peers.size() || !m_peers[header.peerId].Claim(header, from)) return;
    CRudpPeer& peer = m_peers[header.peerId];
    m_scheduler.VisitPeersSoon();
    for (auto command = datagram.Next(); command && peer.IsListening(); command = datagram.Next()) {
        Report(peer.Handle(*command, header, m_scheduler.ServiceTime()), peer);
    }
}

// False for a command that only a known peer may send.
bool CRudpHost::HandleStranger(const rudp::Command& command, const rudp::PacketHeader& header, Endpoint from) {
    if (const auto* connect = std::get_if<rudp::Connect>(&command.body)) {
        AnswerConnect(command, *connect, header, from);
    } else if (const auto* introduction = std::get_if<rudp::Introduction>(&command.body)) {
        AnswerConnect(command, introduction->greeting, header, introduction->requester);
    } else if (const auto* request = std::get_if<rudp::RendezvousRequest>(&command.body)) {
        rudp::Introduction passedOn{*request};
        passedOn.requester = from;
        rudp::Command forward = command;
        forward.body = passedOn;
        SendAlone(forward, header, request->target);
    } else {
        return false;
    }
    return true;
}

void CRudpHost::AnswerConnect(const rudp::Command& command, const rudp::Greeting& greeting,
                              const rudp::PacketHeader& header, Endpoint from) {
    const auto isThisConnection = [&](const CRudpPeer* peer) {
        return !IsFree(peer) && peer->Address() == from && peer->Challenge() == header.challenge;
    };
    CRudpPeer* peer = std::ranges::any_of(m_inUse, isThisConnection) ? nullptr : TakeFreeRecord();
    if (peer == nullptr) return;
    peer->AnswerConnect(greeting, from, header.challenge);
    peer->QueueAcknowledge(command, header);
}

void CRudpHost::SendAlone(const rudp::Command& command, const rudp::PacketHeader& header, Endpoint to) {
    m_datagram.Start(header);
    m_datagram.Add(command);
    m_socket.Send(m_datagram.View(), to);
}

}  // namespace qel::engine
