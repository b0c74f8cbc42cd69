// Telling each other which blocks are held: often enough to pass news on, and no oftener. Stream thread only.
#pragma once

#include "engine/speer/swarm.h"

namespace qel::engine {

// Notes a block that has just become held, if the peer could want it.
void CountNews(Availability& availability, uint32_t block);

void SendAvailability(const Swarm& swarm, speer_conn& conn);
void SendAvailabilityIfDue(const Swarm& swarm, speer_conn& conn);
PeerResult TakeAvailability(const Swarm& swarm, speer_conn& conn, ByteView message);

}  // namespace qel::engine
