// The sending half of a connection: numbers commands, lets them out as the window allows and repeats them until they
// are acknowledged. It belongs to its host's thread.
#pragma once

#include <list>
#include <memory>

#include "engine/rudp/congestion.h"

namespace qel::engine::rudp {

class Outbox {
public:
    uint32_t NextControlSequence() { return ++m_controlSequence; }
    void QueueControl(const Command::Body& body);
    // False while too much waits already.
    bool QueueMessage(ByteView message);
    void Clear();

    // Adds the waiting commands that the datagram and the window have room for.
    void Fill(DatagramWriter& datagram, Milliseconds now);
    // Gives the command that is settled by this, if any.
    std::optional<Command::Body> Settle(uint8_t channel, const Acknowledge& acknowledge, Milliseconds now);
    // Queues again what has gone unanswered. False when it is time to give up on the other side.
    bool RepeatOverdue(Milliseconds now);

    // When the oldest unanswered command runs out or, on a silent connection, when a ping should go.
    Milliseconds NextDeadline() const;
    bool IsIdle() const { return m_waiting.empty() && m_sent.empty(); }
    bool HasWaiting() const { return !m_waiting.empty(); }
    int Room() const { return int(m_congestion.Window()) - int(m_bytesWaiting + m_bytesInFlight); }

private:
    struct Outgoing {
        Command command;
        std::shared_ptr<const Bytes> packet;  // what the command's data lies in; fragments share it
        Milliseconds sentTime{};
        Milliseconds timeout{};  // zero until it first leaves
        Milliseconds timeoutLimit{};
    };
    using Queue = std::list<Outgoing>;

    bool ShouldGiveUp(const Outgoing& overdue, Milliseconds now);
    void Requeue(Queue::iterator overdue);

    Queue m_waiting;
    Queue m_sent;
    size_t m_bytesWaiting = 0;
    size_t m_bytesInFlight = 0;
    uint32_t m_controlSequence = 0;
    uint32_t m_dataSequence = 0;
    Congestion m_congestion;
    std::optional<Milliseconds> m_lastAcknowledged;
    std::optional<Milliseconds> m_unansweredSince;  // when the oldest command that ran out had left
};

}  // namespace qel::engine::rudp
