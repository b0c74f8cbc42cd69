/*
 * Checks address detection, introduced connections and port mapping on a simulated network of
 * public hosts and homes behind translating routers. The fixture's server runs the network
 * services; a test adds the hosts it needs and runs engine code inside them, so that sockets open
 * in that host's network. Detection results are compared with the addresses and the kind of link
 * that the test itself set up. The mapping tests first start a gateway on the home's router,
 * because the client finds it by a search.
 */
#include "engine/nat/address_detection.h"
#include "engine/nat/upnp.h"
#include "engine/rudp/stream_sio.h"
#include "platform/os/socket.h"
#include "tests/engine/nat/gateway.h"
#include "tools/qelnet/network_services.h"

namespace qel::engine {
namespace {

using netlab::Translation;
using test::WaitUntil;

class Nat : public testing::Test {
protected:
    void SetUp() override {
        m_server.Inside([&] { m_services.emplace(m_server.Address(), m_serviceClock); });
    }

    // The result is the return value to expect. The time server is set apart from the address
    // server, so a test can break one and keep the other.
    AddressInfo Detect(const netlab::Host& host, int result = 0, const std::string& timeServer = "11.0.0.1") {
        const Deployment::Engine settings{.timeServers = {timeServer}, .addressServers = {"11.0.0.1"}};
        AddressInfo info;
        sptime clock;
        TimeSync time(clock, settings);
        host.Inside([&] { EXPECT_EQ(rovovorad_init(info, time, {settings}), result); });
        return info;
    }

    // For a host without a router, outside is the host itself: its external and local addresses
    // are then the same.
    void ExpectLink(const netlab::Host& host, const netlab::Host& outside, uint32_t linkType, int error = 0) {
        const AddressInfo info = Detect(host);
        EXPECT_EQ(uint32_t(info.linkType), linkType);
        EXPECT_EQ(info.external, outside.Address());
        EXPECT_EQ(info.localAddress, host.Address().ToString());
        EXPECT_EQ(info.error, error);
    }

