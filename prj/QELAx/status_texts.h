// Everything that the control writes into its status strip.
#pragma once

#include <string_view>

namespace qel::control::text {

// Plain constants, viewing literals that live as long as the module, so they can be passed on
// without a copy.
inline constexpr std::string_view kStarting = "Connecting to Qel networks...";
inline constexpr std::string_view kReady = "Ready";
inline constexpr std::string_view kStartFailed = "Player can not be initialized, please restart";
inline constexpr std::string_view kConnecting = "Connecting...";
inline constexpr std::string_view kBuffering = "Starting channel...please wait";
inline constexpr std::string_view kCannotConnect = "Can not connect to the channel";
inline constexpr std::string_view kStopped = "Stopped";
inline constexpr std::string_view kNoSuchChannel = "Stopped: Channel does not exist.";
inline constexpr std::string_view kNotSubscribed = "Stopped: Subscribe Channel";
// The two literals join into one text. Its line break comes from the "\n" alone, so new wording
// must keep that.
inline constexpr std::string_view kOnePlayer =
    "You can only watch one Qel player at a time.\n"
    "Please stop your other Qel player (it may be on a web page) before starting a new one.";

}  // namespace qel::control::text
