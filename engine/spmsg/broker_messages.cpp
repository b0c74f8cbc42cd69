#include "engine/spmsg/broker_messages.h"

namespace qel::engine {
namespace {

using enum MessageType;

constexpr PeerId kBrokerId{};
constexpr std::string_view kFiller = "00000000";
constexpr size_t kDenyPadding = 4;
constexpr size_t kPeerListPadding = 10;

}  // namespace

// A registration holds the peer's id, and then an address record that has the filler in the place of the id.
Bytes BuildRegister(const Registration& registration) {
    peer_addr record = registration.peer;
    std::ranges::copy(AsBytes(kFiller), record.id.begin());

    ByteWriter out = BeginBrokerMessage(MSG_REGISTER, registration.peer.id);
    out.U32(registration.streamId).U64(registration.userValue).Append(registration.peer.id);
    WritePeerAddress(out, record);
    return Seal(out.U16(registration.version));
}

std::optional<Registration> ParseRegister(ByteView message) {
    ByteReader in = BrokerMessageBody(message);
    Registration registration;
    registration.streamId = in.U32();
    registration.userValue = in.U64();
    const PeerId id = in.Array<sizeof(PeerId)>();
    registration.peer = ReadPeerAddress(in);
    registration.peer.id = id;
    registration.version = in.U16();
    return IfComplete(in, registration);
}

Bytes BuildBrokerPeerListRequest(const PeerId& sender, uint32_t streamId) {
    return Seal(BeginBrokerMessage(MSG_GET_PEERSLIST, sender).U32(streamId).U16(kProtocolVersion));
}

Bytes BuildLeave(const PeerId& sender, uint32_t streamId) {
    return Seal(BeginBrokerMessage(MSG_LEAVE, sender).U32(streamId).Append(sender).Append(kBrokerId));
}

std::optional<uint32_t> ParseBrokerStreamId(ByteView message) {
    ByteReader in = BrokerMessageBody(message);
    return IfComplete(in, in.U32());
}

Bytes BuildBrokerHealth(const PeerId& sender, const Health& health) {
    ByteWriter out = BeginBrokerMessage(MSG_HEALTH, sender);
    WriteHealth(out, health);
    return Seal(out);
}

std::optional<Health> ParseBrokerHealth(ByteView message) {
    ByteReader in = BrokerMessageBody(message);
    return IfComplete(in, ReadHealth(in));
}

Bytes BuildBrokerDeny(uint32_t reason) {
    return Seal(BeginBrokerMessage(MSG_DENY, kBrokerId).Zeros(kDenyPadding).U32(reason));
}

std::optional<uint32_t> ParseBrokerDeny(ByteView message) {
    ByteReader in = BrokerMessageBody(message);
    in.Skip(kDenyPadding);
    return IfComplete(in, in.U32());
}

Bytes BuildBrokerPeerList(std::span<const peer_addr> peers) {
    ByteWriter out = BeginBrokerMessage(MSG_PEERSLIST, kBrokerId);
    out.Zeros(kPeerListPadding);
    for (const peer_addr& peer : peers) WritePeerAddress(out, peer);
    return Seal(out);
}

std::optional<std::vector<peer_addr>> ParseBrokerPeerList(ByteView message) {
    ByteReader in = BrokerMessageBody(message);
    in.Skip(kPeerListPadding);
    return IfComplete(in, ReadPeerAddresses(in));
}

Bytes BuildQuit() {
    ByteWriter out = BeginBrokerMessage(SO_QUIT, kBrokerId);
    return Seal(out);
}

}  // namespace qel::engine
