// The three forms of URL that a page can play:
//
//     qel://42                      a channel number of the catalogue
//     qelp://host:port/a.b.c.d      a broker and a stream
//     qel://A and hexadecimal       the same, enciphered under the service key
#pragma once

#include <variant>

#include "platform/os/deployment.h"

namespace qel::control {

inline constexpr std::string_view kPeerScheme = "qelp://";

struct ChannelNumber {
    uint32_t number = 0;

    bool operator==(const ChannelNumber&) const = default;
};

struct ChannelRequest {
    int32_t id = 0;
    bool fullAddress = false;  // the operator enciphered it, so it plays without a catalogue record
    std::string peerUrl;       // empty when only the catalogue knows where the channel is

    bool operator==(const ChannelRequest&) const = default;
};

using PlayTarget = std::variant<ChannelNumber, ChannelRequest>;

std::optional<PlayTarget> ParsePlayUrl(std::string_view url, const CipherKey& key);

}  // namespace qel::control