    // The order matters: the services use the server and the clock, so they are declared last and
    // destroyed first.
    netlab::Lab m_lab;
    // This has to be the first host added, because Detect counts on finding it at 11.0.0.1.
    netlab::Host& m_server = m_lab.AddHost();
    qelnet::OperatorClock m_serviceClock{{}};
    std::optional<qelnet::NetworkServices> m_services;
};

TEST_F(Nat, APublicAddressWithAndWithoutUdp) {
    const netlab::Host& host = m_lab.AddHost();
    ExpectLink(host, host, 0x720);
    // No time service runs on the host itself, so only the time lookup is broken here; the address
    // server stays as it was.
    EXPECT_EQ(Detect(host, -102, "127.0.0.1").error, -51);
    host.BlockUdp();
    // The external address is still found without UDP. Only the link type and the error tell the
    // difference.
    ExpectLink(host, host, 0x710, -49);
}

TEST_F(Nat, ARouterWithAndWithoutUdp) {
    const netlab::Home home = m_lab.AddHome();
    ExpectLink(home.computer, home.router, 0x120);
    home.computer.BlockUdp();
    ExpectLink(home.computer, home.router, 0x210, -49);
}

TEST_F(Nat, RandomPortsShowOnlyWhenBothPortsAnswer) {
    const netlab::Home home = m_lab.AddHome(Translation::RandomPorts);
    ExpectLink(home.computer, home.router, 0x220);
    // With one of the two ports silent there is no second answer to compare, so the same router
    // now passes for an ordinary one: 0x120, and no error.
    m_server.Run("nft 'table ip t { chain c { type filter hook input priority 0; udp dport 3951 drop; }; }'");
    ExpectLink(home.computer, home.router, 0x120);
}

TEST_F(Nat, NoServiceAtAll) {
    m_services.reset();
    EXPECT_EQ(Detect(m_lab.AddHost(), -101).error, -50);
}

TEST_F(Nat, AnIntroducerJoinsTwoComputersBehindRouters) {
    const netlab::Home callerHome = m_lab.AddHome();
    const netlab::Home targetHome = m_lab.AddHome();
    sio_udp_host callerHost;
    sio_udp_host targetHost;
    // A socket stays in the network it was opened in, so only the creation of the hosts has to run
    // inside the computers.
    callerHome.computer.Inside([&] { sio_create_host(callerHost, {kAnyAddress, 4000}, 4); });
    targetHome.computer.Inside([&] { sio_create_host(targetHost, {kAnyAddress, 5000}, 4); });
    const Endpoint introducer{m_server.Address(), kAddressServiceUdpPorts[0]};

    CRudpStreamSio target(targetHost);
    ASSERT_TRUE(target.Create() && target.Connect(introducer) == 0);
    ASSERT_TRUE(WaitUntil([&] { return target.IsConnected() == 1; }));
    CRudpStreamSio direct(callerHost);
    CRudpStreamSio introduced(callerHost);
    // The mapped name is the target's address as the introducer saw it. The target has sent
    // nothing to the caller yet, so its router lets nothing in and this connect stays pending at
    // 0.
    ASSERT_TRUE(direct.Create() && direct.Connect(*target.GetMappedName()) == 0);
    target.Wait(200ms);
    EXPECT_EQ(direct.IsConnected(), 0);
    direct.Close();

    ASSERT_TRUE(introduced.Create() && introduced.ConnectVia(*target.GetMappedName(), introducer) == 0);
    std::unique_ptr<sio> accepted;
    // Both ends are polled in the same condition, since each needs its turn to answer the other.
    ASSERT_TRUE(WaitUntil([&] { return introduced.IsConnected() >= 0 && (accepted = target.Accept()); }));
    // The target sees the caller's router, not the address the computer has at home.
    EXPECT_EQ(accepted->GetPeerName()->address, callerHome.router.Address());
    introduced.Send(test::Hex("0004 0128"));
    EXPECT_TRUE(WaitUntil([&] { return accepted->IsReadable() == 1; }));
}

TEST_F(Nat, MapsLooksUpAndDeletesPortsOnARealGateway) {
    const netlab::Home home = m_lab.AddHome();
    const Process gateway = test::StartGateway(home.router);

    home.computer.Inside([&] {
        const Endpoint ssdp = Deployment::Engine().ssdpAddress;
        ASSERT_TRUE(MapEnginePort(ssdp, 4321, {})) << *ReadFile(test::Root() / "gateway.log");
        // The mapping made by the first call is still there, so asking again fails.
        EXPECT_FALSE(MapEnginePort(ssdp, 4321, {}));
        UpnpClient client(ssdp, {});
        EXPECT_EQ(client.upnp_add_port_mapping(4321, 1234, PortProtocol::Udp, "x", false), UpnpResult::AlreadyMapped);
        // The last argument lets the request replace the existing mapping, which the entry read
        // back below confirms with port 1234.
        EXPECT_EQ(client.upnp_add_port_mapping(4321, 1234, PortProtocol::Udp, "x", true), UpnpResult::Ok);
        upnp::MappingEntry entry;
        EXPECT_EQ(client.upnp_get_mapping_entry(4321, PortProtocol::Udp, &entry), UpnpResult::Ok);
        EXPECT_EQ(entry.internalPort, 1234);
        EXPECT_EQ(entry.internalClient, home.computer.Address().ToString());
        // UDP comes twice on purpose: deleting a mapping that is already gone also counts as Ok.
        for (const PortProtocol protocol : {PortProtocol::Tcp, PortProtocol::Udp, PortProtocol::Udp}) {
            EXPECT_EQ(client.upnp_delete_port_mapping(4321, protocol), UpnpResult::Ok);
        }
        EXPECT_TRUE(client.upnp_ports_unmapped(4321));
    });
}

TEST_F(Nat, AsksForTheUdpMappingAlsoWhenTheTcpOneIsRefused) {
    const netlab::Home home = m_lab.AddHome();
    const Process gateway = test::StartGateway(home.router);
    Socket taken;  // the gateway maps no TCP port that is in use on it
    home.router.Inside([&] { taken = ListenOn({kAnyAddress, 4321}, 1); });
    ASSERT_TRUE(taken);

    home.computer.Inside([&] {
        UpnpClient client(Deployment::Engine().ssdpAddress, {});
        // One refused protocol makes the whole call false, yet the UDP mapping exists afterwards.
        // A false result therefore doesn't mean that nothing was mapped.
        EXPECT_FALSE(client.upnp_map_port(4321, 4321, "Qel networks"));
        EXPECT_EQ(client.upnp_get_mapping_entry(4321, PortProtocol::Tcp), UpnpResult::NoSuchEntry);
        EXPECT_EQ(client.upnp_get_mapping_entry(4321, PortProtocol::Udp), UpnpResult::Ok);
    });
}

}  // namespace
}  // namespace qel::engine
