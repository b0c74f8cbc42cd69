/*
 * Drives the player's front end, from parsing a play URL to whole plays, against a broker and
 * network services that the test itself starts. The fixture ties an engine to a status window; a
 * test calls Start and Play and then awaits a code. Awaiting also takes out the codes before it,
 * so the lists compared show that nothing else was posted in between. The last test puts the
 * engine behind a translating router instead of on the loopback address.
 */
#include "engine/spsc/stream_engine.h"

#include <pthread.h>

#include "engine/spsc/status_poll.h"
#include "engine/spsc/stream_url.h"
#include "platform/os/socket.h"
#include "tests/engine/nat/gateway.h"
#include "tests/engine/spsc/status_window.h"
#include "tools/qelnet/broker.h"
#include "tools/qelnet/network_services.h"

namespace qel::engine {
namespace {

TEST(StreamUrl, NamesTheBrokerAndTheStreams) {
    // Numbers may be decimal, hex or octal. A dotted id packs four bits a part, and the last of
    // three parts fills what is left: 1.2.3 gives 1 << 12 | 2 << 8 | 3 = 0x1203, while two parts
    // give 0. Text that is no number counts as 0 before a dash but adds nothing at the end, hence
    // {0, 5} for x-5-y.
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
    // The list stops at 16 ids, however many dashes follow.
    EXPECT_EQ(parse_play_url("qelp://h/" + std::string(40, '-')).streamIds.size(), 16U);
}

TEST(StreamUrl, TakesAnIdTooLargeForItsWordAsTheLargestAndNeverAsAnother) {
    // Wrapping would turn 2^32 + 1 into stream 1 and 0x100000002 into stream 2, which are ids of
    // other streams. The last number doesn't fit 64 bits either.
    const std::pair<const char*, std::vector<uint32_t>> cases[] = {
        {"qelp://h/4294967295", {0xFFFFFFFF}},
        {"qelp://h/4294967297-1.2.3.4", {0xFFFFFFFF, 0x1234}},
        {"qelp://h/0x100000002", {0xFFFFFFFF}},
        {"qelp://h/99999999999999999999", {0xFFFFFFFF}}};
    for (const auto& [url, ids] : cases) EXPECT_EQ(parse_play_url(url).streamIds, ids) << url;
}

TEST(StatusPoll, TellsProgressThenReadinessAndEachRestartOnce) {
    SlotReport report;
    std::string codes;
    StatusPoll poll(report, "8901/", [&](StatusCode code, const auto&) { codes += std::to_string(int(code)); });
    Milliseconds now{};
    // Publishes one status, polls at steps of 500 ms and hands back the codes as a run of digits,
    // emptied for the next call. The poll and the time carry over, so the expectations depend on
    // their order.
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

// While one lives, no thread of this process can be made: the stack that each would get by default doesn't fit in the
// address space.
class NoRoomForThreads {
public:
    // The default attributes belong to the whole process, so the old ones are saved first. Threads
    // that already run keep their stacks.
    NoRoomForThreads() {
        ::pthread_getattr_default_np(&m_saved);
        pthread_attr_t huge;
        ::pthread_attr_init(&huge);
        ::pthread_attr_setstacksize(&huge, size_t{1} << 48);
        // The size is accepted here and only fails when a thread is created. The call copies the
        // attributes, so huge can be destroyed right after it.
        EXPECT_EQ(::pthread_setattr_default_np(&huge), 0);
        ::pthread_attr_destroy(&huge);
    }
    ~NoRoomForThreads() {
        ::pthread_setattr_default_np(&m_saved);
        ::pthread_attr_destroy(&m_saved);
    }
    // A copy would restore and destroy the saved attributes a second time.
    NoRoomForThreads(const NoRoomForThreads&) = delete;
    NoRoomForThreads& operator=(const NoRoomForThreads&) = delete;

private:
    pthread_attr_t m_saved;
};

// Members are destroyed in reverse order, so the engine goes first, while the window it posts to
// still exists. The services are built from the clock, which must stay declared before them.
class Front : public testing::Test {
protected:
    Front() { engine.SetWindow(window.Handle()); }

    void StartWithBroker(std::initializer_list<uint32_t> streams) {
        engine.SetEnginePort(5000);  // a drawn one might be the broker's or a player port
        ASSERT_EQ(engine.Start(), StartResult::Ready);
        for (const uint32_t stream : streams) broker.AddSource(stream, {});
        broker.Start();
    }

    test::StatusWindow window;
    qelnet::Broker broker{{}};
    qelnet::OperatorClock clock{{}};
    qelnet::NetworkServices services{kLoopbackAddress, clock};
    CStreamEngine engine{{.routeProbe = kLoopbackAddress}};
};

TEST_F(Front, PlaysAgainAfterAStopAndAfterAUrlWithoutAStream) {
    // A Play before Start posts no code and uses up no play number.
    engine.Play();
    ASSERT_EQ(engine.Start(), StartResult::Ready);
    EXPECT_EQ(window.Await(StatusCode::EngineReady), (std::vector{1, 2}));
    EXPECT_EQ(window.Argument<int32_t>(), 0x720);

    engine.SetChannelUrl("qelp://127.0.0.1/abc");
    engine.Play();
    EXPECT_EQ(window.Await(StatusCode::Ended), (std::vector{3, -31}));
    EXPECT_EQ(window.Argument<StreamEndInfo>(), (StreamEndInfo{0x10000000, 0}));

    engine.SetChannelUrl("qelp://127.0.0.1/1");
    // The URL without a stream took number 1, so these plays are 2 and 3. The second Play of a
    // pair neither posts a code nor uses up a number.
    for (const uint32_t play : {2, 3}) {
        engine.Play();
        engine.Play();
        EXPECT_TRUE(engine.IsStreaming());
        engine.StopThreads();
        EXPECT_FALSE(engine.IsStreaming());
        EXPECT_EQ(window.Await(StatusCode::Ended), (std::vector{3, -31}));
        // A stop by the caller leaves the end info at its defaults, unlike the 0x10000000 of a
        // play that ended by itself.
        EXPECT_EQ(window.Argument<StreamEndInfo>(), StreamEndInfo{});
        EXPECT_EQ(window.Last().play, play);
    }
}

TEST_F(Front, StartsWithoutItsSideThreadsAndFailsAPlayThatGetsNone) {
    engine.SetUpnpEnabled(true);
    engine.SetChannelUrl("qelp://127.0.0.1/1");
    {
        // Only the start and the play that has to fail belong in this scope; the destructor brings
        // the old stack size back for the play below.
        const NoRoomForThreads refused;
        ASSERT_EQ(engine.Start(), StartResult::Ready);
        EXPECT_FALSE(engine.Play());
        EXPECT_FALSE(engine.IsStreaming());
    }
    EXPECT_EQ(window.Await(StatusCode::EngineReady), (std::vector{1, 2}));

    EXPECT_TRUE(engine.Play());
    EXPECT_TRUE(engine.IsStreaming());
    engine.StopThreads();
    EXPECT_EQ(window.Await(StatusCode::Ended), (std::vector{3, -31}));  // nothing from the play that failed
    EXPECT_EQ(window.Last().play, engine.PlayNumber());
}

TEST_F(Front, DoesNotStartOnAPortThatIsTaken) {
    const Socket taken = ListenOn({kLoopbackAddress, 5000}, 1);
    engine.SetEnginePort(5000);
    EXPECT_EQ(engine.Start(), StartResult::NoEnginePort);
}

TEST_F(Front, TellsWhichServiceIsMissing) {
    // One server list is emptied at a time, so the argument tells the two apart: -50 for
    // addresses, -51 for time.
    const std::pair<Deployment::Engine, int32_t> cases[] = {
        {{.addressServers = {}, .routeProbe = kLoopbackAddress}, -50},
        {{.timeServers = {}, .routeProbe = kLoopbackAddress}, -51}};
    for (const auto& [settings, error] : cases) {
        test::ManualClock hurried;
        CStreamEngine lost(settings, hurried);
        lost.SetWindow(window.Handle());
        EXPECT_EQ(lost.Start(), StartResult::NoServices);
        EXPECT_EQ(window.Await(StatusCode::StartFailed), (std::vector{1, 9}));
        EXPECT_EQ(window.Argument<int32_t>(), error);
    }
}

TEST_F(Front, TakesTheFirstFreePlayerPortAndAtLast8900) {
    StartWithBroker({1});
    engine.SetChannelUrl("qelp://127.0.0.1:3940/1");
    std::vector<Socket> taken;
    // The ports in the order they are tried. A round lets the engine listen, stops it and then
    // occupies the port, so the second play finds 8901 taken and moves on to 8903. After the ninth
    // round none is left.
    for (const uint16_t port : {8901, 8903, 8905, 8907, 28901, 28903, 28905, 28907, 8900}) {
        engine.Play();
        const auto listens = [&] { return Socket::Tcp().ConnectWithin({kLoopbackAddress, port}, test::kPatience); };
        ASSERT_TRUE(test::WaitUntil(listens)) << port;
        engine.StopThreads();
        // Takes this round's Ended out of the window; otherwise the wait after the loop would stop
        // at an old one.
        window.Await(StatusCode::Ended);
        ASSERT_TRUE(taken.emplace_back(ListenOn({kAnyAddress, port}, 1)));
    }

    engine.Play();
    window.Await(StatusCode::Ended);
    EXPECT_EQ(window.Argument<StreamEndInfo>(), (StreamEndInfo{0x10000000, -37}));
}

TEST_F(Front, ReportsTheFirstOfSeveralStreamsAndStopsWhicheverRuns) {
    StartWithBroker({2, 3});
    engine.SetChannelUrl("qelp://127.0.0.1:3940/1-2-3");
    engine.Play();
    window.Await(StatusCode::Ended);
    EXPECT_EQ(window.Argument<StreamEndInfo>(), (StreamEndInfo{0x10000000, 0x10100}));
    ASSERT_TRUE(test::WaitUntil([&] { return !broker.Viewers(2).empty(); }));
    EXPECT_NE(broker.Viewers(2).at(0).id, PeerId{});

    engine.StopThreads();
    EXPECT_TRUE(test::WaitUntil([&] { return broker.Viewers(2).empty(); }));
    // One for stream 1, which the broker doesn't have and denies with 0x10100, and one for stream
    // 2. Stream 3 isn't asked for while 2 runs.
    EXPECT_EQ(broker.Count(MessageType::MSG_REGISTER), 2);
    EXPECT_LE(broker.Count(MessageType::MSG_LEAVE), 2);
}

TEST(FrontBehindARouter, RegistersThePortThatItHasMappedAndNotTheOneThatTheBrokerSees) {
    netlab::Lab lab;
    const netlab::Host& server = lab.AddHost();
    // Random ports make the source port that the broker sees differ from 4321, so finding 4321
    // registered points to the mapping at the gateway.
    const netlab::Home home = lab.AddHome(netlab::Translation::RandomPorts);
    const Process gateway = test::StartGateway(home.router);
    const qelnet::OperatorClock clock{{}};
    std::optional<qelnet::NetworkServices> services;
    qelnet::Broker broker({.address = server.Address()});
    broker.AddSource(1, {});
    // The services are made inside the server's network so that they listen there, while the
    // optional keeps them alive until the test ends.
    server.Inside([&] {
        services.emplace(server.Address(), clock);
        broker.Start();
    });

    const std::string host = server.Address().ToString();
    const auto registeredAs = [&](CStreamEngine& engine) {
        engine.SetChannelUrl("qelp://" + host + ":3940/1");
        engine.Play();
        EXPECT_TRUE(test::WaitUntil([&] { return !broker.Viewers(1).empty(); }));
        const Endpoint external = broker.Viewers(1).at(0).external;
        engine.StopThreads();
        // Without this wait the next call could read the endpoint of the viewer that is just
        // leaving.
        EXPECT_TRUE(test::WaitUntil([&] { return broker.Viewers(1).empty(); }));
        return external;
    };
    home.computer.Inside([&] {
        CStreamEngine engine({.timeServers = {host}, .addressServers = {host}});
        engine.SetEnginePort(4321);
        engine.SetUpnpEnabled(true);
        ASSERT_EQ(engine.Start(), StartResult::Ready);
        // The mapping is made beside the start, so the first plays may still go without it.
        EXPECT_TRUE(test::WaitUntil([&] { return registeredAs(engine) == Endpoint{home.router.Address(), 4321}; }));
    });
}

}  // namespace
}  // namespace qel::engine
