// Swarms on real sockets, each on a computer of its own.
#include "engine/sio/link_type.h"
#include "engine/speer/upkeep.h"
#include "tests/engine/speer/scripted_sio.h"
#include "tests/support/support.h"
#include "tools/netlab/netlab.h"

namespace qel::engine {
namespace {

constexpr uint16_t kPort = 4000;

struct Member : Swarm {
    Member(uint8_t number, const netlab::Host& computer, const netlab::Host& outside) {
        now = test::kRingSetUpTime;
        self = {{std::byte{number}}, {outside.Address(), kPort}, {computer.Address(), kPort}, kLinkUdpBit, {}};
        siteAddress = outside.Address();
        SetUpRing(stream, {test::kDescription, {}}, now);
        computer.Inside([&] { EXPECT_TRUE(speer_listen_udp(*this, self.internal)); });
    }

    [[nodiscard]] bool TalksTo(const Member& other) {
        const auto conn = FindPeer(*this, other.self.id);
        return conn != peers.end() && conn->availability.heardAt;
    }
};

TEST(Introduction, JoinsTwoViewersBehindRoutersThroughThePeerThatNamedOneToTheOther) {
    netlab::Lab lab;
    const netlab::Host& open = lab.AddHost();
    const netlab::Home firstHome = lab.AddHome();
    const netlab::Home secondHome = lab.AddHome();
    Member informer(1, open, open);
    Member first(2, firstHome.computer, firstHome.router);
    Member second(3, secondHome.computer, secondHome.router);

    const auto meet = [&](Member& one, Member& other) {
        return test::WaitUntil([&] {
            for (Member* member : {&informer, &first, &second}) {
                ServePeers(*member);
                AcceptPeers(*member);
                spsc_check_peers(*member);
            }
            return one.TalksTo(other) && other.TalksTo(one);
        });
    };
    first.known.spq_insert({informer.self});
    ASSERT_TRUE(meet(first, informer));
    second.known.spq_insert({informer.self});
    EXPECT_TRUE(meet(second, first));
}

}  // namespace
}  // namespace qel::engine
