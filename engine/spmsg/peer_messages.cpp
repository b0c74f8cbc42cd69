#include "engine/spmsg/peer_messages.h"

namespace qel::engine {
namespace {

using enum MessageType;

constexpr std::string_view kClientTag = "QelPlayer/Linux ";
static_assert(kClientTag.size() == 16);

constexpr uint16_t kAcceptedState = 9;
constexpr size_t kPeerListPadding = 6;
constexpr int kChunkOffsetShift = 8;

}  // namespace

Bytes BuildGreeting(MessageType type, const Greeting& greeting) {
    ByteWriter out = BeginPeerMessage(type);
    WritePeerAddress(out.U32(greeting.streamId), greeting.sender);
    return Seal(out.U16(greeting.version).Append(AsBytes(kClientTag)));
}

std::optional<Greeting> ParseGreeting(ByteView message) {
    ByteReader in = PeerMessageBody(message);
    return IfComplete(in, Greeting{.streamId = in.U32(), .sender = ReadPeerAddress(in), .version = in.U16()});
}

Bytes BuildAccept(uint32_t streamId, const PeerId& id) {
    return Seal(BeginPeerMessage(MSG_ACCEPT).U16(kProtocolVersion).U16(kAcceptedState).U32(streamId).Append(id));
}

std::optional<Acceptance> ParseAccept(ByteView message) {
    ByteReader in = PeerMessageBody(message);
    Acceptance acceptance;
    acceptance.version = in.U16();
    in.Skip(sizeof kAcceptedState);
    acceptance.streamId = in.U32();
    if (in.Remaining() > 0) acceptance.id = in.Array<sizeof(PeerId)>();
    return IfComplete(in, acceptance);
}

Bytes BuildDeny(uint32_t reason) {
    return Seal(BeginPeerMessage(MSG_DENY).U32(reason).U32(0));
}

Bytes BuildBareRequest(MessageType type) {
    ByteWriter out = BeginPeerMessage(type);
    return Seal(out);
}

Bytes BuildPeerListRequest(uint32_t streamId) {
    return Seal(BeginPeerMessage(MSG_GET_PEERSLIST).U32(streamId).U16(kProtocolVersion));
}

Bytes BuildPeerList(const PeerList& list) {
    ByteWriter out = BeginPeerMessage(MSG_PEERSLIST);
    out.U32(list.streamId).Zeros(kPeerListPadding);
    for (const peer_addr& peer : list.peers) WritePeerAddress(out, peer);
    return Seal(out);
}

std::optional<PeerList> ParsePeerList(ByteView message) {
    ByteReader in = PeerMessageBody(message);
    const uint32_t streamId = in.U32();
    in.Skip(kPeerListPadding);
    return IfComplete(in, PeerList{.streamId = streamId, .peers = ReadPeerAddresses(in)});
}

Bytes BuildStreamHeader(MessageType type, const StreamDescription& description, ByteView header) {
    ByteWriter out = BeginPeerMessage(type);
    out.U32(description.type).U32(description.bitRate).U32(description.blockSize).U32(description.blockTime);
    out.U16(description.slide).U16(description.ringSize).U32(description.block);
    return Seal(out.Append(header));
}

std::optional<StreamHeader> ParseStreamHeader(ByteView message) {
    ByteReader in = PeerMessageBody(message);
    const StreamDescription description{.type = in.U32(),
                                        .bitRate = in.U32(),
                                        .blockSize = in.U32(),
                                        .blockTime = in.U32(),
                                        .slide = in.U16(),
                                        .ringSize = in.U16(),
                                        .block = in.U32()};
    if (!description.IsUsable()) return std::nullopt;
    return IfComplete(in, StreamHeader{.description = description, .bytes = ToBytes(in.Rest())});
}

Bytes BuildHealth(const Health& health) {
    ByteWriter out = BeginPeerMessage(MSG_HEALTH);
    WriteHealth(out, health);
    return Seal(out);
}

std::optional<Health> ParseHealth(ByteView message) {
    ByteReader in = PeerMessageBody(message);
    return IfComplete(in, ReadHealth(in));
}

Bytes BuildAvailability(const BlockMap& held) {
    return Seal(BeginPeerMessage(MSG_EXCHANGE_BLOCK_INFO).U32(held.First()).Append(held.Bits()));
}

std::optional<BlockMap> ParseAvailability(ByteView message, uint32_t ringSize) {
    ByteReader in = PeerMessageBody(message);
    const uint32_t blockStart = in.U32();
    return IfComplete(in, BlockMap::Read(in, blockStart, ringSize));
}

Bytes BuildBlockRequest(const BlockRequest& request) {
    ByteWriter out = BeginPeerMessage(GET_BLOCK_DATA);
    return Seal(out.U32(request.wanted.First()).U32(request.blockStart).Append(request.wanted.Bits()));
}

std::optional<BlockRequest> ParseBlockRequest(ByteView message, uint32_t ringSize) {
    ByteReader in = PeerMessageBody(message);
    const uint32_t blockQryStart = in.U32();
    const uint32_t blockStart = in.U32();
    return IfComplete(in,
                      BlockRequest{.wanted = BlockMap::Read(in, blockQryStart, ringSize), .blockStart = blockStart});
}

Bytes BuildBlockChunk(const BlockChunk& chunk) {
    ByteWriter out = BeginPeerMessage(chunk.blockSize ? PUT_BLOCK_DATA : PUT_BLOCK_DATA_FURTHER);
    out.Reserve(BlockChunk::kFirstHeadSize + chunk.data.size());
    out.U32(chunk.block);
    if (chunk.blockSize) {
        out.U32(*chunk.blockSize).U8(chunk.queued);
    } else {
        out.U32(chunk.offset << kChunkOffsetShift | chunk.queued);
    }
    return Seal(out.Append(chunk.data));
}

std::optional<BlockChunk> ParseBlockChunk(ByteView message) {
    ByteReader in = PeerMessageBody(message);
    BlockChunk chunk;
    chunk.block = in.U32();
    if (PeerMessageType(message) == PUT_BLOCK_DATA) {
        chunk.blockSize = in.U32();
        chunk.queued = in.U8();
    } else {
        const uint32_t position = in.U32();
        chunk.offset = position >> kChunkOffsetShift;
        chunk.queued = uint8_t(position);
    }
    chunk.data = in.Rest();
    return IfComplete(in, chunk);
}

}  // namespace qel::engine
