// Tells a host which of its steps are worth running. The engine pumps a host tens of thousands of times a second, and
// nearly always for nothing. Each host has its own.
#pragma once

#include "platform/os/clock.h"

namespace qel::engine {

class CRudpScheduler {
public:
    explicit CRudpScheduler(const Clock& clock) : m_clock(clock) {}

    void StartService() { m_serviceTime = m_clock.Ticks(); }
    Milliseconds ServiceTime() const { return m_serviceTime; }

    // The records are visited when one was given work, or its deadline has come.
    bool ArePeersDue() const { return m_serviceTime >= m_peersDue; }
    void VisitPeersAt(Milliseconds time) { m_peersDue = time; }
    void VisitPeersSoon() { m_peersDue = Milliseconds::min(); }

    // A socket that was empty a moment ago isn't worth a system call: to the peers the datagram is that much later.
    void NoteSocketEmpty() {
        m_emptyAt = m_serviceTime;
        m_quietUntil = std::chrono::steady_clock::now() + kQuietSpell;
    }
    bool WasSocketJustEmpty() const {
        return m_serviceTime == m_emptyAt && std::chrono::steady_clock::now() < m_quietUntil;
    }

private:
    static constexpr auto kQuietSpell = 100us;

    const Clock& m_clock;
    Milliseconds m_serviceTime{};
    Milliseconds m_peersDue = Milliseconds::max();
    Milliseconds m_emptyAt{};
    std::chrono::steady_clock::time_point m_quietUntil;
};

}  // namespace qel::engine
