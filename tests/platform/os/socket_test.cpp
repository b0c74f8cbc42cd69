/*
 * Checks sockets, host lookup and adapter queries against the real system, mostly over loopback.
 * Receive doesn't block, so WaitReadable comes before each read that expects data. The last two
 * tests change the hosts file and the network interfaces for a while, which needs the rights to
 * mount and to configure the network.
 */
#include "platform/os/socket.h"

#include "platform/os/adapters.h"
#include "platform/os/worker.h"
#include "tests/support/support.h"

namespace qel {
namespace {

using test::kPatience;

constexpr Endpoint kServer{kLoopbackAddress, 8901};

TEST(Socket, ReportsARefusalDataAndACloseAndFreesItsPortAtOnce) {
    // Nobody listens on the port yet, so the attempt is refused.
    EXPECT_FALSE(Socket::Tcp().ConnectWithin(kServer, kPatience));

    Socket listener = ListenOn(kServer, 1);
    EXPECT_FALSE(ListenOn(kServer, 1));
    Socket client = Socket::Tcp();
    ASSERT_TRUE(client.ConnectWithin(kServer, kPatience) && listener.WaitReadable(kPatience));
    std::array<std::byte, 8> buffer{};
    // Connected, but nothing has been sent: no data is a status of its own, apart from a close.
    EXPECT_EQ(client.Receive(buffer).status, IoStatus::WouldBlock);

    // The accepted socket is a temporary and closes at the end of this statement. The client
    // therefore reads the 3 bytes first and the close after them.
    ASSERT_TRUE(listener.Accept().SendAll(AsBytes("abc"), kPatience));
    ASSERT_TRUE(client.WaitReadable(kPatience));
    EXPECT_EQ(client.Receive(buffer).count, 3);
    ASSERT_TRUE(client.WaitReadable(kPatience));
    EXPECT_EQ(client.Receive(buffer).status, IoStatus::Closed);

    // The closed connection may linger in the system for a while, and the port must be free for a
    // new listener all the same.
    listener = {};
    EXPECT_TRUE(ListenOn(kServer, 1));
}

TEST(Socket, TellsOfADatagramThatDidNotFit) {
    Socket socket = Socket::Udp();
    // The socket sends to its own address, 5 bytes for a buffer of 4.
    ASSERT_TRUE(socket.Bind(kServer) && socket.SendTo(AsBytes("12345"), kServer) && socket.WaitReadable(kPatience));
    std::array<std::byte, 4> buffer{};
    Endpoint from;
    // The rest of a cut datagram is lost, so it isn't reported as a normal read. The sender is
    // still filled in.
    EXPECT_EQ(socket.ReceiveFrom(buffer, from).status, IoStatus::Oversized);
    EXPECT_EQ(from, kServer);
}

TEST(Socket, AStopEndsAWait) {
    const Socket listener = ListenOn(kServer, 1);
    std::atomic<bool> waiting = false;
    // Declared last, so it is destroyed first, while the listener and the flag that its thread
    // uses still exist.
    Worker waiter;
    waiter.Start("waiter", [&](std::stop_token stop) {
        waiting = true;
        EXPECT_FALSE(listener.WaitReadable(1h, stop));
    });
    // Makes sure that the thread is running before the end of the test stops it. The wait of an
    // hour must then return false early.
    ASSERT_TRUE(test::WaitUntil([&] { return waiting.load(); }));
}

TEST(ResolveHost, LooksUpEveryTextThatIsNoDottedAddressEvenWhenItEndsInADigit) {
    ReplaceFile(test::Root() / "hosts", "10.0.0.7 server1\n");
    // Lays the test's file over the system's hosts file until the umount at the end.
    test::Output({"mount", "--bind", test::Root() / "hosts", "/etc/hosts"});

    EXPECT_EQ(ResolveHost("10.0.0.1"), Ipv4Address{0x0A000001});
    EXPECT_EQ(ResolveHost("server1"), Ipv4Address{0x0A000007});
    for (const char* unknown : {"server2", "300.1.1.1", "127.0.0.1:80", ""})
        EXPECT_FALSE(ResolveHost(unknown)) << unknown;
    test::Output({"umount", "/etc/hosts"});
}

TEST(Adapters, LoopbackIsNoneButARealInterfaceGivesItsAddresses) {
    // Holds only where loopback is the sole interface: it gives no hardware address and no route
    // to 10.9.9.9.
    EXPECT_TRUE(GetMacAddress().empty());
    EXPECT_FALSE(LocalAddressTowards({0x0A090909}));

    test::Output({"sh", "-c",
                  "ip link add eth0 address 00:11:22:33:44:55 up type bridge && ip address add 10.9.0.2/16 dev eth0"});
    EXPECT_EQ(ToBytes(GetMacAddress().at(0)), test::Hex("00 11 22 33 44 55"));
    EXPECT_EQ(LocalAddressTowards({0x0A090909}), Ipv4Address{0x0A090002});
    test::Output({"ip", "link", "delete", "eth0"});
}

}  // namespace
}  // namespace qel
