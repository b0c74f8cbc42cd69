// Byte counts and the rates drawn from them, in bytes a second. They belong to the stream thread.
#pragma once

#include <optional>

#include "engine/speer/tuning.h"

namespace qel::engine {

// One direction of a slot or of a connection.
struct RateMeter {
    uint64_t total = 0;
    uint32_t current = 0;
    uint32_t smoothed = 0;
    uint32_t peak = 0;

    uint64_t measuredTotal = 0;
    std::optional<uint32_t> measuredAt;
};

struct Rates {
    RateMeter upload;
    RateMeter download;
};

// Each does nothing until its period has passed. A slot's rates are smoothed over a long time, for its health reports;
// a connection's follow quickly, since requests are scheduled by them.
void UpdateSlotRates(Rates& rates, uint32_t now);
void UpdateConnectionRates(Rates& rates, uint32_t now);

}  // namespace qel::engine
