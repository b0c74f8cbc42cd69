// The record of one connection to a peer, and the reading and sending of its messages. It belongs to the stream thread.
#pragma once

#include "engine/sio/sio.h"
#include "engine/sio/spq.h"
#include "engine/spbuf/block_assembler.h"
#include "engine/spbuf/block_ring.h"
#include "engine/speer/rates.h"

namespace qel::engine {

// What a step on a connection came to. A hook that gives anything but Ok has its connection closed.
enum class PeerResult {
    Ok = 0,
    Closed = -13,
    TimedOut = -14,
    WrongStream = -15,
    SocketFailed = -17,
    Unexpected = -19,  // a message that has no place in the handshake
    QueueFull = -22,
    Malformed = -26,
    Refused = -30,
};

enum class ConnectionKind { Accepted = 1, Outgoing = 2 };

enum class ConnectionState { New = 0, ConnectSent = 2, Established = 9, HelloSent = 10 };

struct QueuedBlock {
    uint32_t block = 0;
    BlockData data;
    size_t sent = 0;  // payload bytes
};

// What each side knows of the other's blocks.
struct Availability {
    BlockMap theirs;                      // covers nothing until the peer has told us
    std::optional<uint32_t> heardAt;      // when it last did
    std::optional<uint32_t> toldAtBlock;  // our blockStart when we last told it
    uint32_t news = 0;                    // blocks that we have got since then, and that it lacks
};

// What we have asked of the peer.
struct Requests {
    std::vector<uint32_t> outstanding;  // blocks that were asked for and are still missing
    std::vector<uint32_t> thisRound;    // not sent yet
    bool askedInWindow = false;
    uint32_t queuedEstimate = 0;  // blocks that the peer has waiting for us
    uint32_t allowed = 0;         // how many that may be
    uint32_t saturatedAt = 0;

    bool IsOutstanding(uint32_t block) const { return std::ranges::find(outstanding, block) != outstanding.end(); }
};

struct speer_conn {
    std::unique_ptr<sio> socket;
    ConnectionKind kind = ConnectionKind::Accepted;
    peer_addr address;  // of an accepted connection, zero until the peer introduces itself
    uint16_t version = 0;
    ConnectionState state = ConnectionState::New;
    bool connected = false;
    bool markedForDeletion = false;

    uint32_t created = 0;
    uint32_t lastSend = 0;
    std::optional<uint32_t> lastHealthRequest;
    std::optional<uint32_t> lastPeerList;

    spq<Bytes> sendQueue;
    spq<QueuedBlock> blockQueue;
    Availability availability;
    Requests requests;
    BlockAssembler arriving;

    Rates rates;
    Health reported;  // by the peer, about itself

    bool IsEstablished() const { return state >= ConnectionState::Established; }
    bool IsStranger() const { return kind == ConnectionKind::Accepted && !IsEstablished(); }
    bool IsMidBlock() const { return !blockQueue.empty() && blockQueue.begin()->sent > 0; }
};

enum class ReadResult { Message, Nothing, Closed };

ReadResult speer_read(sio& socket, Bytes& message);

// Sends the message now, or queues it behind those that wait and behind a block that is half sent.
PeerResult speer_send(speer_conn& conn, Bytes message, uint32_t now);

// Sends up to `limit` messages from the head of the queue, as long as the socket takes them.
PeerResult SendQueuedMessages(speer_conn& conn, int limit);

}  // namespace qel::engine
