// What a connection has learnt about its path: how long an answer takes, and how much may be under way.
#pragma once

#include "engine/rudp/wire.h"
#include "platform/os/clock.h"

namespace qel::engine::rudp {

class Congestion {
public:
    size_t Window() const { return m_window; }
    Milliseconds RetransmissionTimeout() const { return m_roundTrip + 4 * m_variance; }

    void OnAcknowledged(Milliseconds roundTrip) {
        m_variance -= m_variance / 4;
        m_roundTrip += (roundTrip - m_roundTrip) / 8;
        m_variance += std::chrono::abs(roundTrip - m_roundTrip) / 4;
        m_window += m_window < m_slowStartThreshold ? kSegment : kSegment * kSegment / m_window;
    }

    void OnTimeout() {
        m_slowStartThreshold = std::max(m_window / 2, 2 * kSegment);
        m_window = kSegment;
    }

private:
    static constexpr size_t kSegment = kMtu - kPacketHeaderSize - kCommandHeaderSize;

    size_t m_window = kMtu;
    size_t m_slowStartThreshold = 65'535;
    Milliseconds m_roundTrip = 500ms;
    Milliseconds m_variance = 0ms;
};

}  // namespace qel::engine::rudp
