#include "tools/qelnet/playout.h"

#include "platform/os/text.h"
#include "tests/support/support.h"
#include "tools/qelnet/lineup.h"

namespace qel::qelnet {
namespace {

// Every figure that is quoted about the swarm is measured on this stream.
TEST(Playout, CutsTheReferenceStream) {
    constexpr int kSeconds = 20;
    const Path recording = test::Root() / "recording";
    Playout playout({.recording = recording}, kMainChannel);
    size_t bytes = 0;
    for (Milliseconds played{}; played < kSeconds * 1s; played += kBlockTime) {
        std::optional<Playout::Block> block;
        ASSERT_TRUE(test::WaitUntil([&] { return bool(block = playout.NextBlock()); }));
        ASSERT_EQ(block->header.has_value(), played == 0ms);
        bytes += block->payload.size();
    }
    EXPECT_NEAR(double(bytes) * 8 / kSeconds, 1'000'000, 50'000);

    const auto probe = [&](const char* streams, const char* entries) {
        return test::Output({"ffprobe", "-v", "quiet", "-select_streams", streams, "-show_entries", entries, "-of",
                             "csv=p=0", recording});
    };
    EXPECT_EQ(probe("v", "stream=codec_name,width,height,r_frame_rate"), "wmv2,640,360,25/1\n");
    EXPECT_EQ(probe("a", "stream=codec_name"), "wmav2\n");
    const std::string flags = probe("v", "packet=flags");
    const auto frames = Split(flags, '\n');
    EXPECT_NEAR(double(frames.size()), kSeconds * 25, 5);
    for (size_t frame = 0; frame < frames.size(); ++frame) ASSERT_EQ(frames[frame].starts_with('K'), frame % 25 == 0);
}

// A page in place of the stream must not be waited on as a header that is still coming.
TEST(PacketSplitter, RefusesBytesThatAreNoStream) {
    PacketSplitter splitter(StreamFormat::Asf);
    EXPECT_THROW(splitter.Append(AsBytes(std::string_view("<html><body>Service Unavailable</body></html>"))),
                 std::runtime_error);
}

}  // namespace
}  // namespace qel::qelnet
