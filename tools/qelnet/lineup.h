// The stand-in operator's channels, and the paths of its web services.
#pragma once

#include <fmt/core.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/os/address.h"

namespace qel::qelnet {

// By their ids.
inline constexpr uint32_t kMainChannel = 101;    // peer-to-peer, with a start ad and ad breaks
inline constexpr uint32_t kAdFreeChannel = 102;  // peer-to-peer
inline constexpr uint32_t kStreamChannel = 103;  // played straight from the stream service
inline constexpr uint32_t kLockedChannel = 104;  // needs a subscription
inline constexpr uint32_t kOffAirChannel = 105;

struct Channel {
    uint32_t id = 0;
    uint32_t number = 0;
    std::string_view name;
    int adFlag = 0;  // 1: a start ad, 2: ad breaks
    bool isStream = false;
    bool needsSubscription = false;
    bool isOnAir = true;
};

inline constexpr std::array kLineup{
    Channel{.id = kMainChannel, .number = 1, .name = "Qel One", .adFlag = 3},
    Channel{.id = kAdFreeChannel, .number = 2, .name = "Télé Deux"},
    Channel{.id = kStreamChannel, .number = 3, .name = "Qel Direct", .isStream = true},
    Channel{.id = kLockedChannel, .number = 4, .name = "Qel Premium", .needsSubscription = true},
    Channel{.id = kOffAirChannel, .number = 5, .name = "Qel Night", .isOnAir = false},
};

inline constexpr uint32_t kFreeGroup = 10;     // the main, the ad-free and the off-air channel
inline constexpr uint32_t kNewsGroup = 11;     // inside the free group: the main and the stream channel
inline constexpr uint32_t kPremiumGroup = 20;  // the locked channel

// What the swarm knows a channel by; a URL writes it as "101.0.0.0".
constexpr uint32_t StreamIdOf(uint32_t channel) {
    return channel << 12;
}

// What a viewer plays to watch a peer-to-peer channel through the broker at `broker`.
inline std::string ChannelUrl(Endpoint broker, uint32_t channel) {
    return fmt::format("qelp://{}/{}.0.0.0", broker.ToString(), channel);
}

inline constexpr std::string_view kLocatorPath = "/svc/sl";
inline constexpr std::string_view kChannelListPath = "/list/all";
inline constexpr std::string_view kLiveListPath = "/list/live";
inline constexpr std::string_view kDownloadServicePath = "/dl/TransferServlet";
inline constexpr std::string_view kAdServicePath = "/dl/co/TransferServlet";
inline constexpr std::string_view kAdTrackPath = "/co/co.html";
inline constexpr std::string_view kMessagePath = "/msg";
inline constexpr std::string_view kStreamsPath = "/streams/";
inline constexpr std::string_view kStreamStopPath = "/streams/stop.html";

}  // namespace qel::qelnet
