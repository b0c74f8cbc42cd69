#include "localserver/instance_manager.h"

namespace qel::localserver {
namespace {

constexpr auto kPortWaitLimit = 2s;
constexpr auto kPortCheckPeriod = 5ms;

}  // namespace

// A port is published before its server listens, and a slave still knows the old one for a moment after the master has
// ended. A URL built then would be refused.
uint16_t CInstanceManager::GetPort() const {
    const Milliseconds deadline = m_clock.Ticks() + kPortWaitLimit;
    do {
        if (const uint16_t port = m_sync.PublishedPort(); port != 0 && IsPortInUse(port)) return port;
        m_clock.Sleep(kPortCheckPeriod, {});
    } while (m_clock.Ticks() < deadline);
    return 0;
}

}  // namespace qel::localserver
