#include "localserver/local_port_sync.h"

#include "platform/os/socket.h"

namespace qel::localserver {
namespace {

constexpr uint16_t kLastReservedPort = 1024;
constexpr uint16_t kFirstEphemeralPort = 32768;
constexpr auto kProbeLimit = 100ms;  // on loopback the answer comes at once, unless the listener's backlog is full

uint16_t ReadPort(ByteView view) {
    return ByteReader(view, std::endian::native).U16();
}

}  // namespace

bool IsPortInUse(uint16_t port) {
    return Socket::Tcp().ConnectWithin({kLoopbackAddress, port}, kProbeLimit);
}

void FindFreePort(uint16_t& port, const RandomSource& random) {
    while (port <= kLastReservedPort || IsPortInUse(port)) port = uint16_t(random() % kFirstEphemeralPort);
}

uint16_t CLocalPortSync::GetPort(std::stop_token stop) const {
    std::unique_lock lock(m_mutex);
    m_portReady.wait(lock, stop, [this] { return m_port != 0; });
    return stop.stop_requested() ? 0 : m_port;
}

uint16_t CLocalPortSync::PublishedPort() const {
    const std::scoped_lock lock(m_mutex);
    return m_port;
}

void CLocalPortSync::OnMasterInit(std::span<std::byte> view) {
    uint16_t port = ReadPort(view);
    FindFreePort(port);
    std::ranges::copy(ByteWriter(std::endian::native).U16(port).View(), view.begin());
    Publish(port);
}

// It reads 0 when a successor hasn't written its port yet; the successor's pulse then brings this slave here again.
void CLocalPortSync::OnSlaveRead(std::span<const std::byte> view) {
    Publish(ReadPort(view));
}

void CLocalPortSync::Publish(uint16_t port) {
    const std::scoped_lock lock(m_mutex);
    m_port = port;
    m_portReady.notify_all();
}

}  // namespace qel::localserver
