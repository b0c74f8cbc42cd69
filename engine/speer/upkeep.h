// Keeps a slot's connections many enough and useful: opens one to a known peer while there are few, and drops the
// silent ones and, when there are many, the slowest. Stream thread only.
#pragma once

#include "engine/speer/swarm.h"

namespace qel::engine {

enum class UpkeepResult { Ok = 0, ConnectFailed = -17, NoKnownPeers = -20 };

// Once a round. It begins with DropSilentPeers.
UpkeepResult spsc_check_peers(Swarm& swarm);

// Drops the connections that have not told their blocks for a long time, and pumps the others.
void DropSilentPeers(Swarm& swarm);

}  // namespace qel::engine
