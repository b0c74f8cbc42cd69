// The stand-in channel service: the line-up, its live state, subscriptions and the peer services. Any thread may steer
// it while it serves. The web server stops before it is destroyed.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "tools/qelnet/options.h"
#include "tools/qelnet/web_server.h"

namespace qel::qelnet {

class ChannelService {
public:
    // Adds its pages to `web`, which hasn't started yet. The one peer service is the broker of the options.
    ChannelService(WebServer& web, const Options& options);

    // A player learns of it at its next tick.
    void DeleteChannel(uint32_t id);
    // A player asks for these at its first tick and then every five minutes. It keeps to its current peer service while
    // the list names it, and that is port 3940 of its default host at first.
    void SetPeerServices(std::vector<Endpoint> brokers);

    // Each tick of a player opens with one such request, so the next one shows that the tick's answers are applied.
    size_t LiveRequestCount() const { return m_liveRequestCount; }

private:
    WebAnswer AnswerXml(std::string_view request) const;
    std::string ChannelList() const;
    std::string LiveList() const;
    std::string PeerServices() const;

    std::atomic<size_t> m_liveRequestCount = 0;

    mutable std::mutex m_mutex;
    std::chrono::seconds m_lastChange;  // since 1970; it is the list's version
    std::set<uint32_t> m_channels;
    std::vector<Endpoint> m_brokers;
};

}  // namespace qel::qelnet
