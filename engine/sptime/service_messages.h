// The messages of the time service and of the address service's TCP door, which share a port and a header. These are
// pure functions.
#pragma once

#include "platform/os/address.h"
#include "platform/os/bytes.h"

namespace qel::engine {

inline constexpr uint16_t kServiceTcpPort = 3950;
// The address service takes reliable-UDP connections on these, and so shows how a router maps two destinations.
inline constexpr std::array<uint16_t, 2> kAddressServiceUdpPorts{3951, 3952};

enum class ServiceType : uint8_t { Time = 'F', Address = 'G' };

// A request and its reply have one layout; the service fills in what the request left zero.
struct TimeMessage {
    uint32_t requestSent = 0;     // by the client's clock
    uint32_t requestArrived = 0;  // by the service's
    uint32_t replySent = 0;       // by the service's
};

struct AddressMessage {
    Endpoint external;
    Endpoint internal;
};

struct ServiceHeader {
    std::string clientId;  // eight digits
    ServiceType type{};
};

Bytes BuildTimeMessage(std::string_view clientId, const TimeMessage& message);
Bytes BuildAddressMessage(std::string_view clientId, const AddressMessage& message);

// Each gives none for a message that is too short. Only a time message is checked for its type.
std::optional<ServiceHeader> ParseServiceHeader(ByteView message);
std::optional<TimeMessage> ParseTimeMessage(ByteView message);
std::optional<AddressMessage> ParseAddressMessage(ByteView message);

}  // namespace qel::engine
