// Picks a channel's ads from those that the database offers. Pure functions.
#pragma once

#include <optional>
#include <span>

#include "ads/database/ad_record.h"
#include "localserver/break_planner.h"

namespace qel::localserver {

// The start ad's file: mostly the least played one, three times in ten any. None when no ad is for the channel, or when
// the chosen one has no extension.
std::optional<uint32_t> SelectAds(std::span<const ads::AdRecord> offered, uint32_t cid, const RandomSource& random);

// The ads of a break. None when the break has no length or nothing is offered.
std::optional<AdBreakPlan> SelectAds(std::span<const ads::AdRecord> offered, uint32_t cid, uint16_t seconds,
                                     const RandomSource& random);

}  // namespace qel::localserver
