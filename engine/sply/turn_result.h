// How a player client's turn ends. A negative result closes the client; its player reconnects on its own.
#pragma once

namespace qel::engine::sply {

inline constexpr int kGoOn = 0;
inline constexpr int kErrSocket = -17;        // also a request for another path, or one that finds no room
inline constexpr int kErrBehindRing = -27;    // the rest of a packet has left the ring
inline constexpr int kErrNoProperties = -28;  // a RealMedia header without its maximum packet size
inline constexpr int kErrStartAgain = -32;    // packet times ran backwards, or the stream has a new header

}  // namespace qel::engine::sply
