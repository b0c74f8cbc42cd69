// The benchmark's measure of a picture: the share of the source's packets that a player had when they were due.
// Pure functions.
#pragma once

#include <span>
#include <vector>

#include "platform/os/bytes.h"
#include "platform/os/clock.h"

namespace qel::bench {

// Play begins this long after the first packet has come, as in the control. But it never pauses to refill, so what is
// late is lost.
inline constexpr Milliseconds kPlayerBuffer = 100ms;

struct TimedPacket {
    size_t fingerprint = 0;  // of all its bytes
    Milliseconds time{};     // the source's: its place in the stream; a player's: when it came
};

size_t Fingerprint(ByteView packet);

// From 0 to 1, over the packets that fell due between the player's first one and `end`. 0 when there are none.
double Continuity(std::span<const TimedPacket> sent, std::span<const TimedPacket> received, Milliseconds end);

}  // namespace qel::bench
