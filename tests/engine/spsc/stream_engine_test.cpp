#include "engine/spsc/stream_engine.h"

#include "engine/spsc/status_poll.h"
#include "engine/spsc/stream_url.h"
#include "platform/os/socket.h"
#include "tests/support/support.h"
#include "tools/qelnet/network_services.h"

namespace qel::engine {
namespace {

TEST(StreamUrl, NamesTheBrokerAndTheStreams) {
    const std::pair<const char*, std::vector<uint32_t>> cases[] = {{"qelp://h/100", {100}},
                                                                   {"qelp://h/0x10-020", {16, 16}},
                                                                   {"qelp://h/1.2.3", {0x1203}},
                                                                   {"qelp://h/1.2", {0}},
                                                                   {"qelp://h/x-5-y", {0, 5}},
                                                                   {"qelp://h/abc", {}},
                                                                   {"qelp://h", {}},
                                                                   {"qelp:/h/1", {}}};
    for (const auto& [url, ids] : cases) EXPECT_EQ(parse_play_url(url).streamIds, ids) << url;

    const StreamUrl url = parse_play_url("qelp://10.0.0.1:3920/1.2.3.4");
    EXPECT_EQ(std::tie(url.brokerHost, url.brokerPort, url.streamIds.at(0)), std::tuple("10.0.0.1", 3920, 0x1234U));
    EXPECT_EQ(parse_play_url("qelp://h/" + std::string(40, '-')).streamIds.size(), 16U);
}

TEST(StatusPoll, TellsProgressThenReadinessAndEachRestartOnce) {
    SlotReport report;
    std::string codes;
    StatusPoll poll(report, "8901/", [&](StatusCode code, const auto&) { codes += std::to_string(int(code)); });
    Milliseconds now{};
    const auto after = [&](spstatus status, int polls) {
        report.Publish(status);
        while (polls-- > 0) poll.PollStatus(now += 500ms);
        return std::exchange(codes, {});
    };
    const spstatus ready{.bufferFill = 90, .playReady = true};
    EXPECT_EQ(after({}, 2), "");
    EXPECT_EQ(after({.bufferFill = 1}, 2), "44");
    EXPECT_EQ(after(ready, 7), "575");
    EXPECT_EQ(after(ready, 6), "75");
    EXPECT_EQ(after(ready, 48), "557555555");
}

class Front : public testing::Test {
protected:
    Front() { engine.SetWindow(window.Handle()); }

    // The codes that were posted up to the next one with this code.
    std::vector<int> Await(StatusCode code) {
        EXPECT_TRUE(PumpMessagesUntil([&] { return !codes.empty() && last.code == code; }, test::kPatience));
        return std::exchange(codes, {});
    }

    std::vector<int> codes;
    StreamStatus last;
    Window window{[this](const Message& message) {
        codes.push_back(int(message.wParam));
        last = *message.Payload<StreamStatus>();
        return 0;
    }};
    qelnet::OperatorClock clock{{}};
    qelnet::NetworkServices services{kLoopbackAddress, clock};
    CStreamEngine engine{{.routeProbe = kLoopbackAddress}};
};

TEST_F(Front, PlaysAgainAfterAStopAndAfterAUrlWithoutAStream) {
    engine.Play();
    ASSERT_EQ(engine.Start(), StartResult::Ready);
    EXPECT_EQ(Await(StatusCode::EngineReady), (std::vector{1, 2}));
    EXPECT_EQ(std::get<int32_t>(last.argument), 0x720);

    engine.SetChannelUrl("qelp://127.0.0.1/abc");
    engine.Play();
    EXPECT_EQ(Await(StatusCode::Ended), (std::vector{3, -31}));
    EXPECT_EQ(std::get<StreamEndInfo>(last.argument), (StreamEndInfo{0x10000000, 0}));

    engine.SetChannelUrl("qelp://127.0.0.1/1");
    for (const uint32_t play : {2, 3}) {
        engine.Play();
        engine.Play();
        EXPECT_TRUE(engine.IsStreaming());
        engine.StopThreads();
        EXPECT_FALSE(engine.IsStreaming());
        EXPECT_EQ(Await(StatusCode::Ended), (std::vector{3, -31}));
        EXPECT_EQ(std::get<StreamEndInfo>(last.argument), StreamEndInfo{});
        EXPECT_EQ(last.play, play);
    }
}

TEST_F(Front, DoesNotStartOnAPortThatIsTaken) {
    const Socket taken = ListenOn({kLoopbackAddress, 5000}, 1);
    engine.SetEnginePort(5000);
    EXPECT_EQ(engine.Start(), StartResult::NoEnginePort);
}

TEST_F(Front, TellsWhichServiceIsMissing) {
    test::ManualClock hurried;
    CStreamEngine lost({.timeServers = {}, .routeProbe = kLoopbackAddress}, hurried);
    lost.SetWindow(window.Handle());
    EXPECT_EQ(lost.Start(), StartResult::NoServices);
    EXPECT_EQ(Await(StatusCode::StartFailed), (std::vector{1, 9}));
    EXPECT_EQ(std::get<int32_t>(last.argument), -51);
}

}  // namespace
}  // namespace qel::engine
