// The stand-in operator: every service that a player needs, running from construction to destruction.
#pragma once

#include <map>

#include "tools/qelnet/ad_tracker.h"
#include "tools/qelnet/broker.h"
#include "tools/qelnet/channel_service.h"
#include "tools/qelnet/network_services.h"
#include "tools/qelnet/options.h"
#include "tools/qelnet/source.h"
#include "tools/qelnet/stream_service.h"
#include "tools/qelnet/web_server.h"

namespace qel::qelnet {

class Operator {
public:
    // Returns when a viewer can start at once. Throws std::runtime_error with a line for the user when a service can't
    // start.
    explicit Operator(const Options& options);
    ~Operator();

    const WebServer& Web() const { return m_web; }
    const AdTracker& Tracker() const { return m_tracker; }
    ChannelService& Channels() { return m_channels; }
    StreamService& Streams() { return m_streams; }
    Broker& PeerService() { return m_broker; }
    // The channel must be on air.
    Source& ChannelSource(uint32_t channel) { return m_sources.at(channel); }

private:
    void StartSources(const Options& options);
    void StartBroker();

    OperatorClock m_clock;
    NetworkServices m_networkServices;
    std::map<uint32_t, Source> m_sources;
    Broker m_broker;
    WebServer m_web;
    AdTracker m_tracker;
    ChannelService m_channels;
    StreamService m_streams;
};

}  // namespace qel::qelnet
