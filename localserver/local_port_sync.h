// The election's shared data: the port of the master's local media server. Any thread may ask for it.
#pragma once

#include <condition_variable>
#include <mutex>

#include "localserver/instance_sync.h"
#include "platform/os/random.h"

namespace qel::localserver {

// Whether something accepts connections on that port of 127.0.0.1.
bool IsPortInUse(uint16_t port);

// Keeps a port that is above 1024 and free; otherwise draws one between 1025 and 32767.
void FindFreePort(uint16_t& port, const RandomSource& random = SystemRandom);

class CLocalPortSync final : public CInstanceSync {
public:
    // Waits until a port is published; 0 when stopped.
    uint16_t GetPort(std::stop_token stop) const;
    // 0 while there is none.
    uint16_t PublishedPort() const;

private:
    size_t DataSize() const override { return sizeof m_port; }
    void OnAwaken() override { Publish(0); }
    void OnMasterInit(std::span<std::byte> view) override;
    void OnSlaveRead(std::span<const std::byte> view) override;
    void Publish(uint16_t port);

    mutable std::mutex m_mutex;
    mutable std::condition_variable_any m_portReady;
    uint16_t m_port = 0;
};

}  // namespace qel::localserver
