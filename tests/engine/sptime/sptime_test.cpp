/*
 * Checks the network clock, a 32-bit millisecond count that wraps, and the exchange that sets it
 * from a time server. Differences are taken in unsigned arithmetic, so they hold across the wrap.
 * Machine time comes from manual clocks and stands still unless a test moves it, while the
 * messages to the services travel over real loopback sockets.
 */
#include "engine/sio/tcp_sio.h"
#include "engine/sptime/time_sync.h"
#include "tests/support/support.h"
#include "tools/qelnet/network_services.h"

namespace qel::engine {
namespace {

using test::Hex;

TEST(NetworkClock, AbsorbsJumpsBothWays) {
    // A step of 2000 ms passes in full. The other three are taken for jumps of the machine's clock
    // and advance the time by only 2 ms; 10 s forward and 256 ms back also ask for a resync, 100
    // ms back does not.
    for (const auto& [step, advance, resync] :
         {std::tuple(2000ms, 2000U, false), {10'000ms, 2U, true}, {-100ms, 2U, false}, {-256ms, 2U, true}}) {
        test::ManualClock machine;
        sptime clock(machine);
        const uint32_t before = clock.sptime_now();
        machine.Advance(step);
        EXPECT_EQ(clock.sptime_now() - before, advance) << step.count();
        EXPECT_EQ(clock.sptime_take_resync(), resync) << step.count();
    }
}

TEST(NetworkClock, SlewsAcrossTheWrapAndNeverRunsBackward) {
    for (const int32_t target : {1000, -1000}) {
        test::ManualClock machine;
        // Two seconds before the 32-bit count wraps, so the loop crosses the wrap at elapsed 2000.
        machine.SetWallTime(0x1'0000'0000ms - 2s);
        sptime clock(machine);
        clock.sptime_set_target(uint32_t(target));
        uint32_t last = clock.sptime_now();
        for (int elapsed = 1; elapsed < 5000; ++elapsed) {
            machine.Advance(1ms);
            const uint32_t now = clock.sptime_now();
            // One ms of time plus one slew step of 20 ms makes 21 at most. A step backward would
            // show as a huge unsigned difference and fail here too.
            ASSERT_LE(now - std::exchange(last, now), 21U);
            // The offset moves by a fiftieth of the target every 100 ms: 20 from the start, 40 at
            // elapsed 100, and all 1000 from elapsed 4900 on.
            ASSERT_EQ(int32_t(clock.sptime_offset()), std::min(elapsed / 100 + 1, 50) * target / 50);
        }
        EXPECT_EQ(int32_t(last), 2999 + target);
    }
}

TEST(NetworkClock, AResetKeepsAPauseButNotAStepOfTheWallClock) {
    test::ManualClock machine;
    sptime clock(machine);
    const uint32_t before = clock.sptime_now();
    machine.Advance(60s);
    clock.sptime_reset();
    EXPECT_FALSE(clock.sptime_take_resync());
    // Only the wall clock is set back here. The reset notices that and asks for a resync, yet the
    // network time stays at the 60 s already passed.
    machine.SetWallTime(machine.WallTime() - 1h);
    clock.sptime_reset();
    EXPECT_TRUE(clock.sptime_take_resync());
    EXPECT_EQ(clock.sptime_now() - before, 60'000U);
}

TEST(TimeService, MessagesAndArithmetic) {
    EXPECT_EQ(BuildTimeMessage("00000001", {0x01020304}),
              Hex("0018 3030303030303031 01 46 01020304 00000000 00000000"));
    const Bytes address = Hex("0018 3030303030303031 01 47 00000000 0000 7f000001 0102");
    EXPECT_EQ(BuildAddressMessage("00000001", {.internal = {kLoopbackAddress, 0x0102}}), address);
    // Both kinds are 24 bytes long, so the type has to tell them apart.
    EXPECT_FALSE(ParseTimeMessage(address));
    EXPECT_FALSE(ParseAddressMessage(ByteView(address).first(23)));
    EXPECT_FALSE(ParseTimeMessage(ByteView(BuildTimeMessage("00000001", {})).first(23)));

    // The two differences are 1110 - 100 = 1010 and 1112 - 122 = 990; their mean cancels the
    // travel time and leaves 1000. The next case gives the same with a request sent before the
    // wrap.
    EXPECT_EQ(ClockLead({100, 1110, 1112}, 122), 1000U);
    EXPECT_EQ(ClockLead({uint32_t(-10), 1000, 1000}, 10), 1000U);
    EXPECT_EQ(AverageLead(std::array{1000U, 1003U, 1009U}), 1004U);
    // Leads around zero average as signed values: (7 - 3 + 2) / 3 = 2.
    EXPECT_EQ(AverageLead(std::array{7U, uint32_t(-3), 2U}), 2U);
}

TEST(TimeService, SetsTheClockFromTheFirstServerThatAnswersAndResynchronises) {
    test::ManualClock machine;
    sptime clock(machine);
    TimeSync sync(clock, {.timeServers = {"127.0.0.9", "127.0.0.1"}});
    EXPECT_EQ(sync.sptime_sync(LinkType::UdpPublic, true), -102);
    EXPECT_EQ(sync.sptime_sync(LinkType::TcpPublic, true), -103);

    test::ManualClock serviceMachine;
    const qelnet::OperatorClock serviceClock({.clockWrapsIn = 100ms}, serviceMachine);
    const qelnet::NetworkServices services(kLoopbackAddress, serviceClock);
    ASSERT_EQ(sync.sptime_sync(LinkType::UdpPublic, true), 0);
    EXPECT_EQ(int32_t(clock.sptime_now()), -100);

    const uint32_t offset = clock.sptime_offset();
    serviceMachine.Advance(500ms);
    clock.sptime_request_resync();
    // The first sync set the clock at once, but a resync only moves the target. The offset would
    // slew towards it with machine time, which stands still here.
    EXPECT_TRUE(test::WaitUntil([&] { return clock.sptime_target() == offset + 500; }));
    EXPECT_EQ(clock.sptime_offset(), offset);
}

TEST(TimeService, OneSampleIsEnoughToSetTheClock) {
    test::ManualClock machine;
    sptime clock(machine);
    Socket listener = ListenOn({kLoopbackAddress, kServiceTcpPort}, 1);
    const std::jthread service([&] {
        listener.WaitReadable(test::kPatience);
        // The exchange leaves the listener empty and closes it after this one accept, so no second
        // sample can be had. Request and answer share one instant on the still clock, so the lead
        // makes it read exactly 7000.
        CTcpSio caller(std::exchange(listener, {}).Accept());
        Bytes request;
        ASSERT_TRUE(test::WaitUntil([&] { return caller.Receive(request) > 0; }));
        caller.Send(BuildTimeMessage("00000001", {ParseTimeMessage(request)->requestSent, 7000, 7000}));
    });
    EXPECT_EQ(TimeSync(clock, {}).sptime_sync(LinkType::UdpPublic, true), 0);
    EXPECT_EQ(clock.sptime_now(), 7000U);
}

}  // namespace
}  // namespace qel::engine
