// The front of the channel catalogue: a worker keeps channels, groups, live state, subscriptions and the peer services
// current, and reports each change to a listener (see update_events.h). The owner's thread calls Init and Stop. The
// accessors serve any thread, also from inside an event.
#pragma once

#include <atomic>

#include "channels/dynamic_update.h"
#include "channels/peer_service_list.h"
#include "channels/static_update.h"
#include "channels/subscribe_update.h"
#include "common/service_address.h"
#include "platform/os/deployment.h"

namespace qel::channels {

struct UpdaterSettings {
    ServiceRecords servers;  // the service directory's array for "Channel Service"
    std::string country;
    std::string language;
    // 0 means a minute. The live state is fetched at each tick; the other two periods count in whole ticks.
    std::chrono::seconds tickPeriod{0};
    std::chrono::seconds listPeriod{0};
    std::chrono::seconds subscriptionPeriod{0};
    Path dataFolder;            // of ChannelList.xml and PeerList.xml
    bool cacheEnabled = false;  // without it neither file is written, and only PeerList.xml is read
};

class CChannelUpdater {
public:
    explicit CChannelUpdater(const Deployment& deployment, Clock& clock = SystemClock(),
                             RandomSource random = SystemRandom);

    // Once for each updater: 0 when the worker runs, else -1. The listener must live until Stop. The events of a cached
    // list reach it on this thread, all later ones on the worker's.
    int Init(UpdaterSettings settings, IUpdateListener& listener);
    // Ends the worker promptly, whatever it waits for. Also happens at destruction.
    void Stop() { m_worker.Stop(); }

    // Null for an unknown channel. The record is a snapshot: it stays valid and unchanged for as long as it is held.
    ChannelRef GetChannel(uint32_t id) const { return m_store.GetChannel(id); }
    ChannelRef GetChannelByNum(uint32_t number) const { return m_store.GetChannelByNum(number); }
    std::set<uint32_t> GetChannelGroups(uint32_t id) const { return m_store.GetChannelGroups(id); }
    // "qelp://host:port/a.b.c.d" through the current peer service; none unless it is a known peer-to-peer channel.
    std::optional<std::string> GetChannelUrl(uint32_t id) const;
    // Makes the next peer service current, and gives its index.
    int32_t NextPeerService() { return m_peerServices.Next(); }

    // The worker fetches the user's subscriptions at a sign-in, and locks their channels again at a sign-out.
    void SetUser(uint64_t userId, bool signedIn);

private:
    using Server = std::shared_ptr<const ChannelServiceRecord>;
    using ServerPath = std::string ChannelServiceRecord::*;

    struct Schedule;

    void WorkerThread(std::stop_token stop);
    void RunTick(Schedule& schedule, std::stop_token stop);
    void FollowUser(Schedule& schedule, std::stop_token stop);
    void AnnounceFirstList();

    void LoadCaches();
    bool ApplyChannelList(const CXmlDocument& list);
    LiveResult FetchLiveStatus(std::stop_token stop);
    bool FetchChannelList(std::stop_token stop);
    bool FetchSubscriptions(std::stop_token stop);
    bool FetchPeerServices(std::stop_token stop);
    std::optional<std::string> SendRequest(ServerPath path, std::string_view text, std::stop_token stop);
    Server PickServer();

    Clock& m_clock;
    UpdaterSettings m_settings;
    std::atomic<uint64_t> m_userId = 0;
    std::atomic<bool> m_signedIn = false;

    CUpdateNotifier m_notifier;
    CStaticUpdate m_store{m_notifier};
    CPeerServiceList m_peerServices;

    // The worker's alone, once it runs.
    CDynamicUpdate m_live{m_notifier};
    CSubscribeUpdate m_subscriptions;
    ListState m_listState;
    bool m_firstLoad = true;
    std::vector<Server> m_servers;
    ServerRotation m_rotation;
    Server m_currentServer;

    Worker m_worker;
};

}  // namespace qel::channels
