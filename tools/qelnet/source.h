// A channel's source: a peer that holds every block, ten seconds before it is due, and calls nobody. It works on a
// thread of its own from construction to destruction; any thread may steer it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "engine/spmsg/records.h"
#include "platform/os/worker.h"
#include "tools/qelnet/operator_clock.h"

namespace qel::qelnet {

class Playout;

class Source {
public:
    Source(const Options& options, uint32_t channel, const OperatorClock& clock);

    // Returns when a viewer could start at once. Throws std::runtime_error when the source has failed instead.
    void WaitUntilReady();
    const engine::peer_addr& Address() const { return m_address; }

    // These act on the next block to be cut, which is on screen about ten seconds later.
    void CueAdBreak(std::chrono::seconds length);
    // To another picture size. The last switch must have taken effect.
    void SwitchHeader();
    // Packet times begin at 0 again, under the same header.
    void RestartTimes();

    // Of blocks, with their message heads.
    uint64_t BytesSent() const { return m_bytesSent; }
    size_t Viewers() const { return m_viewers; }

private:
    using Order = std::function<void(Playout&)>;

    void Run(std::stop_token stop);
    void SetReady();
    void Fail(std::string reason);
    void Give(Order order);
    std::vector<Order> TakeOrders();

    const SourceOptions m_options;
    const uint32_t m_channel;
    const engine::peer_addr m_address;
    const OperatorClock& m_clock;

    std::atomic<uint64_t> m_bytesSent = 0;
    std::atomic<size_t> m_viewers = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    std::optional<std::string> m_failure;
    std::vector<Order> m_orders;

    Worker m_worker;
};

}  // namespace qel::qelnet
