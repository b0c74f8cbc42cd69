// Decides, once a round, which peer is asked for which block: the rarest block first, of the peer that can deliver it
// soonest, and only if that is in good time. A peer of unknown speed is tried on blocks that have time to spare.
// Stream thread only.
#pragma once

#include "engine/speer/swarm.h"

namespace qel::engine {

void spbuf_SCHEDULE(Swarm& swarm);

}  // namespace qel::engine
