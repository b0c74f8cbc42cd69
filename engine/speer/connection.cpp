#include "engine/speer/connection.h"

namespace qel::engine {
namespace {

constexpr size_t kSendQueueLimit = 49;

}  // namespace

// Bitmaps are never split, so even that of the largest ring must fit one message.
static_assert(BlockChunk::kFurtherHeadSize + BlockMap::WireSize(UINT16_MAX) <= kMaxMessageSize);

ReadResult speer_read(sio& socket, Bytes& message) {
    // Reliable UDP takes in datagrams only while it is asked; over TCP the question would be a wasted system call.
    if (socket.GetKind() == SioKind::ReliableUdp && socket.IsReadable() == 0) return ReadResult::Nothing;
    const int received = socket.Receive(message);
    if (received > 0) return ReadResult::Message;
    return EndsConnection(received) ? ReadResult::Closed : ReadResult::Nothing;
}

PeerResult speer_send(speer_conn& conn, Bytes message, uint32_t now) {
    if (conn.sendQueue.spq_count() > kSendQueueLimit) return PeerResult::QueueFull;
    conn.lastSend = now;
    conn.sendQueue.spq_insert(std::move(message));
    return conn.IsMidBlock() ? PeerResult::Ok : SendQueuedMessages(conn, 1);
}

PeerResult SendQueuedMessages(speer_conn& conn, int limit) {
    for (int count = 0; count < limit && !conn.sendQueue.empty(); ++count) {
        const int sent = conn.socket->SendWhenWritable(*conn.sendQueue.spq_peek());
        if (sent == kErrClosed) return PeerResult::SocketFailed;
        if (sent <= 0 && sent != kErrCodecSize) break;  // a message that can never go must not hold up the others
        conn.sendQueue.spq_take();
    }
    return PeerResult::Ok;
}

}  // namespace qel::engine
