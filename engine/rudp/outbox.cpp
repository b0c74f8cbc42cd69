#include "engine/rudp/outbox.h"

namespace qel::engine::rudp {
namespace {

constexpr size_t kMaxBytesWaiting = 655'351;
constexpr int kTimeoutLimitFactor = 32;
constexpr Milliseconds kLongestSilence = 30s;
constexpr Milliseconds kSilenceAtTimeoutLimit = 5s;
constexpr Milliseconds kPingPeriod = 5s;
// Times on the wire are 32 bits and wrap; one that seems a day old lies in the future.
constexpr Milliseconds kWireTimeHorizon = 24h;

}  // namespace

void Outbox::QueueControl(const Command::Body& body) {
    m_waiting.push_back({.command = {.body = body, .sequence = NextControlSequence()}});
}

bool Outbox::QueueMessage(ByteView message) {
    if (m_bytesWaiting >= kMaxBytesWaiting) return false;
    const auto packet = std::make_shared<const Bytes>(ToBytes(message));
    SendFragment fragment{.startSequence = m_dataSequence + 1,
                          .count = uint32_t((message.size() + kFragmentSize - 1) / kFragmentSize),
                          .totalLength = uint32_t(message.size())};
    for (ByteReader rest(*packet); rest.Remaining() > 0; ++fragment.number) {
        fragment.offset = uint32_t(rest.Position());
        const Command command{.body = fragment.count > 1 ? Command::Body(fragment) : SendReliable{},
                              .channel = kDataChannel,
                              .sequence = ++m_dataSequence,
                              .data = rest.Take(std::min(rest.Remaining(), kFragmentSize))};
        m_waiting.push_back({.command = command, .packet = packet});
    }
    m_bytesWaiting += message.size();
    return true;
}

void Outbox::Clear() {
    m_waiting.clear();
    m_sent.clear();
    m_bytesWaiting = m_bytesInFlight = 0;
}

void Outbox::Fill(DatagramWriter& datagram, Milliseconds now) {
    while (!m_waiting.empty()) {
        Outgoing& next = m_waiting.front();
        const size_t size = next.command.data.size();
        if ((size > 0 && m_bytesInFlight + size > m_congestion.Window()) || !datagram.Add(next.command)) return;
        if (next.timeout == 0ms) {
            next.timeout = m_congestion.RetransmissionTimeout();
            next.timeoutLimit = kTimeoutLimitFactor * next.timeout;
        }
        next.sentTime = now;
        m_bytesWaiting -= size;
        m_bytesInFlight += size;
        m_sent.splice(m_sent.end(), m_waiting, m_waiting.begin());
    }
}

std::optional<Command::Body> Outbox::Settle(uint8_t channel, const Acknowledge& acknowledge, Milliseconds now) {
    const Milliseconds roundTrip(uint32_t(now.count()) - acknowledge.sentTime);
    if (roundTrip >= kWireTimeHorizon) return std::nullopt;

    const auto remove = [&](Queue& queue, size_t& bytes) -> std::optional<Command::Body> {
        const auto found = std::ranges::find_if(queue, [&](const Outgoing& entry) {
            return entry.command.sequence == acknowledge.sequence && entry.command.channel == channel;
        });
        if (found == queue.end()) return std::nullopt;
        const Command::Body body = found->command.body;
        bytes -= found->command.data.size();
        queue.erase(found);
        return body;
    };
    auto settled = remove(m_sent, m_bytesInFlight);
    if (!settled) settled = remove(m_waiting, m_bytesWaiting);  // the answer came late, and it waits to be repeated
    if (!settled) return std::nullopt;

    m_unansweredSince.reset();
    m_lastAcknowledged = now;
    // The time is the other side's word. Hours of it would put off the give-up, and hold the record, as long.
    m_congestion.OnAcknowledged(std::min(roundTrip, kLongestSilence));
    return settled;
}

bool Outbox::RepeatOverdue(Milliseconds now) {
    if (now < NextDeadline()) return true;
    for (auto next = m_sent.begin(); next != m_sent.end();) {
        const auto entry = next++;
        if (now - entry->sentTime < entry->timeout) continue;
        if (ShouldGiveUp(*entry, now)) return false;
        Requeue(entry);
    }
    return true;
}

bool Outbox::ShouldGiveUp(const Outgoing& overdue, Milliseconds now) {
    m_unansweredSince = std::min(m_unansweredSince.value_or(now), overdue.sentTime);
    const bool atLimit = overdue.timeout >= overdue.timeoutLimit;
    return now - *m_unansweredSince >= (atLimit ? kSilenceAtTimeoutLimit : kLongestSilence);
}

void Outbox::Requeue(Queue::iterator overdue) {
    m_bytesInFlight -= overdue->command.data.size();
    m_bytesWaiting += overdue->command.data.size();
    overdue->timeout *= 2;
    m_congestion.OnTimeout();
    const auto isLater = [&](const Outgoing& entry) { return entry.command.sequence > overdue->command.sequence; };
    m_waiting.splice(std::ranges::find_if(m_waiting, isLater), m_sent, overdue);
}

Milliseconds Outbox::NextDeadline() const {
    if (!m_sent.empty()) return m_sent.front().sentTime + m_sent.front().timeout;
    return m_lastAcknowledged ? *m_lastAcknowledged + kPingPeriod : Milliseconds::min();
}

}  // namespace qel::engine::rudp
