#include "engine/spmsg/envelope.h"

namespace qel::engine {
namespace {

constexpr size_t kLengthSize = 2;
constexpr uint8_t kHeaderMark = 1;

ByteReader ReaderAt(ByteView message, size_t position) {
    ByteReader in(message);
    in.Skip(position);
    return in;
}

}  // namespace

std::optional<MessageType> PeerMessageType(ByteView message) {
    ByteReader in = ReaderAt(message, kLengthSize + sizeof kHeaderMark);
    const auto type = MessageType(in.U8());
    return IfComplete(in, type);
}

std::optional<speer_broker_header> ParseBrokerHeader(ByteView message) {
    ByteReader in = ReaderAt(message, kLengthSize);
    const PeerId sender = in.Array<sizeof(PeerId)>();
    in.Skip(sizeof kHeaderMark);
    return IfComplete(in, speer_broker_header{.sender = sender, .type = MessageType(in.U8())});
}

ByteWriter BeginPeerMessage(MessageType type) {
    ByteWriter out;
    out.Zeros(kLengthSize).U8(kHeaderMark).U8(uint8_t(type));
    return out;
}

ByteWriter BeginBrokerMessage(MessageType type, const PeerId& sender) {
    ByteWriter out;
    out.Zeros(kLengthSize).Append(sender).U8(kHeaderMark).U8(uint8_t(type));
    return out;
}

Bytes Seal(ByteWriter& message) {
    message.PatchU16(0, uint16_t(message.Size()));
    return message.Take();
}

ByteReader PeerMessageBody(ByteView message) {
    return ReaderAt(message, kPeerHeaderSize);
}

ByteReader BrokerMessageBody(ByteView message) {
    return ReaderAt(message, kBrokerHeaderSize);
}

}  // namespace qel::engine
