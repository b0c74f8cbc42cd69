// The stand-in operator: every service that a player needs, running from construction to destruction.
#pragma once

#include "tools/qelnet/channel_service.h"
#include "tools/qelnet/options.h"
#include "tools/qelnet/web_server.h"

namespace qel::qelnet {

class Operator {
public:
    // Throws std::runtime_error with a line for the user when a service can't start.
    explicit Operator(const Options& options);
    ~Operator();

    const WebServer& Web() const { return m_web; }
    ChannelService& Channels() { return m_channels; }

private:
    WebServer m_web;
    ChannelService m_channels;
};

}  // namespace qel::qelnet
