// The check before a stream is announced: a player that starts now must find a key frame, and no hole soon after it.
#pragma once

#include "engine/spbuf/live_stream.h"

namespace qel::engine {

// Where a player should start, when enough of the checked blocks are held and an ASF key frame begins among the first
// of them. The search reaches twice as far as the ring has just advanced, so that no packet slips between two checks.
std::optional<StreamPosition> CheckContinuity(const BlockRing& ring, ByteView header, const StartSettings& settings,
                                              uint32_t blocksAdvanced);

}  // namespace qel::engine
