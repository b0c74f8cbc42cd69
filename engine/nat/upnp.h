// Asks the home router, by UPnP, to forward a port to this computer.
#pragma once

#include <stop_token>

#include "platform/os/address.h"

namespace qel::engine {

// One attempt to map `port` to itself for TCP and UDP; a port that is mapped already is left alone. True when both
// mappings were made. It may wait a long time for a gateway, and ends at once on stop.
bool MapEnginePort(Endpoint ssdpAddress, uint16_t port, std::stop_token stop);

}  // namespace qel::engine
