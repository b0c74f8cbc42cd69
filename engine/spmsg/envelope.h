// The message types, and the two headers that every message begins with: one between peers, one to and from the broker.
#pragma once

#include <optional>

#include "engine/spmsg/records.h"

namespace qel::engine {

enum class MessageType : uint8_t {
    MSG_ACCEPT = 1,
    MSG_DENY = 2,
    MSG_CONNECT = 5,
    MSG_LEAVE = 6,  // to the broker
    SO_QUIT = 6,    // from the broker
    MSG_REGISTER = 20,
    MSG_GET_PEERSLIST = 21,
    MSG_PEERSLIST = 22,
    MSG_HELLO = 28,
    MSG_PUT_RESOURCE_HEADE = 29,
    MSG_EXCHANGE_REQUEST = 40,
    MSG_EXCHANGE_BLOCK_INFO = 41,
    MSG_HEALTH_REQUEST = 42,
    MSG_HEALTH = 43,
    MSG_NEW_RESOURCE_HEADE = 45,
    GET_BLOCK_DATA = 60,
    PUT_BLOCK_DATA = 61,
    PUT_BLOCK_DATA_FURTHER = 62,
};

inline constexpr size_t kPeerHeaderSize = 4;
inline constexpr size_t kBrokerHeaderSize = 12;

struct speer_broker_header {
    PeerId sender{};
    MessageType type{};
};

// None when the message is shorter than its header.
std::optional<MessageType> PeerMessageType(ByteView message);
std::optional<speer_broker_header> ParseBrokerHeader(ByteView message);

// A builder begins a message, appends its fields and seals it, which fills in the length.
ByteWriter BeginPeerMessage(MessageType type);
ByteWriter BeginBrokerMessage(MessageType type, const PeerId& sender);
Bytes Seal(ByteWriter& message);

// A parser reads its fields from the body, and gives what it read only if all of them were there.
ByteReader PeerMessageBody(ByteView message);
ByteReader BrokerMessageBody(ByteView message);

template <typename T>
std::optional<T> IfComplete(const ByteReader& in, T fields) {
    if (!in.Ok()) return std::nullopt;
    return fields;
}

}  // namespace qel::engine
