#include "engine/rudp/peer.h"

namespace qel::engine {

void CRudpPeer::Reset() {
    m_link = {};
    ++m_generation;
}

void CRudpPeer::ClearQueues() {
    m_link.acknowledgements.clear();
    m_link.inbox.Clear();
    m_link.outbox.Clear();
}

void CRudpPeer::StartConnect(Endpoint target, uint32_t challenge) {
    m_link = {.state = PeerState::Connecting, .challenge = challenge, .address = target};
    m_link.outbox.QueueControl(rudp::Connect{{.outgoingPeerId = m_index}});
}

rudp::Command CRudpPeer::StartRendezvous(Endpoint target, Endpoint introducer, uint32_t challenge) {
    m_link = {.state = PeerState::Connecting, .challenge = challenge, .address = target};
    const rudp::Greeting greeting{.outgoingPeerId = m_index, .mtu = rudp::kMtu};
    const rudp::Command request{
        .body = rudp::RendezvousRequest{{.greeting = greeting, .introducer = introducer, .target = target}},
        .flags = 0,
        .sequence = m_link.outbox.NextControlSequence()};
    // Even when it doesn't get through, the connect opens our own router for the target's answer.
    m_link.outbox.QueueControl(rudp::Connect{greeting});
    return request;
}

void CRudpPeer::AnswerConnect(const rudp::Greeting& greeting, Endpoint from, uint32_t challenge) {
    m_link = {.state = PeerState::AcknowledgingConnect,
              .remoteId = greeting.outgoingPeerId,
              .challenge = challenge,
              .address = from};
    const rudp::Greeting echo{.outgoingPeerId = m_index,
                              .channelCount = greeting.channelCount,
                              .throttleInterval = greeting.throttleInterval,
                              .throttleAcceleration = greeting.throttleAcceleration,
                              .throttleDeceleration = greeting.throttleDeceleration};
    m_link.outbox.QueueControl(rudp::VerifyConnect{.greeting = echo, .seenFrom = from});
}

void CRudpPeer::Disconnect() {
    switch (State()) {
        case PeerState::Connected:
            ClearQueues();
            m_link.outbox.QueueControl(rudp::Disconnect{});
            m_link.state = PeerState::Disconnecting;
            break;
        case PeerState::AcknowledgingDisconnect:
        case PeerState::Zombie:
            m_link.inbox.Clear();  // nobody is left to read it, and it would hold the record for ever
            break;
        case PeerState::Connecting:
        case PeerState::AcknowledgingConnect:
        case PeerState::AwaitingAccept: Reset(); break;
        case PeerState::Free:
        case PeerState::Disconnecting: break;
    }
}

bool CRudpPeer::Claim(const rudp::PacketHeader& header, Endpoint from) {
    if (!IsListening() || from.address != m_link.address.address || header.challenge != m_link.challenge) return false;
    m_link.address.port = from.port;
    return true;
}

RudpEventType CRudpPeer::Handle(const rudp::Command& command, const rudp::PacketHeader& header, Milliseconds now) {
    RudpEventType event = RudpEventType::None;
    bool taken = true;
    if (const auto* acknowledge = std::get_if<rudp::Acknowledge>(&command.body)) {
        event = OnAcknowledge(command.channel, *acknowledge, now);
    } else if (const auto* verify = std::get_if<rudp::VerifyConnect>(&command.body)) {
        event = OnVerifyConnect(*verify);
    } else if (const auto* fragment = std::get_if<rudp::SendFragment>(&command.body)) {
        taken = m_link.inbox.AddFragment(*fragment, command.data);
    } else if (command.Is<rudp::SendReliable>()) {
        taken = m_link.inbox.AddMessage(command.sequence, command.data);
    } else if (command.Is<rudp::Disconnect>()) {
        OnDisconnect(command);
    }
    if (taken) QueueAcknowledge(command, header);
    return event;
}

RudpEventType CRudpPeer::OnAcknowledge(uint8_t channel, const rudp::Acknowledge& acknowledge, Milliseconds now) {
    const auto settled = m_link.outbox.Settle(channel, acknowledge, now);
    if (!settled) return RudpEventType::None;
    if (State() == PeerState::AcknowledgingConnect && std::holds_alternative<rudp::VerifyConnect>(*settled)) {
        m_link.state = PeerState::AwaitingAccept;
        return RudpEventType::Connect;
    }
    if (State() == PeerState::Disconnecting && std::holds_alternative<rudp::Disconnect>(*settled)) {
        Reset();
        return RudpEventType::Disconnect;
    }
    return RudpEventType::None;
}

RudpEventType CRudpPeer::OnVerifyConnect(const rudp::VerifyConnect& verify) {
    if (State() != PeerState::Connecting) return RudpEventType::None;
    ClearQueues();  // the connect counts as acknowledged
    m_link.remoteId = verify.greeting.outgoingPeerId;
    m_link.mappedAddress = verify.seenFrom;
    m_link.state = PeerState::Connected;
    return RudpEventType::Connect;
}

void CRudpPeer::OnDisconnect(const rudp::Command& command) {
    if (State() == PeerState::Connected) {
        m_link.state = command.WantsAcknowledge() ? PeerState::AcknowledgingDisconnect : PeerState::Zombie;
    } else if (State() != PeerState::AcknowledgingDisconnect) {  // a duplicate must not cost the unread messages
        Reset();
    }
}

void CRudpPeer::QueueAcknowledge(const rudp::Command& command, const rudp::PacketHeader& header) {
    if (!command.WantsAcknowledge() || !IsListening() || State() == PeerState::Disconnecting) return;
    if (State() == PeerState::AcknowledgingDisconnect && !command.Is<rudp::Disconnect>()) return;
    m_link.acknowledgements.push_back(
        {.body = rudp::Acknowledge{command.sequence, header.sentTime}, .channel = command.channel, .flags = 0});
}

bool CRudpPeer::KeepUp(Milliseconds now) {
    if (State() == PeerState::AcknowledgingDisconnect) return true;
    const bool alive = State() == PeerState::Zombie ? HasMessage() : m_link.outbox.RepeatOverdue(now);
    if (!alive) {
        Reset();
    } else if (m_link.outbox.IsIdle() && now >= m_link.outbox.NextDeadline()) {
        m_link.outbox.QueueControl(rudp::Ping{});
    }
    return alive;
}

bool CRudpPeer::BuildDatagram(rudp::DatagramWriter& datagram, Milliseconds now) {
    auto& acknowledgements = m_link.acknowledgements;
    if (!IsListening() || (acknowledgements.empty() && !HasWaitingCommands())) return false;

    datagram.Start(Header(now));
    auto added = acknowledgements.begin();
    while (added != acknowledgements.end() && datagram.Add(*added)) ++added;
    acknowledgements.erase(acknowledgements.begin(), added);

    if (State() != PeerState::AcknowledgingDisconnect) {
        m_link.outbox.Fill(datagram, now);
    } else if (acknowledgements.empty()) {  // the disconnect's was the last to be queued
        m_link.state = PeerState::Zombie;
    }
    return !datagram.IsEmpty();
}

rudp::PacketHeader CRudpPeer::Header(Milliseconds now) const {
    return {.peerId = m_link.remoteId, .sentTime = uint32_t(now.count()), .challenge = m_link.challenge};
}

Milliseconds CRudpPeer::NextDeadline() const {
    // A zombie goes as soon as its reader has taken the last message.
    return State() == PeerState::Zombie ? Milliseconds::min() : m_link.outbox.NextDeadline();
}

}  // namespace qel::engine
