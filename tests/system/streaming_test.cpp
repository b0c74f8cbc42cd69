// The whole road of a stream: ffmpeg, the source, real qelpeer processes, the player port, and ffmpeg again.
#include <list>
#include <thread>

#include "engine/spsc/stream_engine.h"
#include "tests/engine/spsc/status_window.h"
#include "tests/system/station.h"

namespace qel::test {
namespace {

using qelnet::StreamFormat;

// One row of the parameter table. `name` ends up in the test's name, so it has to be unique and
// made of letters, digits or underscores.
struct Road {
    const char* name;
    StreamFormat format;
    bool tcpOnly;
};

class EveryRoad : public StationTest, public testing::WithParamInterface<Road> {};

// The operator is built from `options` in GoOnAir, so format and transport are set before that
// call.
TEST_P(EveryRoad, CarriesTwentySecondsByteForByte) {
    options.sources.format = GetParam().format;
    options.tcpOnly = GetParam().tcpOnly;
    GoOnAir();
    // The continuity check knows only ASF's key frames, so RealMedia is released by the time-out.
    const bool isAsf = GetParam().format == StreamFormat::Asf;
    Viewer viewer("viewer", isAsf ? "" : "[qelplayer]\nreleasetimeout=2000\n");
    ASSERT_EQ(viewer.WaitUntilPlayable(), 8901);
    // An ASF viewer passes at once through the short circuit. Only RealMedia has to wait here for
    // a full buffer.
    ASSERT_TRUE(isAsf || viewer.WaitUntilBufferIsFull());

    Player player(8901);
    // Reads the bytes of 20 + 4 = 24 seconds at the nominal bit rate, then looks for them in the
    // recording and decodes them. An ASSERT that fails in there leaves only the helper, and this
    // test goes on.
    ExpectPicture(player, 20s);
    // The comparison is with a list of one, so a second status of this number fails it as well as
    // a wrong transport.
    EXPECT_EQ(viewer.Statuses(2), std::vector<std::string>{options.tcpOnly ? "0x710" : "0x720"});
    const std::string sourcePort = std::to_string(Source().Address().external.port);
    // ss prints established TCP connections without a heading, so no output means none. Over UDP
    // it must be empty; with tcpOnly the source's port must show up.
    EXPECT_EQ(Output({"ss", "-Htn", "state", "established", "sport", sourcePort}).empty(), !options.tcpOnly);
    // With a single viewer there is no other peer to get data from, so the source must have sent
    // at least what the player read.
    EXPECT_GE(Source().BytesSent(), player.Stream().size());

    EXPECT_EQ(station->PeerService().Viewers(kStreamId).size(), 1);
    EXPECT_EQ(viewer.Interrupt(), 0);
    EXPECT_EQ(viewer.Statuses(-31), std::vector<std::string>{"flags=0x0 error=0"});
    // The broker has to notice the departure by itself, hence the wait.
    EXPECT_TRUE(WaitUntil([&] { return station->PeerService().Viewers(kStreamId).empty(); }));
}

INSTANTIATE_TEST_SUITE_P(Swarm, EveryRoad,
                         testing::Values(Road{"AsfOverUdp", StreamFormat::Asf, false},
                                         Road{"AsfOverTcp", StreamFormat::Asf, true},
                                         Road{"RealMediaOverUdp", StreamFormat::RealMedia, false},
                                         Road{"RealMediaOverTcp", StreamFormat::RealMedia, true}),
                         [](const auto& road) { return road.param.name; });

using Swarm = StationTest;

// Runs the engine inside the test process and plays twice on the same object, so what the first
// play leaves behind would show in the second.
TEST_F(Swarm, TellsEachPlaysCodesInOrderAndKeepsThePlayerPort) {
    using engine::StatusCode;
    GoOnAir();
    // Declared before the engine, so that it is destroyed after it: the engine holds this window's
    // handle.
    StatusWindow window;
    engine::CStreamEngine front({.routeProbe = kLoopbackAddress});
    front.SetWindow(window.Handle());
    front.SetEnginePort(5000);
    ASSERT_EQ(front.Start(), engine::StartResult::Ready);
    EXPECT_EQ(window.Await(StatusCode::EngineReady), (std::vector{1, 2}));

    front.SetChannelUrl("qelp://127.0.0.1:3940/" + std::to_string(kStreamId));
    for (int play = 0; play < 2; ++play) {
        front.Play();
        std::vector<int> codes = window.Await(StatusCode::StreamReady);
        // Only neighbours that are equal are dropped: 3, 4, 5, 5, 7 becomes 3, 4, 5, 7, but a code
        // that returns after another one stays and fails the check.
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        ASSERT_EQ(codes, (std::vector{3, 4, 5, 7}));
        EXPECT_EQ(window.Argument<std::string>(), "8901/");
        EXPECT_TRUE(front.RefreshStatus());

        Player player(8901);
        ExpectPicture(player, 2s);
        front.StopThreads();
        // The first play must be over before the next begins, or its last codes would mix with the
        // second list.
        window.Await(StatusCode::Ended);
        EXPECT_FALSE(front.RefreshStatus());
    }
}

TEST_F(Swarm, FeedsFiveMoreThroughTheSourcesOnlyViewer) {
    options.sources.viewerLimit = 1;
    GoOnAir();
    // A list leaves its elements where they are as it grows, so no Viewer is ever moved.
    std::list<Viewer> viewers;
    for (const char* name : {"first", "second", "third", "fourth", "fifth", "sixth"}) {
        // Waiting inside the loop lets each viewer get its stream before the next one starts, so
        // the first can take the source's only place.
        const uint16_t port = viewers.emplace_back(name).WaitUntilPlayable();
        ASSERT_NE(port, 0);
    }
    // Each player reads on its own, as real ones do: one that waits while another is read falls out of the ring.
    std::list<std::jthread> players;
    for (const Viewer& viewer : viewers) {
        // The capture is evaluated in the test's own thread, so the new thread gets a ready port
        // number and doesn't touch the viewer.
        players.emplace_back([this, port = viewer.WaitUntilPlayable()] {
            Player player(port);
            ExpectPicture(player, 12s);
        });
    }
    // Destroying a jthread joins it, so all six players have finished before the source's viewers
    // are counted.
    players.clear();
    EXPECT_EQ(Source().Viewers(), 1);
}

TEST_F(Swarm, PlaysOnUnderANewHeaderTwoPeersAway) {
    options.sources.viewerLimit = 1;
    GoOnAir();
    // The relay must be playable first. It then fills the source's one place, and the next viewer
    // can only be fed through it.
    const Viewer relay("relay");
    ASSERT_NE(relay.WaitUntilPlayable(), 0) << "the viewer would take the source's only place itself";
    const Viewer viewer("viewer");
    Player before(viewer.WaitUntilPlayable());
    Source().SwitchHeader();
    // The new header must close the running player connection. The 60 seconds' worth of bytes is
    // only a bound for a connection that stays open.
    ASSERT_TRUE(before.ReadUntilClosed(BytesFor(60s)));
    EXPECT_TRUE(IsExcerptOf(before.Stream(), Recording()));
    EXPECT_TRUE(Decodes(before.Stream(), 5s));

    // Waits for the second time the viewer becomes playable. The smaller picture proves that this
    // stream has the new header, as the old one was 640x360.
    Player after(viewer.WaitUntilPlayable(2));
    ExpectPicture(after, 5s, "512x288");
}

TEST_F(Swarm, RestartsThePlayerWhenTheEncoderStartsAgain) {
    GoOnAir();
    const Viewer viewer("viewer");
    Player before(viewer.WaitUntilPlayable());
    Source().RestartTimes();
    // As with a new header, the old connection must end, but here the picture keeps its size
    // afterwards.
    ASSERT_TRUE(before.ReadUntilClosed(BytesFor(60s)));
    EXPECT_TRUE(IsExcerptOf(before.Stream(), Recording()));

    Player after(viewer.WaitUntilPlayable(2));
    ExpectPicture(after, 5s);
}

TEST_F(Swarm, PlaysAcrossTheWrapOfTheNetworkClock) {
    options.clockWrapsIn = 12s;
    GoOnAir();
    const Viewer early("early");
    Player across(early.WaitUntilPlayable());
    ExpectPicture(across, 24s);  // the last of it is cut ten seconds before it is due: well after the wrap

    // This viewer joins when the clock has already wrapped, while the early one had to carry its
    // state across.
    const Viewer late("late");
    Player after(late.WaitUntilPlayable());
    ExpectPicture(after, 3s);
}

TEST_F(Swarm, PlaysOnWhileTheBrokerIsDown) {
    GoOnAir();
    const Viewer early("early");
    Player player(early.WaitUntilPlayable());
    // The player already has its stream, so the 14 seconds' worth of bytes read next must come
    // without the broker's help.
    station->PeerService().Stop();
    ExpectPicture(player, 10s);

    station->PeerService().Start();
    EXPECT_NE(Viewer("late").WaitUntilPlayable(), 0);
}

TEST_F(Swarm, CarriesTheCuesOfAdBreaks) {
    options.sources.adPeriod = 8s;
    options.sources.adLength = 60s;
    GoOnAir();
    const Viewer viewer("viewer");
    Player player(viewer.WaitUntilPlayable());
    Source().CueAdBreak(30s);
    // Reads 12 + 4 = 16 seconds' worth, twice the period of 8 seconds, so that a scheduled
    // 60-second cue can turn up beside the 30-second one asked for by hand.
    ExpectPicture(player, 12s);
    for (const std::u16string_view event : {u"adEvent30", u"adEvent60"}) {
        // The stream is searched for the raw UTF-16 bytes, without a closing null: nine characters
        // make 18 bytes.
        EXPECT_NE(player.Stream().find(AsText(std::as_bytes(std::span(event)))), std::string_view::npos);
    }
}

TEST_F(Swarm, EndsAViewerThatTheBrokerTurnsAway) {
    GoOnAir();
    const auto expectEnd = [](const std::string& error) {
        Viewer viewer(error);
        // The viewer has to end by itself and with 1, unlike the 0 after an interrupt.
        EXPECT_EQ(viewer.Program().Wait(kPatience), 1);
        EXPECT_EQ(viewer.Statuses(-31), std::vector{"flags=0x10000000 error=" + error});
        EXPECT_NE(viewer.Log().find("qelpeer: the stream has ended"), std::string::npos);
    };
    station->PeerService().Deny(77);
    expectEnd("77");
    station->PeerService().Quit();
    expectEnd("-31");
    // Lifts the refusal, so the last viewer shows that the broker takes viewers again.
    station->PeerService().Admit();
    EXPECT_NE(Viewer("admitted").WaitUntilPlayable(), 0);
}

// Here the operator is the real program, as in the demo.
TEST_F(Swarm, LoopsAVideoFileOfAnyShape) {
    // The dash, colon and space in the name would trip a command line that is put together
    // carelessly. The video is upright, silent and 1.5 seconds long, so a 4-second picture of
    // 640x360 needs it scaled and looped.
    const Path video = Root() / "-short: silent.mkv";
    Output({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=240x320:r=30:d=1.5", "-c:v", "ffv1", video});
    // It records to the path that Recording() reads. `station` stays empty in this test, so
    // Source() can't be used.
    Process qelnet({Built("qelnet"), "--root", Root(), "--source", video, "--record", options.sources.recording},
                   {.captureOutput = true});
    ASSERT_EQ(qelnet.ReadLine(2 * kPatience), "ready");

    const Viewer viewer("viewer");
    Player player(viewer.WaitUntilPlayable());
    ExpectPicture(player, 4s);
    qelnet.Signal(SIGTERM);
    EXPECT_EQ(qelnet.Wait(kPatience), 0);
}

TEST(Programs, SayInOneLineWhyTheyCantStart) {
    const Path noVideo = Root() / "notes.txt";
    ReplaceFile(noVideo, "no video");
    const struct {
        Command command;
        int exitCode;
        std::string said;
    } cases[] = {
        {{Built("qelpeer")}, 2, "URL is required"},
        {{Built("qelpeer"), "--peer-id", "0123", "qelp://127.0.0.1/1"}, 2, "16 hexadecimal digits"},
        {{Built("qelpeer"), "qelp://127.0.0.1/1"}, 1, "the engine can't start"},
        {{Built("qelnet"), "--root", Root(), "--format", "avi"}, 2, "--format"},
        {{Built("qelnet"), "--root", Root(), "--source", noVideo}, 1, "qelnet: channel 101: ffmpeg has ended"},
    };
    for (const auto& [command, exitCode, said] : cases) {
        // The expected text also names the log file, so it must be different in each case and
        // contain no slash.
        const Path log = Root() / said;
        EXPECT_EQ(RunCommand(command, 4 * kPatience, {.logFile = log}).exitCode, exitCode) << said;
        EXPECT_NE(ReadFile(log).value_or("").find(said), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace qel::test
