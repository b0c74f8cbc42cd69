// The order of 32-bit counters that wrap, such as network times and block numbers: they compare by their distance.
#pragma once

#include <cstdint>

namespace qel {

constexpr bool Precedes(uint32_t a, uint32_t b) {
    return int32_t(a - b) < 0;
}

}  // namespace qel
