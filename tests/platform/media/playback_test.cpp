/*
 * Plays from local servers that fall silent at different points and checks how long playback puts
 * up with it. Playback moves on only when Advance is called with a time, so a test can leap 20 s
 * ahead without waiting. Reaching a wanted progress does use the real clock, and the time of the
 * last step is then the base for the leap.
 */
#include "platform/media/playback.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "platform/ui/screen_window.h"
#include "tests/support/clips.h"
#include "tests/support/desktop.h"
#include "tests/support/http_server.h"

namespace qel::media {
namespace {

using namespace test;

constexpr uint32_t kGreen = 0x00FF00;
// Has to equal the silence limit that Playback applies, because the tests probe its edge: 19,999
// ms is still Opening, 20,000 ms is Failed.
constexpr auto kServerPatience = 20s;

// The time is handed in, so a long silence takes none.
class PlaybackTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        UseDesktop();
        StartGStreamer();
    }

    static Conditions At(Milliseconds now) { return {.now = now}; }

    // On the real clock, with the main loop running, since the picture is drawn there.
    static Milliseconds PlayUntil(Playback& playback, Progress wanted) {
        Milliseconds now{};
        Progress progress = Progress::Opening;
        // The wait also ends once playback is over, so a failure shows at once instead of after
        // the full patience. The expectation below catches that case and a timeout alike.
        PumpMessagesUntil(
            [&] {
                // Keeps the time of the latest step, so the caller gets the very moment at which
                // the wanted progress was reported.
                progress = playback.Advance(At(now = SystemClock().Ticks()));
                return progress == wanted || IsOver(progress);
            },
            test::kPatience);
        EXPECT_EQ(progress, wanted);
        return now;
    }

    ui::ScreenWindow m_window;
    // Built from m_window, so it must stay declared after it.
    VideoArea m_area{m_window.CreateTopLevel("video", {160, 120}), {}};
};

TEST_F(PlaybackTest, GivesUpOnAServerThatSaysNothing) {
    const SilentServer silent;
    Playback playback(fmt::format("http://127.0.0.1:{}/", silent.Port()), m_area);
    EXPECT_EQ(playback.Advance(At(0ms)), Progress::Opening);
    EXPECT_EQ(playback.Advance(At(kServerPatience - 1ms)), Progress::Opening);
    EXPECT_EQ(playback.Advance(At(kServerPatience)), Progress::Failed);
}

TEST_F(PlaybackTest, WaitsForAStalledLiveStreamWithoutLimitButNotForAStalledFile) {
    LiveServer live(Broadcast(kGreen, 90s), 1s);
    const HttpServer files([](const HttpRequest&) {
        return HttpAnswer{.body = AsfClip(kGreen, 10s), .ending = HttpAnswer::Ending::StallHalfway};
    });
    for (const bool isLive : {true, false}) {
        Playback playback(isLive ? live.Url() : files.Url("/clip"), m_area);
        PlayUntil(playback, Progress::Playing);
        if (isLive) live.Hold(true);  // the file stalls by itself, halfway
        const Milliseconds stalled = PlayUntil(playback, Progress::Buffering);
        // Only the handed-in time jumps by 20 s. The same silence leaves the live stream buffering
        // and ends the file.
        EXPECT_EQ(playback.Advance(At(stalled + kServerPatience)), isLive ? Progress::Buffering : Progress::Failed)
            << (isLive ? "live" : "file");
    }
}

}  // namespace
}  // namespace qel::media
