// A stream's address, "qelp://host:port/id-id-...", taken apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel::engine {

struct StreamUrl {
    static constexpr size_t kMaxStreams = 16;

    std::string brokerHost;
    uint16_t brokerPort = 0;          // 0: the default
    std::vector<uint32_t> streamIds;  // played one after the other; none when the URL names no stream
};

StreamUrl parse_play_url(std::string_view url);

}  // namespace qel::engine
