// Fills an ad break. Ads that have been played least come first, and a share of chance keeps the same ads from always
// winning. Pure functions.
#pragma once

#include <vector>

#include "platform/os/random.h"

namespace qel::localserver {

struct AdCandidate {
    bool used = false;      // may not be taken
    uint16_t duration = 0;  // seconds
    uint32_t fid = 0;
    int64_t score = 0;  // minus the played count
};

struct PlannedAd {
    uint32_t fid = 0;
    uint16_t duration = 0;
};

struct AdBreakPlan {
    std::vector<PlannedAd> ads;  // in play order
    uint16_t openSeconds = 0;
    int64_t score = 0;
};

// True three times in ten.
bool RandomChance(const RandomSource& random);

// The plan is never longer than the break and holds no candidate twice. It aims to leave at most a tenth open.
AdBreakPlan PlanAdBreak(std::vector<AdCandidate> candidates, uint16_t seconds, const RandomSource& random);

}  // namespace qel::localserver
