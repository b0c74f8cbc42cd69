// A control's place in the election, and its way to learn where the master's local media server listens. It outlives
// the thread that elects; any thread may ask for the port.
#pragma once

#include "localserver/local_port_sync.h"
#include "platform/os/clock.h"

namespace qel::localserver {

class CInstanceManager {
public:
    explicit CInstanceManager(Clock& clock = SystemClock()) : m_clock(clock) {}

    Role Elect(const std::string& baseName, std::stop_token stop) { return m_sync.Elect(baseName, std::move(stop)); }

    // For the window's thread: the port once a server listens on it, or 0 after two seconds without one.
    uint16_t GetPort() const;
    // For the thread that is to serve it: the port as soon as it is published, or 0 when stopped.
    uint16_t GetPort(std::stop_token stop) const { return m_sync.GetPort(std::move(stop)); }

private:
    Clock& m_clock;
    CLocalPortSync m_sync;
};

}  // namespace qel::localserver
