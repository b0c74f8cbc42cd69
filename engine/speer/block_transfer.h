// Blocks on their way: a peer's request, the sending of what it asked for in chunks, and the storing of chunks that
// arrive. Stream thread only.
#pragma once

#include "engine/speer/swarm.h"

namespace qel::engine {

PeerResult TakeBlockRequest(Swarm& swarm, speer_conn& conn, ByteView message);
PeerResult TakeBlockChunk(Swarm& swarm, speer_conn& conn, ByteView message);

// Sends the queued messages, unless a block is half sent, and then one chunk of the next block. A block that is of no
// use to the peer any more is given up, even halfway. A failed socket is left for the reader to find.
void speer_pump(Swarm& swarm, speer_conn& conn);

// Takes blocks off the connection's queue. One answer, about the last of them, tells the peer how long the queue is
// now.
void WithdrawBlocks(speer_conn& conn, uint32_t now, const std::function<bool(uint32_t block)>& isUnwanted);

}  // namespace qel::engine
