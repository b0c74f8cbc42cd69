// The control as a page handles it: its properties, a second one beside it, and what it leaves behind.
#include <fmt/core.h>
#include <gmock/gmock.h>

#include "platform/os/socket.h"
#include "tests/support/holdings.h"
#include "tests/system/television.h"
#include "tools/qelnet/pages.h"

namespace qel::test {
namespace {

using namespace qelnet;
using testing::Contains;

// The toolkit's thread pools come and go by a few, each thread with its wake-up descriptor; a leak of one a round would
// be ten or more. Nothing else may stay: no helper process and no other descriptor.
[[nodiscard]] testing::AssertionResult ComesBackTo(const Holdings& before, Process& process) {
    constexpr Holdings kToolkitSlack{.threads = 6, .wakeups = 6};
    Holdings now;
    // `now` lives outside the lambda, so after the wait it holds the last count for the
    // description.
    const bool level = WaitUntil([&] { return (now = HoldingsOf(process.Id())).IsWithin(before, kToolkitSlack); });
    // A process that has ended holds nothing and would pass as level, so this comes before the
    // result is used.
    if (!process.IsRunning()) return testing::AssertionFailure() << "qelhost has ended";
    return testing::AssertionResult(level) << DescribeChange(before, now);
}

TEST_F(Television, ScriptSetsSoundPortAndFullScreenAndAsksAboutIt) {
    TurnOn(R"(<param name="StreamPort" value="40123">)");
    // The script turns the array into one string with commas, so a single comparison covers all
    // seven properties.
    EXPECT_EQ(
        Evaluate("[tv.Volume, tv.Mute, tv.ShowStatus, tv.FullScreen, tv.IsStreaming, tv.StreamPort, tv.BuildVerNum]"),
        "50,false,true,false,false,40123,970");
    EXPECT_FALSE(Socket::Udp().Bind({kLoopbackAddress, 40123})) << "the engine holds its port";
    // The port is fixed once the engine has it: setting 0 neither throws nor changes it.
    EXPECT_EQ(Evaluate("tv.StreamPort = 0; tv.SignIn('a', 'b'); tv.SignOut(); tv.StreamPort"), "40123");

    ASSERT_EQ(Call("tv.Volume = 80; tv.Mute = true; tv.Play('qel://1')"), "ok");
    ASSERT_TRUE(ShowsProgramme());
    EXPECT_EQ(Evaluate("[tv.Volume, tv.Mute, tv.IsStreaming]"), "80,true,true");
    // A refresh in mid-play must leave the programme on the screen.
    EXPECT_EQ(Call("tv.Refresh()"), "ok");
    EXPECT_TRUE(ShowsProgramme());

    EXPECT_EQ(Evaluate("tv.FullScreen = true; tv.FullScreen"), "true");
    // The region begins 20 pixels to the right of the control, so a picture there can't come from
    // the control at its old size.
    EXPECT_TRUE(ShowsLivePicture({tv.Right() + 20, 100, 500, 600})) << "where the page was blank";
    SaveScreenshot("full-screen");
    PressKey("Escape");
    EXPECT_TRUE(page->Becomes("tv.FullScreen", "false"));

    EXPECT_EQ(Call("tv.AboutBox()"), "ok");
    EXPECT_TRUE(WaitUntil([] { return testing::Value(WindowTitles(), Contains("About Qel")); }));
    SaveScreenshot("about-box");
}

TEST_F(Television, TheStatusBarOpensItsLinkOutsideAndGivesWayToThePictureAtTheNextLayout) {
    TurnOn();
    ASSERT_EQ(Call("tv.Play('qel://1')"), "ok");
    const Rect strip = StatusStrip(tv);
    ASSERT_TRUE(Shows(strip, kMessageColour, 0.6));
    // Clicks near the right end of the strip, at half its height. The comparison allows exactly
    // one opened address.
    Click({strip.Right() - 30, strip.Centre().y});
    EXPECT_TRUE(WaitUntil([&] { return OpenedOutside() == std::vector{station->Web().Url("/")}; }));

    // Hiding the bar only takes effect with a new layout, which the change of width brings about.
    // 290 * 16 / 9 is about 516, so a 16:9 picture fills the control without black bars.
    ASSERT_EQ(Call("tv.ShowStatus = false; tv.width = 516"), "ok");
    // Looks at the old place of the strip: no message colour, no black and no page white leaves
    // only the picture.
    EXPECT_TRUE(Shows(strip, [](const Picture& picture) {
        return picture.ShareOf(kMessageColour, 2) < 0.1 && picture.ShareOf(0x000000, 2) < 0.1 &&
               picture.ShareOf(0xFFFFFF, 2) < 0.1;
    }));
    SaveScreenshot("no-status-bar");
}

TEST_F(Television, ASecondControlInThePageOnlyShowsTheOnePlayerMessage) {
    // TurnOn would make a page with one control, so its steps are done here by hand.
    station.emplace(options);
    OpenPage(PlayerElement("tv") + PlayerElement("second"));
    WaitForCatalogue();

    EXPECT_TRUE(ShowsOnePlayerMessage(page->Box("second")));
    EXPECT_EQ(Call("second.Play('qel://1')"), "threw 0x80004005");
    // The second control accepts the setting without throwing but keeps nothing. Its volume is 0,
    // where a working control starts at 50.
    EXPECT_EQ(Evaluate("second.Mute = true; [second.Mute, second.Volume, second.FullScreen]"), "false,0,false");
    ASSERT_EQ(Call("tv.Play('qel://1')"), "ok");
    EXPECT_TRUE(ShowsProgramme());
    SaveScreenshot("two-controls");
}

TEST_F(Television, AnotherProcessIsIdleOnlyWhileTheFirstPlayerLives) {
    station.emplace(options);
    const Path file = Root() / "page.html";
    // Without a margin the control lies at the origin of the page, where the message is looked
    // for.
    ReplaceFile(file, "<body style='margin: 0'>" + PlayerElement("tv"));
    {
        const Process first({Built("qelhost"), file});
        // The first process must be the player before the second starts, or the two could change
        // roles.
        WaitForCatalogue();
        const Process second({Built("qelhost"), file});
        EXPECT_TRUE(ShowsOnePlayerMessage({0, 0, kPlayerSize.width, kPlayerSize.height}));
    }  // both are killed

    // Killed processes had no chance to tidy up, so this new one must become the player in spite
    // of what they left. The operator is still the one from above.
    TurnOn();
    ASSERT_EQ(Call("tv.Play('qel://1')"), "ok");
    EXPECT_TRUE(ShowsProgramme());
}

TEST_F(Television, TwentyChannelSwitchesLeaveThreadsAndDescriptorsWhereTheyWere) {
    options.sources.channels = 2;
    TurnOn();
    // Channel 3 plays this clip, so it has to exist before the first round.
    station->Streams().PrepareClip();
    const auto watchAndStop = [&](int switches) {
        for (int i = 0; i < switches; ++i) {
            // Goes through 1, 2, 3, 1 and so on. Channel 3 shows a flat colour and the others a
            // moving picture, so each needs its own check.
            const int number = 1 + i % 3;
            ASSERT_EQ(Call(fmt::format("tv.PlayWithNum({})", number)), "ok");
            ASSERT_TRUE(number == 3 ? Shows(VideoArea(tv), kStreamChannelColour, 0.5) : ShowsProgramme()) << i;
        }
        Call("tv.Stop()");
        ASSERT_TRUE(ShowsWelcome("Stopped"));
    };
    // A first round over all three channels starts whatever the process keeps for good. Counted
    // before it, that would look like a leak.
    watchAndStop(3);
    const Holdings before = HoldingsOf(page->Host().Id());
    watchAndStop(20);
    EXPECT_TRUE(ComesBackTo(before, page->Host()));
}

TEST_F(Television, TenCreationsAndReleasesLeaveThreadsAndDescriptorsWhereTheyWere) {
    TurnOn();
    const auto playAndReplace = [&] {
        // The script is repeated until Play succeeds, because a control that has just been created
        // may not know the channels yet.
        ASSERT_TRUE(page->Becomes("document.getElementById('tv').Play('qel://1'); 'ok'", "ok"));
        ASSERT_TRUE(ShowsProgramme());
        Call("document.body.innerHTML = ''");
        // The white page shows that the old control is gone before the next one is made.
        ASSERT_TRUE(Shows(tv, 0xFFFFFF));
        Call("document.body.innerHTML = `" + PlayerElement("tv") + "`");
        ASSERT_TRUE(ShowsStatus("Ready"));
    };
    playAndReplace();
    const Holdings before = HoldingsOf(page->Host().Id());
    // An ASSERT in the lambda leaves only the lambda, so the loop itself has to stop at a failure.
    for (int round = 0; round < 10 && !HasFailure(); ++round) playAndReplace();
    EXPECT_TRUE(ComesBackTo(before, page->Host()));
}

// A closed page must not hold up its browser; leaving a swarm whose broker is gone takes 1.5 s of this. A sanitizer
// slows the whole process down and looks for leaks as it ends, so under one the limit only catches a hang.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr Milliseconds kCloseLimit = 5s;
#else
constexpr Milliseconds kCloseLimit = 2s;
#endif

// How long qelhost takes to end after the signal, with its exit code.
std::pair<Milliseconds, std::optional<int>> TimeToQuit(HostedPage& page) {
    const Milliseconds start = SystemClock().Ticks();
    // A statement of its own, so that the second reading of the clock comes after the process has
    // ended.
    const std::optional<int> exitCode = page.Quit();
    return {SystemClock().Ticks() - start, exitCode};
}

TEST_F(Television, ClosesInMidPlayThoughTheBrokerIsGone) {
    TurnOn();
    ASSERT_EQ(Call("tv.Play('qel://1')"), "ok");
    ASSERT_TRUE(ShowsProgramme());
    // Stopped only once the programme plays, so that leaving the swarm is what goes unanswered.
    station->PeerService().Stop();
    const auto [took, exitCode] = TimeToQuit(*page);
    EXPECT_EQ(exitCode, 0);
    EXPECT_LE(took, kCloseLimit);
}

TEST_F(Television, ClosesThoughTheStopServiceHangs) {
    TurnOn();
    station->Streams().PrepareClip();
    ASSERT_EQ(Call("tv.Play('qel://3')"), "ok");
    ASSERT_TRUE(Shows(VideoArea(tv), kStreamChannelColour, 0.5));
    // From here on stop notices are held, so the one sent on closing gets no answer in time.
    station->Streams().HoldStopNotices(true);
    const auto [took, exitCode] = TimeToQuit(*page);
    EXPECT_EQ(exitCode, 0);
    EXPECT_LE(took, kCloseLimit);
    // Closing quickly must not mean skipping the notice: exactly one has to reach the service.
    EXPECT_TRUE(WaitUntil([&] { return station->Streams().StopNotices().size() == 1; }));
}

}  // namespace
}  // namespace qel::test
