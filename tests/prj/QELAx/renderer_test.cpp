/*
 * Drives the renderer on a virtual screen against local HTTP servers, and judges it by
 * screenshots, measured sound, return codes and the messages that its parent window notes. Tests
 * on EitherRenderer run once for Wmp and once for Vlc; tests on the alias Renderer take the kind
 * that the fixture supplies. Playback goes on while the test runs, so results are mostly awaited
 * with Until, Shows or UntilNoted instead of being read once. Notes pile up in m_parent during a
 * test, so a test that cares about later messages clears them first or counts on from the earlier
 * ones.
 */
#include <fmt/core.h>

#include <cmath>

#include "tests/prj/QELAx/renderer_fixture.h"
#include "tests/prj/QELAx/sound_meter.h"
#include "tests/support/holdings.h"

namespace qel::control {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;
using Note = NotingWindow::Note;

// The clip's plain lower half covers this region when the picture fills the screen, so finding the
// clip's colour here is the sign of full screen.
constexpr Rect kBottomOfScreen{200, 600, 800, 200};

class EitherRenderer : public RendererFixture, public testing::WithParamInterface<RendererKind> {
protected:
    RendererKind Kind() const override { return GetParam(); }

    // Waits for a share of the clip's tone, not for an absolute level. The tolerance is 0.04 of
    // the full tone: for 0.25 it accepts shares between 0.21 and 0.29, which is a root mean square
    // of about 0.0186 to 0.0256. A share of 0 is also met when no sink has a level, since
    // SoundLevel() then returns 0.
    [[nodiscard]] static bool UntilLevel(double share) {
        return Until([=] { return std::abs(SoundLevel() / kToneLevel - share) < 0.04; });
    }
};

// The names become the ends of the test names, such as SoundFollowsVolumeAndMute/First for Wmp and
// /Second for Vlc.
INSTANTIATE_TEST_SUITE_P(, EitherRenderer, testing::Values(RendererKind::Wmp, RendererKind::Vlc),
                         [](const auto& each) { return each.param == RendererKind::Wmp ? "First" : "Second"; });

TEST_P(EitherRenderer, PlaysALiveStreamJoinedInTheMiddleWithoutASoundDevice) {
    const LiveServer live(Broadcast(kGreen, 60s));
    ASSERT_EQ(m_renderer->Play(live.Url()), S_OK);
    ASSERT_TRUE(Shows(kPlainHalf, kGreen));
    EXPECT_TRUE(m_renderer->IsPlaying());
    EXPECT_TRUE(Moves());
    EXPECT_TRUE(Moves());
    SaveScreenshot(fmt::format("renderer-{}", int(Kind())));

    // Refresh has to connect anew. The server handles one client at a time and counts a client
    // when its request arrives, so within the 60 seconds of the broadcast a count of 2 also shows
    // that the first connection was dropped.
    EXPECT_EQ(m_renderer->Refresh(), S_OK);
    EXPECT_TRUE(Until([&] { return live.Connections() == 2 && m_renderer->IsPlaying(); }));

    EXPECT_EQ(m_renderer->Stop(), S_OK);
    EXPECT_FALSE(m_renderer->IsPlaying());
    // A share of 1.0 demands that the whole view is black, so no rest of the last frame may
    // remain.
    EXPECT_TRUE(Shows(kView, kBlack, 1.0));
}

TEST_P(EitherRenderer, SoundFollowsVolumeAndMute) {
    // The meter has to be registered before Play, because the sound sink is picked while playback
    // is being set up.
    InstallSoundMeter();
    m_renderer->SetVolume(100);
    m_renderer->Play(Publish("/clip", AsfClip(kGreen, 60s)));
    EXPECT_TRUE(UntilLevel(1.0)) << SoundLevel();

    m_renderer->SetVolume(25);
    EXPECT_EQ(m_renderer->GetVolume(), 25);
    EXPECT_TRUE(UntilLevel(0.25)) << SoundLevel();

    // Muting twice must not store silence as the volume to return to, and one Unmute has to be
    // enough: after the second pair of calls the level is back at 0.25, the volume set before.
    m_renderer->Mute();
    m_renderer->Mute();
    EXPECT_TRUE(m_renderer->IsMuted());
    EXPECT_TRUE(UntilLevel(0)) << SoundLevel();

    m_renderer->Unmute();
    m_renderer->Unmute();
    EXPECT_FALSE(m_renderer->IsMuted());
    EXPECT_TRUE(UntilLevel(0.25)) << SoundLevel();

    // Volumes above the range are cut to 100 instead of being refused or overflowing.
    m_renderer->SetVolume(INT32_MAX);
    EXPECT_EQ(m_renderer->GetVolume(), 100);
}

TEST_P(EitherRenderer, PlaysRealMediaAndPausesIt) {
    InstallSoundMeter();
    m_renderer->Play(Publish("/clip", RealMediaClip(kBlue, 60s)));
    ASSERT_TRUE(Shows(kPlainHalf, kBlue));
    // This test sets no volume itself and expects half of the tone, a root mean square of about
    // 0.044.
    EXPECT_TRUE(UntilLevel(0.5)) << SoundLevel();

    EXPECT_EQ(m_renderer->Pause(), S_OK);
    EXPECT_EQ(m_renderer->Pause(), S_OK);
    EXPECT_FALSE(m_renderer->IsPlaying());
    // Frames may still arrive just after Pause, so one equal pair of screenshots proves nothing.
    // Each shot is compared with the one before it, and a difference sets the count back to 0; ten
    // equal comparisons in a row, at 100 ms or more apart, mean about a second of standing still.
    Picture before = Screenshot(kView);
    int unchanged = 0;
    EXPECT_TRUE(Shows(kView, [&](const Picture& now) {
        unchanged = std::exchange(before, now).pixels == now.pixels ? unchanged + 1 : 0;
        return unchanged == 10;
    }));

    EXPECT_EQ(m_renderer->Resume(), S_OK);
    EXPECT_TRUE(m_renderer->IsPlaying());
    EXPECT_TRUE(Moves());
    // A single request shows that Resume went on with the stream it had and didn't fetch the clip
    // again.
    EXPECT_THAT(Fetched(), ElementsAre("/clip"));
}

TEST_P(EitherRenderer, FillsTheScreenUntilEscapeOrUntilToldOtherwise) {
    m_renderer->Play(Publish("/clip", AsfClip(kGreen, 60s)));
    ASSERT_TRUE(UntilPlaying());
    // Leaving full screen without having entered it must change nothing, and entering it twice
    // below must count as once.
    m_renderer->SetFullScreen(false);
    EXPECT_FALSE(m_renderer->IsFullScreen());

    m_renderer->SetFullScreen(true);
    m_renderer->SetFullScreen(true);
    EXPECT_TRUE(m_renderer->IsFullScreen());
    ASSERT_TRUE(Shows(kBottomOfScreen, kGreen));
    SaveScreenshot("full-screen");
    PressKey("Escape");
    // The key travels through the X server and the message loop, so the state is awaited here,
    // unlike after a direct call of SetFullScreen.
    EXPECT_TRUE(Until([&] { return !m_renderer->IsFullScreen(); }));
    EXPECT_TRUE(Shows(kPlainHalf, kGreen));

    m_renderer->SetFullScreen(true);
    EXPECT_TRUE(Shows(kBottomOfScreen, kGreen));
    m_renderer->SetFullScreen(false);
    EXPECT_TRUE(Shows(kPlainHalf, kGreen));
    EXPECT_TRUE(Moves());
}

TEST_P(EitherRenderer, RefusesCommandsWithoutAWindow) {
    EXPECT_EQ(m_renderer->Stop(), S_OK);
    // Nothing has been played yet, so there is no address to load again, while Stop counts as
    // done.
    EXPECT_EQ(m_renderer->Refresh(), E_FAIL);
    // Destroy takes the window but leaves the object, so the calls after it must still answer:
    // Play fails and the volume reads 0.
    EXPECT_TRUE(m_renderer->Destroy());
    EXPECT_EQ(m_renderer->Play("http://localhost/"), E_FAIL);
    EXPECT_EQ(m_renderer->GetVolume(), 0);
    EXPECT_FALSE(m_renderer->IsPlaying());
    EXPECT_EQ(MakeRenderer(Kind())->Create(HWND{}), HWND{});
    EXPECT_EQ(MakeRenderer(RendererKind(3)), nullptr);
}

using Renderer = RendererFixture;

TEST_F(Renderer, ReportsOpeningAndThenPlayingWithBufferingDoneAlsoWhileHidden) {
    // Hidden before Play, so the reports can't depend on the picture being visible.
    ui::HideWindow(m_renderer->GetWindow());
    m_renderer->Play(Publish("/clip", AsfClip(kGreen, 60s)));
    // Play returns before it has reported anything; the notes arrive later, while the test waits.
    EXPECT_THAT(m_parent.notes, IsEmpty());
    ASSERT_TRUE(UntilNoted(WM_WMP_PLAYSTATE));
    const auto window = LPARAM(m_renderer->GetWindow());
    // The list is exact, so an extra or repeated state fails the test. In 0x30001 the high word is
    // the state, 3, and the low word is 1 because buffering is done.
    EXPECT_THAT(m_parent.notes,
                ElementsAre(Note{0x1407, 7, window}, Note{0x1407, 12, window}, Note{0x1406, 0x30001, window}));
    ui::ShowWindow(m_renderer->GetWindow());
    EXPECT_TRUE(Shows(kPlainHalf, kGreen));
}

TEST_F(Renderer, ReportsAMediaErrorForWhatItCannotPlay) {
    ReplaceFile(Root() / "clip.asf", AsfClip(kRed, 1s));
    // The clip is a good one, so an error for its file address, given directly or inside a
    // playlist, comes from refusing local files and not from the media.
    const std::string file = "file://" + (Root() / "clip.asf").string();
    // Covers failures at different depths: no server, no document, empty or broken content,
    // playlists that lead to nothing or back to themselves, and addresses that can't be used at
    // all.
    const std::vector<std::string> urls{
        fmt::format("http://127.0.0.1:{}/", kDeadPort),
        m_server.Url("/missing"),
        Publish("/nothing", ""),
        Publish("/noise", std::string(100'000, '\x93')),
        Publish("/cut.png", ImageFile(kRed, "png").substr(0, 30)),
        Publish("/empty.asx", "<ASX></ASX>"),
        Publish("/endless.asx", "<ASX><ENTRYREF HREF=endless.asx /></ASX>"),
        Publish("/file.asx", fmt::format("<ASX><ENTRY><REF HREF='{}'/></ENTRY></ASX>", file)),
        file,
        "no address",
        "http://",
    };
    for (const std::string& url : urls) {
        // Without this the error noted for the previous address would satisfy the wait at once.
        m_parent.notes.clear();
        // Even an unusable address gives S_OK here; the failure is reported by message alone.
        EXPECT_EQ(m_renderer->Play(url), S_OK) << url;
        EXPECT_TRUE(UntilNoted(WM_WMP_MEDIAERROR)) << url;
        EXPECT_EQ(m_parent.Count(WM_WMP_PLAYSTATE), 0) << url;
    }
}

TEST_F(Renderer, ReportsAMissingDecoder) {
    std::string clip = AsfClip(kRed, 5s);
    // The replacement is as long as the original, so sizes and offsets inside the file stay valid.
    // If the text weren't found, replace would throw on the position npos.
    clip.replace(clip.find("WMV2"), 4, "QEL9");
    // The explicit length 4 keeps the closing zero byte in the pattern, which a plain C string
    // would lose. Only the first two of the four bytes are replaced.
    clip.replace(clip.find(std::string("\x61\x01\x01\x00", 4)), 2, "\x77\x77");  // the sound's format tag
    m_renderer->Play(Publish("/clip", clip));
    ASSERT_TRUE(UntilNoted(WM_WMP_MEDIAERROR));
    EXPECT_THAT(m_parent.notes, testing::Contains(Note{WM_WMP_OPENSTATE, 14, LPARAM(m_renderer->GetWindow())}));
}

TEST_F(Renderer, WaitsOutAStallAndThenMovesAgain) {
    // A burst of one second instead of the usual three leaves the player little in hand, so
    // holding the server soon stalls it.
    LiveServer live(Broadcast(kGreen, 90s), 1s);
    m_renderer->Play(live.Url());
    ASSERT_TRUE(UntilPlaying());
    live.Hold(true);
    ASSERT_TRUE(UntilPlaying(false));
    m_parent.notes.clear();
    live.Hold(false);
    ASSERT_TRUE(UntilNoted(WM_WMP_PLAYSTATE));
    // The first note after the stall must already say state 3 with buffering done.
    EXPECT_EQ(m_parent.notes[0].wParam, 0x30001);
    EXPECT_TRUE(Moves());
    // Still the first connection: the renderer waited and didn't reconnect.
    EXPECT_EQ(live.Connections(), 1);
}

TEST_F(Renderer, ReconnectsWhenALiveServerHangsUpUntilItIsGone) {
    // Optional, so that the test can destroy the server halfway. The broadcast lasts two seconds,
    // after which the server hangs up, and a second playing note needs a second connection.
    std::optional<LiveServer> live(Broadcast(kGreen, 2s));
    m_renderer->Play(live->Url());
    ASSERT_TRUE(UntilNoted(WM_WMP_PLAYSTATE, 2));
    EXPECT_GE(live->Connections(), 2);
    EXPECT_EQ(m_parent.Count(WM_WMP_MEDIAERROR), 0);
    live.reset();
    EXPECT_TRUE(UntilNoted(WM_WMP_MEDIAERROR));
}

TEST_F(Renderer, StopsWhileTheServerHangsAndSaysNothingMore) {
    const SilentServer silent;
    m_renderer->Play(fmt::format("http://127.0.0.1:{}/", silent.Port()));
    // Stop must meet a request that is really waiting for its answer, so the connection is awaited
    // first.
    ASSERT_TRUE(Until([&] { return silent.HasCaller(); }));
    EXPECT_EQ(m_renderer->Stop(), S_OK);

    m_renderer->Play(Publish("/half", AsfClip(kGreen, 20s), HttpAnswer::Ending::StallHalfway));
    ASSERT_TRUE(UntilPlaying());
    m_parent.notes.clear();
    // The error for this address may already be on its way when Stop is called, and it must not be
    // reported any more.
    m_renderer->Play(m_server.Url("/missing"));
    EXPECT_EQ(m_renderer->Stop(), S_OK);
    // Shows also pumps messages for at least 100 ms before it looks, which gives a late note the
    // chance to arrive before the list is checked.
    EXPECT_TRUE(Shows(kView, kBlack, 1.0));
    EXPECT_THAT(m_parent.notes, IsEmpty());
}

TEST_F(Renderer, MayBeDestroyedByTheHandlerOfItsMessage) {
    // The renderer is destroyed while it is still delivering this message, so after the
    // notification it must not touch its own members.
    m_parent.onNote = [&](const Message& message) {
        if (message.id == WM_WMP_PLAYSTATE) m_renderer.reset();
    };
    m_renderer->Play(Publish("/clip", AsfClip(kGreen, 5s)));
    m_renderer->SetFullScreen(true);
    EXPECT_TRUE(Until([&] { return !m_renderer; }));
    // One visible window may remain, so nothing that full screen put up outlives the renderer.
    EXPECT_TRUE(Until([] { return WindowTitles().size() == 1; }));
}

TEST_F(Renderer, RepeatsByPlayCountAndByLoopMode) {
    const std::string url = Publish("/clip", AsfClip(kGreen, 200ms));
    EXPECT_EQ(m_renderer->SetPlayCount(2), S_OK);
    m_renderer->Play(url);
    ASSERT_TRUE(UntilNoted(WM_WMP_PLAYSTATE, 2));

    EXPECT_EQ(m_renderer->SetMode(nullptr, true), S_FALSE);
    EXPECT_EQ(m_renderer->SetMode("loop", true), S_OK);
    m_renderer->Play(url);
    // The notes aren't cleared, so the count includes the two from before. The play count alone
    // would end at 2 + 2 = 4; the fifth can come from the loop mode only.
    EXPECT_TRUE(UntilNoted(WM_WMP_PLAYSTATE, 5));
}

TEST_F(Renderer, PassesOnDoubleClicksAndKeysButNeverDragsAChildWindow) {
    // Waits until the view is on the screen, since the click goes to a screen position and not to
    // a window handle.
    ASSERT_TRUE(Shows(kView, kBlack, 1.0));
    Output({"xdotool", "mousemove", "100", "100", "click", "--repeat", "2", "--delay", "1", "1", "key", "q"});
    ASSERT_TRUE(UntilNoted(WM_CHAR));
    // WM_CHAR was sent last, so the list is complete by now. It holds no WM_SYSCOMMAND, the
    // message with which the event sink drags a top-level window.
    EXPECT_THAT(m_parent.notes, ElementsAre(Note{0x1408, 0x203, LPARAM(m_renderer->GetWindow())}, Note{WM_CHAR, 'q'}));
}

TEST_F(Renderer, LeavesNoThreadsOrDescriptorsBehind) {
    const LiveServer live(Broadcast(kGreen, 60s));
    const std::string playlist = Publish("/main.asx", fmt::format("<ASX><ENTRYREF HREF='{}'/></ASX>", live.Url()));
    // ASSERT_TRUE returns from the function it stands in, so the lambda returns nothing, and a
    // failure ends that round but not the test.
    const auto watch = [&] {
        CreateRenderer();
        m_renderer->Play(playlist);
        ASSERT_TRUE(UntilPlaying());
        m_renderer->Stop();
    };
    // Threads are counted with one picture up, since the toolkit keeps the threads that it last needed for a while.
    watch();
    m_renderer->Play(playlist);
    ASSERT_TRUE(UntilPlaying());
    const ptrdiff_t threads = HoldingsOf().threads;
    m_renderer->Stop();
    // The baseline mixes two moments: threads as counted during playback, everything else after
    // Stop.
    Holdings before = HoldingsOf();
    before.threads = threads;

    // Ten rounds let even a leak of one thread or descriptor per round add up.
    for (int round = 0; round < 10; ++round) watch();
    Holdings now;
    // The predicate stores each snapshot in now, so a failure describes the last state that was
    // compared.
    EXPECT_TRUE(Until([&] { return (now = HoldingsOf()).IsWithin(before, {}); })) << DescribeChange(before, now);
}

}  // namespace
}  // namespace qel::control
