#include "localserver/ad_selection.h"

#include <algorithm>

namespace qel::localserver {

std::optional<uint32_t> SelectAds(std::span<const ads::AdRecord> offered, uint32_t cid, const RandomSource& random) {
    std::vector<const ads::AdRecord*> covering;
    for (const ads::AdRecord& ad : offered) {
        if (NumberSetContains(cid, ad.channels)) covering.push_back(&ad);
    }
    if (covering.empty()) return std::nullopt;

    const ads::AdRecord* chosen = RandomChance(random) ? covering[random() % covering.size()]
                                                       : std::ranges::min(covering, {}, &ads::AdRecord::PlayedCount);
    if (chosen->externsion.empty()) return std::nullopt;
    return chosen->file_id;
}

std::optional<AdBreakPlan> SelectAds(std::span<const ads::AdRecord> offered, uint32_t cid, uint16_t seconds,
                                     const RandomSource& random) {
    if (seconds == 0 || offered.empty()) return std::nullopt;
    std::vector<AdCandidate> candidates;
    for (const ads::AdRecord& ad : offered) {
        if (ad.duration == 0 || ad.duration > seconds || !NumberSetContains(cid, ad.channels)) continue;
        candidates.push_back({.duration = uint16_t(ad.duration), .fid = ad.file_id, .score = -int64_t(ad.PlayedCount)});
    }
    return PlanAdBreak(std::move(candidates), seconds, random);
}

}  // namespace qel::localserver
