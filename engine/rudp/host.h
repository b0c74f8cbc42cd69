// A reliable-UDP host: one socket and a fixed table of connection records. It works only while it is serviced, and
// belongs to one thread at a time; hosts share nothing.
#pragma once

#include <deque>

#include "engine/rudp/peer.h"
#include "engine/rudp/scheduler.h"
#include "engine/rudp/udp_socket.h"
#include "platform/os/random.h"

namespace qel::engine {

struct RudpEvent {
    RudpEventType type = RudpEventType::None;
    CRudpPeer* peer = nullptr;
};

class CRudpHost {
public:
    explicit CRudpHost(const Clock& clock = SystemClock(), RandomSource random = SystemRandom)
        : m_scheduler(clock), m_random(std::move(random)) {}

    // Once, before anything else.
    bool Open(Endpoint local, size_t peerCount);
    const CUdpSocket& UdpSocket() const { return m_socket; }

    // Null when no record is free.
    CRudpPeer* Connect(Endpoint target);
    CRudpPeer* ConnectVia(Endpoint target, Endpoint introducer);
    // Null when nobody waits.
    CRudpPeer* Accept();
    // False unless the peer is connected and its queue has room. The packet is at most kMaxEncodedSize long.
    bool Send(CRudpPeer& peer, ByteView packet);
    void Disconnect(CRudpPeer& peer);

    // Sends and receives until there is an event, the time is up or the wait is stopped.
    RudpEvent Service(Milliseconds timeout = 0ms, std::stop_token stop = {});
    // For those who watch states, not events, and ask all the time: with nothing to do it costs next to nothing.
    void Pump();

private:
    CRudpPeer* TakeFreeRecord();
    void Report(RudpEventType type, CRudpPeer& peer);

    void RunSteps();
    void VisitPeers();
    void ReceiveDatagrams();
    void ReadDatagram(ByteView bytes, Endpoint from);
    bool HandleStranger(const rudp::Command& command, const rudp::PacketHeader& header, Endpoint from);
    void AnswerConnect(const rudp::Command& command, const rudp::Greeting& greeting, const rudp::PacketHeader& header,
                       Endpoint from);
    void SendAlone(const rudp::Command& command, const rudp::PacketHeader& header, Endpoint to);

    CRudpScheduler m_scheduler;
    RandomSource m_random;
    CUdpSocket m_socket;
    rudp::DatagramWriter m_datagram;
    std::vector<CRudpPeer> m_peers;   // by peer id
    std::vector<CRudpPeer*> m_inUse;  // a record that was freed stays until the next visit
    size_t m_nextPeer = 0;
    std::deque<RudpEvent> m_events;
};

}  // namespace qel::engine
