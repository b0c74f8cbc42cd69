// The stand-in operator in the test's own process, with the main channel on air and recorded.
#pragma once

#include "tests/system/viewer.h"
#include "tools/qelnet/lineup.h"
#include "tools/qelnet/operator.h"
#include "tools/qelnet/programme.h"

namespace qel::test {

class StationTest : public testing::Test {
protected:
    static constexpr uint32_t kStreamId = qelnet::StreamIdOf(qelnet::kMainChannel);

    static size_t BytesFor(std::chrono::seconds length) { return length.count() * qelnet::kStreamBitRate / 8; }

    void GoOnAir() { station.emplace(options); }
    qelnet::Source& Source() { return station->ChannelSource(qelnet::kMainChannel); }
    std::string Recording() const { return ReadFile(options.sources.recording).value_or(""); }

    // The margin is for the wait for a key frame, and for the swings of the bit rate.
    void ExpectPicture(Player& player, std::chrono::seconds length, std::string_view pictureSize = "640x360") {
        ASSERT_TRUE(player.ReadUntil(BytesFor(length + 4s))) << "after " << player.Stream().size() << " bytes";
        EXPECT_TRUE(IsExcerptOf(player.Stream(), Recording()));
        EXPECT_TRUE(Decodes(player.Stream(), length, pictureSize));
    }

    qelnet::Options options{.root = Root(), .sources = {.channels = 1, .recording = Root() / "recording"}};
    std::optional<qelnet::Operator> station;
};

}  // namespace qel::test
