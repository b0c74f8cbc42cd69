// How a computer is reached from outside, which decides the transport that it uses. Peers tell each other theirs.
#pragma once

#include <cstdint>

namespace qel::engine {

// Bits 4 and 5 name the transport that works, bits 8 to 10 the kind of address.
enum class LinkType : uint32_t {
    Unknown = 0,
    UdpPublic = 0x720,
    UdpStablePort = 0x120,   // translated, with one external port for all destinations
    UdpVaryingPort = 0x220,  // translated, with another external port for each destination
    TcpPublic = 0x710,
    TcpTranslated = 0x210,
};

inline constexpr uint32_t kLinkTcpOnlyBit = 0x10;
inline constexpr uint32_t kLinkUdpBit = 0x20;

constexpr bool IsTcpOnly(LinkType type) {
    return (uint32_t(type) & kLinkTcpOnlyBit) != 0;
}

constexpr bool UdpWorks(LinkType type) {
    return (uint32_t(type) & kLinkUdpBit) != 0;
}

}  // namespace qel::engine
