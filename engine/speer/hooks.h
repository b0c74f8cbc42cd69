// The conversation on a peer connection: the handshake, the wait for the stream header, and then every message of the
// running exchange. Stream thread only.
#pragma once

#include "engine/speer/swarm.h"

namespace qel::engine {

// What a connection says of its own accord, and its time-out.
PeerResult DoWhatIsDue(Swarm& swarm, speer_conn& conn);
// One whole message from the peer.
PeerResult TakeMessage(Swarm& swarm, speer_conn& conn, ByteView message);

// Tells the peer of the new stream that is waiting, if one is.
void SendNextHeader(const Swarm& swarm, speer_conn& conn);

}  // namespace qel::engine
