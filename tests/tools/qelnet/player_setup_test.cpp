/*
 * Writes a player's setup for a local operator, loads it back, and checks that its hosts, pages
 * and servers name that operator.
 */
#include "tools/qelnet/player_setup.h"

#include "tests/support/support.h"

namespace qel::qelnet {
namespace {

TEST(PlayerSetup, SendsThePlayerToThisOperatorAlone) {
    constexpr Ipv4Address kOperator{0x7F000002};  // 127.0.0.2
    WritePlayerSetup({.root = test::Root(), .address = kOperator}, {kOperator, 8080});

    // LoadDeployment is given no path, so the setup must have been written under the test's root
    // before.
    const Deployment deployment = LoadDeployment();
    EXPECT_EQ(deployment.hosts.peer, "127.0.0.2");
    EXPECT_EQ(deployment.pages.home, "http://127.0.0.2:8080/");
    EXPECT_EQ(deployment.engine.timeServers, std::vector<std::string>{"127.0.0.2"});
    EXPECT_EQ(deployment.engine.addressServers, std::vector<std::string>{"127.0.0.2"});
    EXPECT_EQ(deployment.engine.routeProbe, kOperator);
    EXPECT_TRUE(deployment.engine.ssdpAddress.address.IsLoopback());
}

}  // namespace
}  // namespace qel::qelnet
