#include "tools/bench/continuity.h"

#include <gtest/gtest.h>

namespace qel::bench {
namespace {

TEST(Continuity, CountsOnlyTheSourcesPacketsThatCameBeforeTheyWereDue) {
    const std::vector<TimedPacket> sent{{'a', 3s}, {'b', 4s}, {'c', 5s}, {'d', 6s}, {'e', 7s}, {'f', 8s}};
    // For a player whose first packet is b, at 50 s: c is due a second after the buffer is full, and e at the very end.
    constexpr Milliseconds kDueOfC = 51s + kPlayerBuffer;
    constexpr Milliseconds kEnd = kDueOfC + 2s;
    const struct {
        const char* what;
        std::vector<TimedPacket> received;
        double continuity;
    } cases[] = {
        {"just in time", {{'b', 50s}, {'c', kDueOfC}, {'d', kDueOfC + 1s}, {'e', kEnd}}, 1},
        {"one is late, which buys the next no time", {{'b', 50s}, {'c', kDueOfC + 1ms}, {'d', kDueOfC + 1001ms}}, 0.25},
        {"one is missing", {{'b', 50s}, {'d', 50s}, {'e', 50s}, {'f', 50s}}, 0.75},
        {"one is spoilt", {{'b', 50s}, {'?', 50s}, {'d', 50s}, {'e', 50s}}, 0.75},
        {"one comes twice, and then the stream stops", {{'b', 50s}, {'c', 50s}, {'c', 60s}}, 0.5},
        {"another stream", {{'?', 50s}}, 0},
        {"nothing", {}, 0},
    };
    for (const auto& [what, received, continuity] : cases) {
        EXPECT_EQ(Continuity(sent, received, kEnd), continuity) << what;
    }
}

}  // namespace
}  // namespace qel::bench
