// The updater's life, and when its worker asks for what.
#include "channels/channel_updater.h"

#include <system_error>

namespace qel::channels {
namespace {

constexpr std::chrono::seconds kDefaultPeriod = 1min;
constexpr std::chrono::seconds kPeerServicesPeriod = 5min;
constexpr Milliseconds kSleepStep = 100ms;  // how soon a sign-in or a sign-out is noticed

std::chrono::seconds OrDefault(std::chrono::seconds period) {
    return period > 0s ? period : kDefaultPeriod;
}

// Something that is due at once, and then every so many ticks: at most once in each.
class Cadence {
public:
    Cadence(std::chrono::seconds period, std::chrono::seconds tick) : m_ticks(std::max<int64_t>(period / tick, 1)) {}

    bool IsDue() const { return m_ticksLeft <= 0; }
    void Restart() { m_ticksLeft = m_ticks; }
    void CountTick() { --m_ticksLeft; }

private:
    int64_t m_ticks;
    int64_t m_ticksLeft = 0;
};

}  // namespace

struct CChannelUpdater::Schedule {
    std::chrono::seconds tick;
    Cadence list;
    Cadence peerServices;
    Cadence subscriptions;
    bool wasSignedIn = false;
};

CChannelUpdater::CChannelUpdater(const Deployment& deployment, Clock& clock, RandomSource random)
    : m_clock(clock), m_peerServices(deployment.hosts.peer), m_rotation(std::move(random)) {}

int CChannelUpdater::Init(UpdaterSettings settings, IUpdateListener& listener) {
    for (const ServiceRecord& record : settings.servers) {
        if (auto server = std::dynamic_pointer_cast<const ChannelServiceRecord>(record)) m_servers.push_back(server);
    }
    if (m_servers.empty()) return -1;

    m_settings = std::move(settings);
    m_listState.country = m_settings.country;
    m_notifier.AddListener(listener);
    LoadCaches();
    try {
        m_worker.Start("channels", [this](std::stop_token stop) { WorkerThread(std::move(stop)); });
    } catch (const std::system_error&) {
        return -1;
    }
    return 0;
}

std::optional<std::string> CChannelUpdater::GetChannelUrl(uint32_t id) const {
    const auto address = m_store.GetStreamAddress(id);
    if (!address) return std::nullopt;
    return m_peerServices.GetCurrent() + address->ToString();
}

void CChannelUpdater::SetUser(uint64_t userId, bool signedIn) {
    m_userId = userId;
    m_signedIn = signedIn;
}

void CChannelUpdater::WorkerThread(std::stop_token stop) {
    const std::chrono::seconds tick = OrDefault(m_settings.tickPeriod);
    Schedule schedule{.tick = tick,
                      .list = {OrDefault(m_settings.listPeriod), tick},
                      .peerServices = {kPeerServicesPeriod, tick},
                      .subscriptions = {OrDefault(m_settings.subscriptionPeriod), tick}};
    while (!stop.stop_requested()) RunTick(schedule, stop);
}

void CChannelUpdater::RunTick(Schedule& schedule, std::stop_token stop) {
    const LiveResult live = FetchLiveStatus(stop);
    if (live == LiveResult::Refused) {
        m_clock.Sleep(schedule.tick, stop);
        return;
    }

    if (live == LiveResult::ChannelAppeared || schedule.list.IsDue()) {
        if (FetchChannelList(stop)) AnnounceFirstList();
        schedule.list.Restart();
    }
    if (schedule.peerServices.IsDue() && FetchPeerServices(stop)) schedule.peerServices.Restart();

    for (Milliseconds slept = 0ms; slept < schedule.tick; slept += kSleepStep) {
        FollowUser(schedule, stop);
        if (!m_clock.Sleep(kSleepStep, stop)) return;
    }
    schedule.list.CountTick();
    schedule.peerServices.CountTick();
    schedule.subscriptions.CountTick();
}

void CChannelUpdater::FollowUser(Schedule& schedule, std::stop_token stop) {
    const bool signedIn = m_signedIn;
    const bool wasSignedIn = std::exchange(schedule.wasSignedIn, signedIn);
    if (signedIn && (!wasSignedIn || schedule.subscriptions.IsDue())) {
        FetchSubscriptions(std::move(stop));
        schedule.subscriptions.Restart();
    } else if (!signedIn && wasSignedIn) {
        m_subscriptions.Clear(m_store);
    }
}

void CChannelUpdater::AnnounceFirstList() {
    if (std::exchange(m_firstLoad, false)) m_notifier.Notify(UPDATE_LIST_LOADED, 0);
}

}  // namespace qel::channels
