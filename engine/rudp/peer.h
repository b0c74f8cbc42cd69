// One record of a host's table: the state of one connection. It knows no socket, and belongs to its host's thread.
#pragma once

#include <vector>

#include "engine/rudp/inbox.h"
#include "engine/rudp/outbox.h"

namespace qel::engine {

// The console shows these values.
enum class PeerState : uint8_t {
    Free = 0,
    Connecting = 1,
    AcknowledgingConnect = 2,
    Connected = 8,
    Disconnecting = 16,
    AcknowledgingDisconnect = 32,
    Zombie = 64,  // closed by the other side, with messages still to be read
    AwaitingAccept = 136,
};

enum class RudpEventType { None = 0, Connect = 1, Disconnect = 2 };

class CRudpPeer {
public:
    explicit CRudpPeer(uint16_t index) : m_index(index) {}

    uint16_t Index() const { return m_index; }
    // Changes whenever a connection ends, so that it tells a record's connections apart.
    uint64_t Generation() const { return m_generation; }
    PeerState State() const { return m_link.state; }
    Endpoint Address() const { return m_link.address; }
    Endpoint MappedAddress() const { return m_link.mappedAddress; }
    uint32_t Challenge() const { return m_link.challenge; }
    int SendRoom() const { return m_link.outbox.Room(); }
    bool HasWaitingCommands() const { return m_link.outbox.HasWaiting(); }

    bool HasMessage() { return m_link.inbox.HasMessage(); }
    std::optional<Bytes> TakeMessage() { return m_link.inbox.TakeMessage(); }

private:
    // Whatever gives the record something to send goes through the host, which must know when to look at it.
    friend class CRudpHost;

    struct Link {
        PeerState state = PeerState::Free;
        uint16_t remoteId = rudp::kUnknownPeer;
        uint32_t challenge = 0;
        Endpoint address;
        Endpoint mappedAddress;
        std::vector<rudp::Command> acknowledgements;
        rudp::Inbox inbox;
        rudp::Outbox outbox;
    };

    void Reset();
    void ClearQueues();

    void StartConnect(Endpoint target, uint32_t challenge);
    // Gives the request for the introducer, which is sent only once.
    rudp::Command StartRendezvous(Endpoint target, Endpoint introducer, uint32_t challenge);
    void AnswerConnect(const rudp::Greeting& greeting, Endpoint from, uint32_t challenge);
    void Accept() { m_link.state = PeerState::Connected; }
    bool Send(ByteView packet) { return State() == PeerState::Connected && m_link.outbox.QueueMessage(packet); }
    void Disconnect();

    bool IsListening() const { return State() != PeerState::Free && State() != PeerState::Zombie; }
    // Whether a datagram is this connection's. If so its source port is followed, since a router may have changed it.
    bool Claim(const rudp::PacketHeader& header, Endpoint from);
    RudpEventType Handle(const rudp::Command& command, const rudp::PacketHeader& header, Milliseconds now);
    RudpEventType OnAcknowledge(uint8_t channel, const rudp::Acknowledge& acknowledge, Milliseconds now);
    RudpEventType OnVerifyConnect(const rudp::VerifyConnect& verify);
    void OnDisconnect(const rudp::Command& command);
    void QueueAcknowledge(const rudp::Command& command, const rudp::PacketHeader& header);

    // Repeats and pings as the time demands. False when the connection is over, and the record free.
    bool KeepUp(Milliseconds now);
    // False when there is nothing to send.
    bool BuildDatagram(rudp::DatagramWriter& datagram, Milliseconds now);
    rudp::PacketHeader Header(Milliseconds now) const;
    // Until then KeepUp has nothing to do, unless something is sent or received.
    Milliseconds NextDeadline() const;

    uint16_t m_index;
    uint64_t m_generation = 0;
    Link m_link;
};

}  // namespace qel::engine
