// The stream as one slot holds it: its header, and a ring of blocks that moves with the network clock. The peers fill
// it and the player port reads it, both on the stream thread. Every `now` is the network time in milliseconds.
#pragma once

#include <optional>

#include "engine/spbuf/block_ring.h"
#include "engine/spbuf/settings.h"

namespace qel::engine {

struct StreamPosition {
    uint32_t block = 0;
    uint32_t offset = 0;  // into the block's payload

    bool operator==(const StreamPosition&) const = default;
};

struct LiveStream {
    StreamHeader current;              // means nothing until HasHeader()
    std::optional<StreamHeader> next;  // takes over when the ring reaches its description's block
    BlockRing ring;
    uint32_t ringTime = 0;  // when the ring's first block began
    StartSettings settings;

    // The key frame that the continuity check found: players start there while it lies ahead.
    std::optional<StreamPosition> restartPosition;
    // Set by the player port when packet times ran backwards: the stream is ready again once the ring gets there.
    std::optional<uint32_t> pendingRestart;

    bool playReady = false;  // news for the front: whoever passes it on clears it
    bool released = false;   // it has been ready in this run

    bool HasHeader() const { return ring.Size() > 0; }
    void SetPlayReady() { playReady = released = true; }
};

// Takes the run's first header, which must be usable, and sets up the ring at the present block.
void SetUpRing(LiveStream& stream, StreamHeader header, uint32_t now);

// Keeps the header of a later stream, unless one is waiting already or it isn't later.
bool TakeNextHeader(LiveStream& stream, StreamHeader header);

// Moves the ring up to `now`, and does what is due on the way: a restart, a header switch, the continuity check.
// False when the ring has fallen too far behind to catch up.
[[nodiscard]] bool spbuf_update(LiveStream& stream, uint32_t now);

}  // namespace qel::engine
