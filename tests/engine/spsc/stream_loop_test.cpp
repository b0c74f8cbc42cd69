/*
 * Runs one stream slot on the test's own thread: StartRun opens it, RunRound turns it and
 * spsc_cleanup closes it. The test plays the broker on a loopback socket and a peer over a
 * scripted wire. Waits for sockets take real time, while the slot's clock moves only by the step
 * given to TurnUntil. Limits of a minute thus pass quickly, and with a step of zero no time passes
 * for the slot at all.
 */
#include "engine/spsc/stream_loop.h"

#include <fstream>

#include "engine/sio/tcp_sio.h"
#include "tests/engine/speer/scripted_sio.h"
#include "tests/support/support.h"

namespace qel::engine {
namespace {

using namespace test;

// A slot that the test turns round by round, with the test as its broker.
class StreamLoop : public testing::Test {
protected:
    StreamLoop() {
        networkClock.sptime_init();
        EXPECT_TRUE(broker.Create() && broker.Bind({kLoopbackAddress, 3920}) == 0 && broker.Listen(64) == 0);
    }

    // Port 0 leads to 3920, where the fixture listens; 7 is the stream id that later requests and
    // reports carry.
    RunEnd Start() { return StartRun(slot, "127.0.0.1", 0, 7); }

    [[nodiscard]] bool TurnUntil(const std::function<bool()>& done, Milliseconds step = 0ms) {
        return WaitUntil([&] {
            clock.Advance(step);
            // The first end is kept and no round is run after it, so the condition can still be
            // checked on a finished slot.
            if (!end) end = RunRound(slot);
            return done();
        });
    }

    // Accepts a new connection on each call and lets go of the one held before, so a later Send
    // answers the latest request.
    Bytes NextRequest() {
        Bytes request;
        EXPECT_TRUE(TurnUntil([&] { return (call = broker.Accept()) != nullptr; }));
        EXPECT_TRUE(TurnUntil([&] { return call->Receive(request) > 0; }));
        return request;
    }

    // Waits for the end and cleans up, after which the report holds the error. The slot stays
    // readable, so callers can still compare its times.
    int32_t ErrorAtEnd(Milliseconds step = 0ms) {
        EXPECT_TRUE(TurnUntil([&] { return end.has_value(); }, step));
        broker.Close();
        spsc_cleanup(slot, *end);
        EXPECT_TRUE(report.spsc_get_status().ended);
        return report.Error();
    }

    // The greeting and the stream description wait on the wire before the first turn. The step is
    // zero, so adding a peer takes no time on the slot's clock. Its id, AB and seven zero bytes,
    // is what the console shows as ab00000000000000.
    speer_conn& AddPeer() {
        speer_conn& conn = speer_conn_new(slot.swarm, std::make_unique<ScriptedSio>(wire), ConnectionKind::Accepted);
        wire.incoming.push_back(BuildGreeting(MessageType::MSG_CONNECT, {7, {.id = {std::byte{0xAB}}}}));
        wire.incoming.push_back(BuildStreamHeader(MessageType::MSG_PUT_RESOURCE_HEADE, kDescription, {}));
        EXPECT_TRUE(TurnUntil([&] { return slot.swarm.stream.HasHeader(); }));
        return conn;
    }

