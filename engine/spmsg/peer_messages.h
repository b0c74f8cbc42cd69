// The messages between peers, as pure functions. A parser is given a whole message of its type, and gives none when a
// field is missing. docs/peer-protocol.md has the layouts.
#pragma once

#include "engine/spmsg/envelope.h"

namespace qel::engine {

// MSG_CONNECT and MSG_HELLO.
struct Greeting {
    uint32_t streamId = 0;
    peer_addr sender;
    uint16_t version = kProtocolVersion;
};
Bytes BuildGreeting(MessageType type, const Greeting& greeting);
std::optional<Greeting> ParseGreeting(ByteView message);

struct Acceptance {
    uint16_t version = kProtocolVersion;
    uint32_t streamId = 0;
    std::optional<PeerId> id;  // the short form has none
};
Bytes BuildAccept(uint32_t streamId, const PeerId& id);
std::optional<Acceptance> ParseAccept(ByteView message);

inline constexpr uint32_t kDenyWrongStream = 2;
Bytes BuildDeny(uint32_t reason);

// MSG_EXCHANGE_REQUEST and MSG_HEALTH_REQUEST, which are a header alone.
Bytes BuildBareRequest(MessageType type);

struct PeerList {
    uint32_t streamId = 0;
    std::vector<peer_addr> peers;
};
Bytes BuildPeerListRequest(uint32_t streamId);
Bytes BuildPeerList(const PeerList& list);
std::optional<PeerList> ParsePeerList(ByteView message);

// MSG_PUT_RESOURCE_HEADE and MSG_NEW_RESOURCE_HEADE. A description that isn't usable is refused.
Bytes BuildStreamHeader(MessageType type, const StreamDescription& description, ByteView header);
std::optional<StreamHeader> ParseStreamHeader(ByteView message);

Bytes BuildHealth(const Health& health);
std::optional<Health> ParseHealth(ByteView message);

// MSG_EXCHANGE_BLOCK_INFO: the blocks that the sender holds, from its blockStart on.
Bytes BuildAvailability(const BlockMap& held);
std::optional<BlockMap> ParseAvailability(ByteView message, uint32_t ringSize);

// GET_BLOCK_DATA.
struct BlockRequest {
    BlockMap wanted;
    uint32_t blockStart = 0;  // the requester's
};
Bytes BuildBlockRequest(const BlockRequest& request);
std::optional<BlockRequest> ParseBlockRequest(ByteView message, uint32_t ringSize);

// PUT_BLOCK_DATA in both forms. A block's first chunk tells its size, every further one its own offset.
struct BlockChunk {
    static constexpr size_t kFirstHeadSize = 13;
    static constexpr size_t kFurtherHeadSize = 12;
    static constexpr uint32_t kNotAvailable = 0xFFFFFFFF;  // as a block size

    uint32_t block = 0;
    std::optional<uint32_t> blockSize;
    uint32_t offset = 0;
    uint8_t queued = 0;  // blocks that the sender has waiting for this receiver, after this one
    ByteView data;
};
Bytes BuildBlockChunk(const BlockChunk& chunk);
std::optional<BlockChunk> ParseBlockChunk(ByteView message);

}  // namespace qel::engine
