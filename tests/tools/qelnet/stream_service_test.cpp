/*
 * Sends enciphered requests over HTTP to a stream service on a local web server, and checks its
 * playlists and its stop notices. The service keeps a list of the track ids it was sent, which the
 * tests compare with what they enciphered.
 */
#include "tools/qelnet/stream_service.h"

#include <future>

#include "common/http_client.h"
#include "platform/media/playlist.h"
#include "platform/os/hex.h"
#include "tests/support/support.h"

namespace qel::qelnet {
namespace {

constexpr const char* kTrackId = "1/0123456789abcdef/0/103/970/11-31 23:59 +8/1/1";

class StreamServiceTest : public testing::Test {
protected:
    StreamServiceTest() { web.Start(); }
    ~StreamServiceTest() override { web.Stop(); }

    // The path ends where the enciphered track id goes.
    WebAnswer Get(const std::string& path, std::string_view trackId = kTrackId) const {
        // The key comes from the same options that the service was given, so it can decipher the
        // id.
        const std::string content = BytesToHex(AsBytes(test::OpensslEncipher(options.keys.streamRequest, trackId)));
        CHttpClient client;
        client.Init(nullptr, kAnswerKibibytes);
        client.Get(web.Url(path + content), {});
        return {.body = std::string(client.Data()), .status = client.ResponseCode()};
    }

    Options options;
    // Port 0 lets the system pick a free one. The server is declared before the service, which is
    // built on it.
    WebServer web{{kLoopbackAddress, 0}};
    StreamService service{web, options};
};

TEST_F(StreamServiceTest, ListsVideoWithSoundForAGenuineRequest) {
    const std::string path = "/streams/103.asx?content=";
    // This is enciphered properly but is no track id; it must not appear among the playlist
    // requests below either.
    EXPECT_EQ(Get(path, "noise").status, 400);
    const auto entries = media::ParsePlaylist(Get(path).body).entries;
    EXPECT_EQ(service.PlaylistRequests(), std::vector<std::string>{kTrackId});

    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(test::Output({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0",
                            entries.front().urls.front()}),
              "video\naudio\n");

    service.WithdrawPlaylist();
    EXPECT_EQ(Get(path).status, 404);
}

TEST_F(StreamServiceTest, AnswersAHeldStopNoticeOnlyWhenItIsReleased) {
    service.HoldStopNotices(true);
    // Get blocks while the notice is held, so it runs on a thread of its own.
    auto answer = std::async(std::launch::async, [&] { return Get("/streams/stop.html?c=103&content="); });
    EXPECT_TRUE(test::WaitUntil([&] { return service.StopNotices() == std::vector<std::string>{kTrackId}; }));
    EXPECT_EQ(answer.wait_for(100ms), std::future_status::timeout);

    // The release must come before get(), which would otherwise wait for an answer that is held
    // back.
    service.HoldStopNotices(false);
    EXPECT_EQ(answer.get().status, 200);
}

}  // namespace
}  // namespace qel::qelnet
