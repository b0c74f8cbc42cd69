// The stand-in ad service, with the files of its ads.
#pragma once

#include "tools/qelnet/ads.h"
#include "tools/qelnet/options.h"

namespace qel::qelnet {

// What a player's database holds once it is up to date.
std::vector<Ad> OfferedAds(StartAds startAds);

void AddAdService(WebServer& web, const Options& options);

}  // namespace qel::qelnet
