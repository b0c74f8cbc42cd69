/*
 * Requests fill a connection's block queue, and speer_pump empties it by at most one chunk per
 * call. The `sent` count of the head block carries the progress between calls and keeps other
 * messages from going out between its chunks. Refusals and withdrawals are answered with a chunk
 * that has no data but still tells the queue length. On the receiving side, chunks go through the
 * connection's assembler, and a finished block is published to the swarm.
 */
#include "engine/speer/block_transfer.h"

#include "platform/os/log.h"

namespace qel::engine {
namespace {

constexpr size_t kBlockQueueLimit = 100;
constexpr int kMessagesPerPump = 30;
constexpr int kMinChunkRoom = 513;
constexpr uint32_t kRingsAheadToSend = 4;
constexpr uint32_t kRingsAheadToKeep = 256;
constexpr uint8_t kArrivingTicks = 62;

// For a block that is empty or not available.
PeerResult AnswerWithoutData(speer_conn& conn, uint32_t block, uint32_t blockSize, uint32_t now) {
    // speer_queue_block stops adding at 101 blocks, so the count fits a byte.
    const auto queued = uint8_t(conn.blockQueue.spq_count());
    return speer_send(conn, BuildBlockChunk({.block = block, .blockSize = blockSize, .queued = queued}), now);
}

// False when the block queue is full. An answer without data that finds the send queue full is lost, and the peer
// asks again once its countdown has run out; the blocks after it may still be queued.
bool speer_queue_block(const Swarm& swarm, speer_conn& conn, uint32_t block) {
    BlockData data = swarm.stream.ring.Share(block);
    if (!data || data->empty()) {
        AnswerWithoutData(conn, block, data ? 0 : BlockChunk::kNotAvailable, swarm.now);
        return true;
    }
    if (conn.blockQueue.spq_count() > kBlockQueueLimit) {
        AnswerWithoutData(conn, block, BlockChunk::kNotAvailable, swarm.now);
        return false;
    }
    conn.blockQueue.spq_insert({.block = block, .data = std::move(data)});
    return true;
}

bool IsWorthSending(const BlockRing& ring, const BlockMap& theirs, uint32_t block) {
    // The distance is unsigned: a block before the peer's first wraps to a huge value and is
    // refused. With a ring of 56, blocks up to 223 past the peer's first can go.
    return ring.Contains(block) && !theirs.Has(block) && block - theirs.First() < kRingsAheadToSend * ring.Size();
}

void speer_send_block(Swarm& swarm, speer_conn& conn) {
    const int room = std::min(conn.socket->PayloadSize(), conn.socket->SendRoom());
    if (room < kMinChunkRoom) return;

    QueuedBlock& head = *conn.blockQueue.spq_peek();
    const bool first = head.sent == 0;
    const size_t capacity = size_t(room) - (first ? BlockChunk::kFirstHeadSize : BlockChunk::kFurtherHeadSize);
    const ByteView rest = ByteView(*head.data).subspan(head.sent);
    // Only the first chunk names the block's size, and `queued` leaves out the block that is being
    // sent.
    const BlockChunk chunk{.block = head.block,
                           .blockSize = first ? std::optional(uint32_t(head.data->size())) : std::nullopt,
                           .offset = uint32_t(head.sent),
                           .queued = uint8_t(conn.blockQueue.spq_count() - 1),
                           .data = rest.first(std::min(capacity, rest.size()))};
    const int sent = conn.socket->Send(BuildBlockChunk(chunk));
    if (sent <= 0) return Log("Send error");

    conn.rates.upload.total += sent;
    swarm.rates.upload.total += sent;
    // Progress counts payload bytes alone, whereas the rates above add what Send returned.
    head.sent += chunk.data.size();
    if (head.sent == head.data->size()) conn.blockQueue.spq_take();
}

}  // namespace

void speer_pump(Swarm& swarm, speer_conn& conn) {
    if (conn.sendQueue.empty() && conn.blockQueue.empty()) return;
    if (conn.socket->IsWritable() <= 0) return;
    if (!conn.IsMidBlock()) {
        SendQueuedMessages(conn, kMessagesPerPump);
        if (!conn.sendQueue.empty() || conn.blockQueue.empty()) return;
    }

    const uint32_t block = conn.blockQueue.spq_peek()->block;
    if (IsWorthSending(swarm.stream.ring, conn.availability.theirs, block)) return speer_send_block(swarm, conn);
    // The block leaves the queue before the answer goes. If it was half sent, IsMidBlock would
    // otherwise hold the answer back, and the count in it would be one too high.
    conn.blockQueue.spq_take();
    AnswerWithoutData(conn, block, BlockChunk::kNotAvailable, swarm.now);
}

void WithdrawBlocks(speer_conn& conn, uint32_t now, const std::function<bool(uint32_t)>& isUnwanted) {
    std::optional<uint32_t> last;
    conn.blockQueue.spq_unlink_if([&](const QueuedBlock& queued) {
        if (!isUnwanted(queued.block)) return false;
        last = queued.block;
        return true;
    });
    if (last) AnswerWithoutData(conn, *last, BlockChunk::kNotAvailable, now);
}

PeerResult TakeBlockRequest(Swarm& swarm, speer_conn& conn, ByteView message) {
    const uint32_t ringSize = swarm.stream.ring.Size();
    const auto request = ParseBlockRequest(message, ringSize);
    if (!request) return PeerResult::Malformed;

    // This also drops queued blocks before the request's blockStart, whose distance wraps to a
    // large number.
    WithdrawBlocks(conn, swarm.now,
                   [&](uint32_t block) { return block - request->blockStart >= kRingsAheadToKeep * ringSize; });
    if (conn.blockQueue.spq_count() > kBlockQueueLimit) return PeerResult::Ok;

    const BlockMap& wanted = request->wanted;
    for (uint32_t block = wanted.First(); wanted.Covers(block); ++block) {
        // The block that finds the queue full is refused by number, and the wanted ones after it
        // get no answer.
        if (wanted.Has(block) && !speer_queue_block(swarm, conn, block)) break;
    }
    speer_pump(swarm, conn);
    return PeerResult::Ok;
}

PeerResult TakeBlockChunk(Swarm& swarm, speer_conn& conn, ByteView message) {
    const auto chunk = ParseBlockChunk(message);
    if (!chunk) return PeerResult::Malformed;
    // Taken from each chunk before its block is looked at, so answers without data keep the
    // estimate current too.
    conn.requests.queuedEstimate = chunk->queued;
    conn.rates.download.total += message.size();
    swarm.rates.download.total += message.size();

    BlockRing& ring = swarm.stream.ring;
    // Three cases end here: the block is outside the ring, it is held already, or the peer can't
    // give it. Clearing the countdown lets a block that is still lacking be asked for at once.
    if (!ring.Lacks(chunk->block) || chunk->blockSize == BlockChunk::kNotAvailable) {
        conn.arriving.Forget(chunk->block);
        ring.SetCountdown(chunk->block, 0);
        return PeerResult::Ok;
    }

    auto [sound, begun, whole] = conn.arriving.Add(*chunk, MaxBlockSize(swarm.stream.current.description));
    if (!sound) return PeerResult::Malformed;
    if (whole) {
        PublishBlock(swarm, chunk->block, std::move(*whole));
    } else if (begun && conn.requests.IsOutstanding(chunk->block)) {
        // Only a peer that was asked may put off the next request: else anybody could, by beginning every block.
        ring.SetCountdown(chunk->block, kArrivingTicks);
    }
    return PeerResult::Ok;
}

}  // namespace qel::engine
