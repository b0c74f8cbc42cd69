/*
 * Runs one channel on a worker thread, where Run() moves blocks from a Playout, which cuts them,
 * to a SourcePeer, which serves them. Other threads never touch those two: they queue orders,
 * which Run() takes once a round, and read the counters as atomics. m_mutex guards the orders, the
 * readiness and the failure, and m_changed wakes WaitUntilReady() for either of the last two.
 */
#include "tools/qelnet/source.h"

#include "engine/sio/link_type.h"
#include "platform/os/log.h"
#include "tools/qelnet/lineup.h"
#include "tools/qelnet/source_peer.h"

namespace qel::qelnet {
namespace {

constexpr uint16_t kFirstSourcePort = 3960;
constexpr uint64_t kProtectedId = 0x5153'8000'0000'0000;  // with this third byte no viewer drops it for being slow

engine::peer_addr AddressOf(const Options& options, uint32_t channel) {
    // Each channel gets a port and an id of its own: the main channel has port 3960, the next
    // number 3961.
    const Endpoint local{options.address, uint16_t(kFirstSourcePort + channel - kMainChannel)};
    const Bytes id = ByteWriter().U64(kProtectedId + channel).Take();
    return {.id = ByteReader(id).Array<sizeof(engine::PeerId)>(),
            .external = local,
            .internal = local,
            .linkType = uint16_t(options.tcpOnly ? engine::LinkType::TcpPublic : engine::LinkType::UdpPublic)};
}

}  // namespace

Source::Source(const Options& options, uint32_t channel, const OperatorClock& clock)
    : m_options(options.sources), m_channel(channel), m_address(AddressOf(options, channel)), m_clock(clock) {
    // m_worker is the last member, so it is destroyed before the mutex, the orders and everything
    // else that its thread uses.
    m_worker.Start("qelnet-source", [this](std::stop_token stop) {
        try {
            Run(stop);
        } catch (const std::runtime_error& error) {
            Fail(fmt::format("channel {}: {}", m_channel, error.what()));
        }
    });
}

void Source::WaitUntilReady() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_ready || m_failure; });
    // Failure is tested after the wait and wins over readiness, so a source that was ready and
    // failed later throws here too.
    if (m_failure) throw std::runtime_error(*m_failure);
}

void Source::CueAdBreak(std::chrono::seconds length) {
    Give([length](Playout& playout) { playout.CueAdBreak(length); });
}

void Source::SwitchHeader() {
    Give(&Playout::SwitchHeader);
}

void Source::RestartTimes() {
    Give(&Playout::RestartTimes);
}

// The encoder ends with the thread that starts it, so the playout lives here and is steered by orders.
void Source::Run(std::stop_token stop) {
    // The peer comes first, so a port that is taken throws before the playout is built.
    SourcePeer peer(m_address, StreamIdOf(m_channel), m_options);
    Playout playout(m_options, m_channel);
    while (!stop.stop_requested()) {
        peer.Wait();
        peer.AdvanceTo(m_clock.Now());
        for (const Order& order : TakeOrders()) order(playout);
        while (auto block = peer.WantsBlock() ? playout.NextBlock() : std::nullopt) peer.Publish(std::move(*block));
        // The loop above also ends when the encoder has no block yet. Only a peer that wants no
        // more has its full lead, and that is what ready means.
        if (!peer.WantsBlock()) SetReady();
        peer.ServeViewers();
        m_bytesSent = peer.BytesSent();
        m_viewers = peer.Viewers();
    }
}

void Source::SetReady() {
    const std::scoped_lock lock(m_mutex);
    // This is called in round after round, but only the first call wakes the waiting threads.
    if (!std::exchange(m_ready, true)) m_changed.notify_all();
}

void Source::Fail(std::string reason) {
    const std::scoped_lock lock(m_mutex);
    if (m_ready) LogError("qelnet: {}", reason);  // nobody is waiting to hear it any more
    m_failure = std::move(reason);
    m_changed.notify_all();
}

void Source::Give(Order order) {
    const std::scoped_lock lock(m_mutex);
    m_orders.push_back(std::move(order));
}

std::vector<Source::Order> Source::TakeOrders() {
    const std::scoped_lock lock(m_mutex);
    // The queue is emptied under the lock but its orders run without it, so Give() never waits for
    // an order to finish.
    return std::exchange(m_orders, {});
}

}  // namespace qel::qelnet
