// The messages to and from the broker, as pure functions. A parser is given a whole message of its type, and gives none
// when a field is missing. docs/peer-protocol.md has the layouts.
#pragma once

#include "engine/spmsg/envelope.h"

namespace qel::engine {

inline constexpr uint16_t kDefaultBrokerPort = 3920;

// From a peer.

struct Registration {
    uint32_t streamId = 0;
    uint64_t userValue = 0;
    peer_addr peer;
    uint16_t version = kProtocolVersion;
};
Bytes BuildRegister(const Registration& registration);
std::optional<Registration> ParseRegister(ByteView message);

Bytes BuildBrokerPeerListRequest(const PeerId& sender, uint32_t streamId);
Bytes BuildLeave(const PeerId& sender, uint32_t streamId);
// Every message from a peer begins with the stream that it is about.
std::optional<uint32_t> ParseBrokerStreamId(ByteView message);

Bytes BuildBrokerHealth(const PeerId& sender, const Health& health);
std::optional<Health> ParseBrokerHealth(ByteView message);

// From the broker, whose own id is zero.

inline constexpr uint32_t kDenyNoSuchChannel = 0x10100;
inline constexpr uint32_t kDenyNotSubscribed = 0x10101;
inline constexpr uint32_t kRegistrationTaken = 0x10102;  // travels as a deny, but refuses nothing
Bytes BuildBrokerDeny(uint32_t reason);
std::optional<uint32_t> ParseBrokerDeny(ByteView message);

Bytes BuildBrokerPeerList(std::span<const peer_addr> peers);
std::optional<std::vector<peer_addr>> ParseBrokerPeerList(ByteView message);

Bytes BuildQuit();

}  // namespace qel::engine
