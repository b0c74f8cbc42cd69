/*
 * Serves a small body from a local HTTP server, lets a Download fetch it to the end and checks
 * which kind of content it recognised. Every body goes out twice, once whole and once in a
 * trickle, so the verdict must not depend on how much the first read brings.
 */
#include "platform/media/download.h"

#include <gmock/gmock.h>

#include "platform/media/gstreamer.h"
#include "tests/support/clips.h"
#include "tests/support/http_server.h"
#include "tests/support/support.h"

namespace qel::media {
namespace {

using namespace test;
using Ending = HttpAnswer::Ending;

constexpr uint32_t kRed = 0xFF0000;

// Server and download both end with this call, so the state is handed back as a value. If the wait
// runs out, the failure is recorded and the unfinished state still goes back to the caller.
DownloadState Fetched(const std::string& body, Ending ending) {
    const HttpServer server([&](const HttpRequest&) { return HttpAnswer{.body = body, .ending = ending}; });
    const Download download(server.Url("/file"));
    EXPECT_TRUE(WaitUntil([&] { return download.State().isOver; })) << "the download didn't end";
    return download.State();
}

TEST(Download, TellsWhatItFetchesHoweverFewBytesComeFirst) {
    ASSERT_TRUE(StartGStreamer());
    // The asx body puts a UTF-8 byte order mark, a line break and a blank before its tag, so
    // recognition has to look past all three.
    const std::vector<std::tuple<std::string_view, std::string, Content>> cases{
        {"bmp", ImageFile(kRed, "bmp"), Content::Image},
        {"png", ImageFile(kRed, "png"), Content::Image},
        {"asx", "\xEF\xBB\xBF\r\n <ASX VERSION=3.0><ENTRY><REF HREF=a /></ENTRY></ASX>", Content::Playlist},
        {"asf", AsfClip(kRed, 1s), Content::Stream},
    };
    for (const auto& [name, body, content] : cases) {
        for (const Ending ending : {Ending::Whole, Ending::Trickle}) {
            const DownloadState state = Fetched(body, ending);
            EXPECT_EQ(state.content, content) << name << (ending == Ending::Trickle ? " trickled" : "");
            EXPECT_EQ(state.error, "");
            EXPECT_EQ(state.received, body.size());
        }
    }
}

}  // namespace
}  // namespace qel::media
