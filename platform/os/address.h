// IPv4 addresses and ports as values, and name lookup.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

struct Ipv4Address {
    uint32_t value =
        0;  // in the machine's byte order: 127.0.0.1 is 0x7F000001, and ByteWriter::U32 puts it on the wire

    static std::optional<Ipv4Address> Parse(std::string_view dotted);
    std::string ToString() const;
    bool IsAny() const { return value == 0; }
    bool IsLoopback() const { return value >> 24 == 127; }
    auto operator<=>(const Ipv4Address&) const = default;
};

inline constexpr Ipv4Address kAnyAddress{0};
inline constexpr Ipv4Address kLoopbackAddress{0x7F000001};

struct Endpoint {
    Ipv4Address address;
    uint16_t port = 0;

    static std::optional<Endpoint> Parse(std::string_view dottedAndPort);
    std::string ToString() const;
    auto operator<=>(const Endpoint&) const = default;
};

// A dotted address is converted without a lookup. Anything else is looked up by name, which blocks.
std::optional<Ipv4Address> ResolveHost(std::string_view host);

}  // namespace qel
