// What the engine knows of itself when a play begins. The stream thread has its own copy.
#pragma once

#include <memory>

#include "engine/nat/address_detection.h"
#include "engine/speer/tuning.h"
#include "engine/spmsg/records.h"

namespace qel::engine {

// The highest rates of any slot so far, in bytes a second.
struct PeakRates {
    uint32_t download = 0;
    uint32_t upload = 0;
};

struct spengine {
    sptime& clock;
    PeerId peerId{};
    uint64_t userValue = 0;
    AddressInfo address;
    uint16_t enginePort = 0;    // 0: a random one
    uint16_t externalPort = 0;  // 0: none is mapped
    uint16_t playerPort = 0;
    std::string consolePhrase;
    Tuning tuning;
    RandomSource random = SystemRandom;
    // Shared by the copies, so that it outlasts a play. Only the stream thread, of which one runs at a time, uses it.
    std::shared_ptr<PeakRates> peaks = std::make_shared<PeakRates>();
};

}  // namespace qel::engine
