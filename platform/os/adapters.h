// What the machine knows about its network interfaces. Nothing here sends a packet.
#pragma once

#include <array>
#include <vector>

#include "platform/os/address.h"

namespace qel {

using HardwareAddress = std::array<std::byte, 6>;

// One for each adapter that has such an address, in the kernel's order. Loopback is no adapter.
std::vector<HardwareAddress> GetMacAddress();

// The address of the interface that leads to `destination`; none without a route.
std::optional<Ipv4Address> LocalAddressTowards(Ipv4Address destination);
// The same, with the port that a datagram socket was given for it.
std::optional<Endpoint> LocalEndpointTowards(Endpoint destination);

// This machine's own name; empty when it has none.
std::string HostName();

enum class Connectivity { Unknown, Offline, Online };

// Online when any IPv4 interface is up. Loopback counts, since the operator may be on this very machine.
Connectivity QueryConnectivity();

}  // namespace qel
