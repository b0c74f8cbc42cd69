#include "platform/os/address.h"

#include <arpa/inet.h>
#include <fmt/core.h>
#include <netdb.h>

#include <memory>

#include "platform/os/owners.h"
#include "platform/os/text.h"

namespace qel {

std::optional<Ipv4Address> Ipv4Address::Parse(std::string_view dotted) {
    in_addr address{};
    if (::inet_pton(AF_INET, std::string(dotted).c_str(), &address) != 1) return std::nullopt;
    return Ipv4Address{ntohl(address.s_addr)};
}

std::string Ipv4Address::ToString() const {
    return fmt::format("{}.{}.{}.{}", value >> 24, value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
}

std::optional<Endpoint> Endpoint::Parse(std::string_view dottedAndPort) {
    const size_t colon = dottedAndPort.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto address = Ipv4Address::Parse(dottedAndPort.substr(0, colon));
    const auto port = ParseNumber<uint16_t>(dottedAndPort.substr(colon + 1));
    if (!address || !port) return std::nullopt;
    return Endpoint{*address, *port};
}

std::string Endpoint::ToString() const {
    return fmt::format("{}:{}", address.ToString(), port);
}

std::optional<Ipv4Address> ResolveHost(std::string_view host) {
    if (auto dotted = Ipv4Address::Parse(host)) return dotted;
    if (host.empty() || host.find(':') != host.npos) return std::nullopt;  // "host:port" is no name to ask a server for

    const addrinfo hints{.ai_family = AF_INET, .ai_socktype = SOCK_STREAM};
    addrinfo* found = nullptr;
    if (::getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found) != 0) return std::nullopt;
    const std::unique_ptr<addrinfo, DeleteWith<::freeaddrinfo>> answer(found);
    return Ipv4Address{ntohl(reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr.s_addr)};
}

}  // namespace qel
