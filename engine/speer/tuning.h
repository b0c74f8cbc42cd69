// The limits and paces of a slot, and the network time that they are measured by.
#pragma once

#include <cstdint>

#include "platform/os/clock.h"

namespace qel::engine {

// Network times are 32-bit milliseconds and wrap.
constexpr Milliseconds Elapsed(uint32_t since, uint32_t now) {
    return Milliseconds(now - since);
}

constexpr uint32_t Earlier(uint32_t time, Milliseconds by) {
    return time - uint32_t(by.count());
}

struct Tuning {
    // Connections are opened while there are at most B, and accepted while there are at most A + B.
    size_t limitA = 5;
    size_t limitB = 40;

    static constexpr Milliseconds kSelectTimeout = 10ms;
    static constexpr Milliseconds kRequestTick = 300ms;
    static constexpr Milliseconds kPeerListPeriod = 60s;
    static constexpr size_t kKnownPeerLimit = 200;
};

}  // namespace qel::engine
