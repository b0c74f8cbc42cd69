#include "platform/os/adapters.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>

#include <climits>
#include <memory>

#include "platform/os/socket.h"

namespace qel {
namespace {

using InterfaceList = std::unique_ptr<ifaddrs, DeleteWith<::freeifaddrs>>;

InterfaceList ListInterfaces() {
    ifaddrs* first = nullptr;
    return InterfaceList(::getifaddrs(&first) == 0 ? first : nullptr);
}

bool HasFamily(const ifaddrs& entry, int family) {
    return entry.ifa_addr != nullptr && entry.ifa_addr->sa_family == family;
}

}  // namespace

std::vector<HardwareAddress> GetMacAddress() {
    std::vector<HardwareAddress> addresses;
    const InterfaceList interfaces = ListInterfaces();
    for (const ifaddrs* entry = interfaces.get(); entry != nullptr; entry = entry->ifa_next) {
        if (!HasFamily(*entry, AF_PACKET) || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
        const auto& link = *reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        const HardwareAddress address = ByteReader(std::as_bytes(std::span(link.sll_addr))).Array<6>();
        if (link.sll_halen == address.size() && address != HardwareAddress{}) addresses.push_back(address);
    }
    return addresses;
}

std::optional<Endpoint> LocalEndpointTowards(Endpoint destination) {
    Socket probe = Socket::Udp();  // connecting a datagram socket only chooses its route
    return probe.Connect(destination) ? probe.LocalEndpoint() : std::nullopt;
}

std::optional<Ipv4Address> LocalAddressTowards(Ipv4Address destination) {
    constexpr uint16_t kDiscardPort = 9;
    const auto local = LocalEndpointTowards({destination, kDiscardPort});
    if (!local) return std::nullopt;
    return local->address;
}

std::string HostName() {
    std::array<char, HOST_NAME_MAX + 1> name{};
    return ::gethostname(name.data(), name.size() - 1) == 0 ? name.data() : "";
}

Connectivity QueryConnectivity() {
    const InterfaceList interfaces = ListInterfaces();
    if (!interfaces) return Connectivity::Unknown;
    for (const ifaddrs* entry = interfaces.get(); entry != nullptr; entry = entry->ifa_next) {
        if (HasFamily(*entry, AF_INET) && (entry->ifa_flags & IFF_UP) != 0) return Connectivity::Online;
    }
    return Connectivity::Offline;
}

}  // namespace qel
