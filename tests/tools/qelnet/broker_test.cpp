/*
 * Puts the same questions to a running broker over TCP and over reliable UDP, and tests the roster
 * alone on a clock that is moved by hand. Each question goes out on a new connection, and the
 * parsed answer is compared with the peers expected. A fresh broker with one source is started for
 * each test.
 */
#include "tools/qelnet/broker.h"

#include "engine/rudp/stream_sio.h"
#include "engine/sio/tcp_sio.h"
#include "tests/support/support.h"

namespace qel::qelnet {
namespace {

using namespace engine;

constexpr uint32_t kStream = 0x65000;
constexpr Endpoint kBrokerPort{kLoopbackAddress, 3940};

peer_addr PublicPeer(uint8_t number) {
    const Endpoint endpoint{{0x0A000000u + number}, 4000};
    return {.id = {std::byte(number)}, .external = endpoint, .internal = endpoint, .linkType = 0x720};
}

class BrokerTest : public testing::TestWithParam<SioKind> {
protected:
    void SetUp() override {
        ASSERT_EQ(sio_create_host(host, {}, 32), 0);
        broker.AddSource(kStream, PublicPeer(0));
        broker.Start();
    }

    // The last of `count` answers, on a call of its own.
    Bytes Ask(const Bytes& request, int count = 1) {
        std::unique_ptr<sio> call = std::make_unique<CTcpSio>();
        if (GetParam() == SioKind::ReliableUdp) call = std::make_unique<CRudpStreamSio>(host);
        EXPECT_TRUE(call->Create() && call->Connect(kBrokerPort) == 0);
        // Send is tried again until it takes the request, as a connection may not be ready at
        // once.
        EXPECT_TRUE(test::WaitUntil([&] { return call->IsConnected() == 1 && call->Send(request) > 0; }));
        Bytes answer;
        for (; count > 0; --count) {
            EXPECT_TRUE(test::WaitUntil([&] { return call->IsReadable() == 1 && call->Receive(answer) > 0; }));
        }
        return answer;
    }

    // A registration gets two answers, and the second is the peer list.
    auto Register(const peer_addr& peer) {
        return ParseBrokerPeerList(Ask(BuildRegister({.streamId = kStream, .peer = peer}), 2));
    }

    sio_udp_host host;
    Broker broker{Options()};
};

TEST_P(BrokerTest, ListsThoseWhoCameAndHaveNotLeft) {
    peer_addr hidden = PublicPeer(1);
    hidden.internal = {{0xC0A80002}, 4000};
    hidden.linkType = 0x120;
    EXPECT_EQ(Register(hidden), std::vector{PublicPeer(0)});
    // It registered without a relay, but others must be given the broker's own port as its relay.
    hidden.relay = kBrokerPort;
    EXPECT_EQ(Register(PublicPeer(2)), (std::vector{PublicPeer(0), hidden}));

    // The lists must survive a restart. The asker is left out of its own list, so only the source
    // and peer 2 remain.
    broker.Stop();
    broker.Start();
    const Bytes request = BuildBrokerPeerListRequest(hidden.id, kStream);
    EXPECT_EQ(ParseBrokerPeerList(Ask(request)), (std::vector{PublicPeer(0), PublicPeer(2)}));
    // Waiting for the answer makes sure that the leave is handled before the list is asked for
    // again.
    Ask(BuildLeave(PublicPeer(2).id, kStream));
    EXPECT_EQ(ParseBrokerPeerList(Ask(request)), std::vector{PublicPeer(0)});
}

TEST_P(BrokerTest, TurnsAwayAsItIsTold) {
    const Bytes health = BuildBrokerHealth(PublicPeer(1).id, {.streamId = kStream});
    // Peer 1 never registered with this broker, so its health report is refused.
    EXPECT_EQ(ParseBrokerDeny(Ask(health)), kRegistrationTaken);
    EXPECT_EQ(ParseBrokerDeny(Ask(BuildRegister({.streamId = kStream + 1}))), kDenyNoSuchChannel);
    broker.Quit();
    EXPECT_EQ(Ask(health), test::Hex("000c 0000000000000000 01 06"));
    // One report came before Quit and one after; the refused registration is of another type.
    EXPECT_EQ(broker.Count(MessageType::MSG_HEALTH), 2);
}

INSTANTIATE_TEST_SUITE_P(Over, BrokerTest, testing::Values(SioKind::Tcp, SioKind::ReliableUdp),
                         [](const auto& kind) { return kind.param == SioKind::Tcp ? "Tcp" : "Udp"; });

TEST(Roster, ForgetsTheSilentAndKeepsItsListsShort) {
    test::ManualClock clock;
    Roster roster(clock);
    roster.AddSource(kStream, PublicPeer(0));
    for (uint8_t number = 1; number <= 100; ++number) roster.Register(kStream, PublicPeer(number));
    // The roster knows 101 peers but hands out only 41.
    EXPECT_EQ(roster.PeersFor(kStream, PublicPeer(1).id).size(), 41);

    clock.Advance(200s);
    // At the end peer 7 has been silent for 100 s and the others for 300 s, so only it is kept.
    roster.HeardFrom(kStream, PublicPeer(7).id);
    clock.Advance(100s);
    EXPECT_EQ(roster.Viewers(kStream), std::vector{PublicPeer(7)});
}

}  // namespace
}  // namespace qel::qelnet
