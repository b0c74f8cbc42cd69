// The texts of the four requests to the channel service. Pure functions.
#pragma once

#include <cstdint>
#include <string>

namespace qel::channels {

// An empty country is left out.
std::string ChannelListRequest(std::string_view version, std::string_view language, std::string_view country);
std::string LiveListRequest(std::string_view country);
std::string SubscriptionsRequest(uint64_t userId);
std::string PeerServicesRequest();

}  // namespace qel::channels
