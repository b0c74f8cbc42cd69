// The order in which a service's servers are tried. It belongs to one thread.
#pragma once

#include <optional>

#include "platform/os/random.h"

namespace qel {

// Index 0 is the built-in default, 1 the primary, and the rest are secondaries. A rotation gives the primary, then each
// secondary once from a random one on, then the default, and then none until it is rewound.
class ServerRotation {
public:
    explicit ServerRotation(RandomSource random = SystemRandom) : m_random(std::move(random)) {}

    std::optional<size_t> Next(size_t serverCount);
    // The index last given; none before the first.
    std::optional<size_t> Current() const { return m_current; }
    void Rewind() { m_current.reset(); }

private:
    std::optional<size_t> Successor(size_t serverCount);

    RandomSource m_random;
    std::optional<size_t> m_current;
    size_t m_firstSecondaryTried = 0;
};

}  // namespace qel