    // Order matters: the network clock is built on the clock, the engine on the network clock, and
    // the slot on the engine and the report.
    ManualClock clock;
    sptime networkClock{clock};
    spengine engine{.clock = networkClock,
                    .address = {"127.0.0.1", LinkType::TcpPublic, kLoopbackAddress, kLoopbackAddress},
                    .enginePort = 5000,
                    .playerPort = 8901,
                    .consolePhrase = "open sesame"};
    SlotReport report;
    Wire wire;
    spdata slot{engine, report};
    RunEnd end;
    CTcpSio broker;
    std::unique_ptr<sio> call;
};

struct Verdict {
    Bytes message;
    int32_t error;
};
class BrokerVerdict : public StreamLoop, public testing::WithParamInterface<Verdict> {};

TEST_P(BrokerVerdict, EndsTheRunWithItsError) {
    ASSERT_FALSE(Start());
    EXPECT_EQ(ParseRegister(NextRequest())->peer.internal.port, 5000);
    // The run has to survive this deny, or the error at the end wouldn't be that of the message
    // after it.
    call->Send(BuildBrokerDeny(kRegistrationTaken));
    call->Send(GetParam().message);
    EXPECT_EQ(ErrorAtEnd(), GetParam().error);
}
// A quit gives -31 and the code 0x10100 passes through unchanged, while 0 and 100 both become -34.
INSTANTIATE_TEST_SUITE_P(Of, BrokerVerdict,
                         testing::Values(Verdict{BuildQuit(), -31}, Verdict{BuildBrokerDeny(0x10100), 0x10100},
                                         Verdict{BuildBrokerDeny(0), -34}, Verdict{BuildBrokerDeny(100), -34}));

TEST_F(StreamLoop, OutlivesACutOffDenyAsksAgainAndGivesUpWithoutPeers) {
    ASSERT_FALSE(Start());
    NextRequest();
    // Twelve bytes are enough for the broker header, but a deny needs twenty. The run drops the
    // connection, lives on and, once connected again, asks for peers instead of registering.
    call->Send(Hex("000c 0000000000000000 01 02"));
    ASSERT_TRUE(TurnUntil([&] { return !slot.sio_broker; }));
    ASSERT_TRUE(TurnUntil([&] { return slot.sio_broker.has_value(); }, 1s));
    EXPECT_EQ(ParseBrokerHeader(NextRequest())->type, MessageType::MSG_GET_PEERSLIST);

    EXPECT_EQ(ErrorAtEnd(1s), -37);
    EXPECT_EQ(end, RunResult::NoPeers);
    EXPECT_EQ(Elapsed(slot.started, slot.swarm.now), 41s);
}

TEST_F(StreamLoop, StarvesWithAPeerThatHasNoBlocks) {
    ASSERT_FALSE(Start());
    AddPeer();
    EXPECT_EQ(ErrorAtEnd(1s), -37);
    // Starving and NoPeers share the error -37, so only the run's result tells them apart. With a
    // peer the run lasts until 61 s instead of 41 s.
    EXPECT_EQ(end, RunResult::Starving);
    EXPECT_EQ(Elapsed(slot.started, slot.swarm.now), 61s);
}

TEST_F(StreamLoop, ReportsItsHealthAndObeysAQuitInReturn) {
    ASSERT_FALSE(Start());
    NextRequest();
    // Makes the next report due without moving the clock, so no other time limit comes closer.
    slot.lastHealth = Earlier(slot.swarm.now, 100s);
    EXPECT_EQ(ParseBrokerHealth(NextRequest()), (Health{.streamId = 7}));
    call->Send(BuildQuit());
    EXPECT_EQ(ErrorAtEnd(), -31);
}

TEST_F(StreamLoop, EndsWhenTheRingHasFallenBehind) {
    ASSERT_FALSE(Start());
    AddPeer();
    slot.swarm.stream.ringTime = Earlier(slot.swarm.now, 3201ms);
    EXPECT_EQ(ErrorAtEnd(), -37);
    EXPECT_EQ(end, RunResult::RingBehind);
}

TEST_F(StreamLoop, EndsWhenNoRouteLeadsToTheBroker) {
    end = StartRun(slot, "192.0.2.1", 0, 7);
    EXPECT_EQ(ErrorAtEnd(), -39);
}

// A broker that is reached but turns every connection away is not one to leave: the run waits for peers as long as
// with a silent one.
TEST_F(StreamLoop, WaitsOutTheNoPeerLimitWhenTheBrokerRefusesTheConnection) {
    broker.Close();
    ASSERT_FALSE(Start());
    EXPECT_EQ(ErrorAtEnd(1s), -37);
    EXPECT_EQ(end, RunResult::NoPeers);
    EXPECT_EQ(Elapsed(slot.started, slot.swarm.now), 41s);
}

TEST_F(StreamLoop, FallsBackToTheFirstFreePort) {
    const Socket taken[] = {ListenOn({kLoopbackAddress, 5000}, 1), ListenOn({kLoopbackAddress, 3902}, 1)};
    ASSERT_FALSE(Start());
    // With 5000 and 3902 both held the slot lands on 3904, passing over 3903.
    EXPECT_EQ(slot.swarm.self.internal.port, 3904);
}

TEST_F(StreamLoop, IsReadyWhenTheSettingsFileSays) {
    std::filesystem::current_path(Root());
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Start. The clock moves by whole seconds, so 2500 ms is first passed at 3 s.
    std::ofstream("qelplayer.ini") << "[qelplayer]\nreleasetimeout=2500\n";
    ASSERT_FALSE(Start());
    AddPeer();
    ASSERT_TRUE(TurnUntil([&] { return report.spsc_take_ready(); }, 1s));
    EXPECT_EQ(Elapsed(slot.started, slot.swarm.now), 3s);
}

TEST_F(StreamLoop, KeepsFewConnectionsThatSayNothing) {
    ASSERT_FALSE(Start());
    std::vector<Socket> idle(20);
    for (Socket& socket : idle) {
        socket = Socket::Tcp();
        ASSERT_TRUE(socket.ConnectWithin({kLoopbackAddress, 5000}, kPatience));
        ASSERT_FALSE(RunRound(slot));
    }
    // Of twenty connections sixteen stay, so the four oldest are closed and idle[3] is the last of
    // them. A closed socket counts as readable.
    EXPECT_TRUE(TurnUntil([&] { return idle[3].WaitReadable(0ms); }));
    EXPECT_EQ(slot.swarm.peers.spq_count(), 16U);
}

TEST_F(StreamLoop, ServesTheConsoleOnThePlayerPort) {
    ASSERT_FALSE(Start());
    AddPeer();
    Socket console = Socket::Tcp();
    ASSERT_TRUE(console.ConnectWithin({kLoopbackAddress, 8901}, kPatience));
    console.Send(AsBytes("open"));
    for (int i = 0; i < 3; ++i) ASSERT_FALSE(RunRound(slot));

    const auto ask = [&](std::string_view command) {
        console.Send(AsBytes(command));
        EXPECT_TRUE(TurnUntil([&] { return console.WaitReadable(0ms); }));
        Bytes answer(4096);
        answer.resize(console.Receive(answer).count);
        return std::string(AsText(answer));
    };
    EXPECT_TRUE(ask("xh").starts_with("  h:  Help\r\n"));
    EXPECT_TRUE(ask("p").starts_with("ab00000000000000:a   :0.0.0.0        :0     :"));
    EXPECT_TRUE(ask("P").starts_with("connect\r\nexternal ip\tport\t"));
    EXPECT_TRUE(ask("s").starts_with("StreamID:  7           \r\n"));
    // The larger peak wins in each direction: download keeps 5 from before over the 3 of this
    // play, and upload shows 3. The round below has to run first, since it carries the slot's
    // rates into the peaks.
    engine.peaks->download = 5 << 10;  // of an earlier play
    slot.swarm.rates.download.peak = slot.swarm.rates.upload.peak = 3 << 10;
    ASSERT_FALSE(RunRound(slot));
    EXPECT_TRUE(ask("s").ends_with("710  970   5     3     \r\n"));
    EXPECT_TRUE(ask("b").starts_with(std::string(112, '0') + ": 0   :"));
    EXPECT_TRUE(ask("v").starts_with("version:970\r\nblock time:100ms\r\nblock count:112\r\n"));
    EXPECT_TRUE(ask("gab00000000000000").starts_with("send getpeerlist to "));
    EXPECT_EQ(wire.sent.back(), BuildPeerListRequest(7));
    // The answer ends in a zero byte, which is added as a char because a plain literal would lose
    // it in the conversion to a string.
    EXPECT_EQ(ask("kab00000000000000"), std::string("[ab00000000000000] killed!\r\n") + '\0');
    EXPECT_TRUE(wire.closed);
    EXPECT_EQ(ask("kab00000000000000"), std::string("ab00000000000000 No such peerID!\r\n") + '\0');
    // The console hangs up, which makes the socket readable with nothing to receive.
    EXPECT_EQ(ask("q"), "");
}

}  // namespace
}  // namespace qel::engine
