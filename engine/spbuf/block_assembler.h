// Puts blocks together from the chunks of one sender. Each connection has its own, so no peer can spoil a block that
// another is sending, and what a peer left unfinished goes with its connection. It belongs to the stream thread.
#pragma once

#include <optional>

#include "engine/spmsg/peer_messages.h"

namespace qel::engine {

// The largest block that a peer may announce in this stream.
uint32_t MaxBlockSize(const StreamDescription& description);

class BlockAssembler {
public:
    struct Result {
        bool sound = true;           // false: the chunk doesn't fit its block, and nothing of it was kept
        bool begun = true;           // false: a further chunk of a block that isn't being put together, ignored
        std::optional<Bytes> whole;  // the payload, once every byte of it has arrived
    };

    // `limit` bounds one block and also all unfinished ones together; the oldest give way.
    Result Add(const BlockChunk& chunk, uint32_t limit);
    void Forget(uint32_t block);

private:
    struct Partial {
        uint32_t block = 0;
        Bytes payload;
        std::vector<bool> arrived;
        size_t missing = 0;
    };

    Partial* Find(uint32_t block);
    Partial& Begin(uint32_t block, uint32_t size, uint32_t limit);

    std::vector<Partial> m_partials;  // oldest first
};

}  // namespace qel::engine
