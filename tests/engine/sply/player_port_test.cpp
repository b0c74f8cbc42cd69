#include "engine/sply/player_port.h"

#include "platform/os/hex.h"
#include "tests/engine/framing/packets.h"

namespace qel::engine {
namespace {

using namespace test;

constexpr uint16_t kPort = 8901;
constexpr uint32_t kStart = 0xFFFFFFFC;  // so that every test runs across the wrap of the block numbers
constexpr std::string_view kPhrase = "open the console, please";
constexpr int kRoundsToSettle = 300;

const Bytes kStatusLine = ToBytes(AsBytes("HTTP/1.0 200 OK\r\n\r\n"));

Bytes AsfPackets(std::initializer_list<uint32_t> times) {
    ByteWriter packets;
    for (const uint32_t time : times) packets.Append(AsfPacket(time));
    return packets.Take();
}

Bytes Slice(const Bytes& bytes, size_t from, size_t to) {
    return {bytes.begin() + ptrdiff_t(from), bytes.begin() + ptrdiff_t(to)};
}

class PlayerPortTest : public testing::Test {
protected:
    void SetUp() override { Open(std::string(kPhrase)); }

    void Open(std::string phrase) {
        port.reset();
        port = sply_listen({kAnyAddress, kPort}, {std::move(phrase), [this](Socket&) { return ++consoleTurns; }});
        ASSERT_TRUE(port);
    }

    void SetStream(Bytes header, uint32_t type = StreamDescription::kAsf) {
        stream = {.current = {{.type = type}, std::move(header)}, .ring = BlockRing(kStart, 200)};
    }

    void Store(uint32_t offset, Bytes payload) { stream.ring.Store(kStart + offset, std::move(payload)); }

    // From the block on in which a new player starts.
    void StoreInBlocks(const Bytes& bytes, size_t blockSize) {
        for (size_t from = 0; from < bytes.size(); from += blockSize) {
            Store(1 + from / blockSize, Slice(bytes, from, std::min(from + blockSize, bytes.size())));
        }
    }

    void Connect(std::string_view request = "GET / HTTP/1.0\r\n\r\n", Ipv4Address address = kLoopbackAddress) {
        player = Socket::Tcp();
        closed = false;
        ASSERT_TRUE(player.ConnectWithin({address, kPort}, kPatience));
        Say(request);
    }

    void Say(std::string_view text) { ASSERT_TRUE(player.SendAll(AsBytes(text), kPatience)); }

    // What the player gets until the port has nothing more for it.
    Bytes Serve() {
        ByteWriter received;
        std::array<std::byte, 65536> buffer;
        for (int quietRounds = 0; quietRounds < kRoundsToSettle && !closed; ++quietRounds) {
            port->sply_hook_accept();
            port->sply_run(stream);
            const IoResult result = player.Receive(buffer);
            closed = !result && result.status != IoStatus::WouldBlock;
            received.Append(std::span(buffer).first(result.count));
            if (result) quietRounds = 0;
        }
        return received.Take();
    }

    [[nodiscard]] testing::AssertionResult Gets(const Bytes& expected) {
        ByteWriter received;
        const bool came = WaitUntil([&] { return received.Append(Serve()).Size() >= expected.size() || closed; });
        if (came && AsText(received.View()) == AsText(expected)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "it got " << BytesToHex(received.View()).substr(0, 2000);
    }

    // The number of bytes that come before the port closes the player.
    std::optional<size_t> ClosesAfter() {
        size_t count = 0;
        return WaitUntil([&] { return count += Serve().size(), closed; }) ? std::optional(count) : std::nullopt;
    }

    Bytes Head() const { return Join({kStatusLine, stream.current.bytes}); }

    [[nodiscard]] bool OpensConsole(std::string_view said, Ipv4Address address) {
        Open(std::string(kPhrase));
        consoleTurns = 0;
        Connect(said, address);
        Serve();
        return consoleTurns > 0;
    }

    LiveStream stream;
    std::unique_ptr<PlayerPort> port;
    Socket player;
    bool closed = false;
    int consoleTurns = 0;
};

TEST_F(PlayerPortTest, AnswersOnlyAWholeRequestForThePlayPath) {
    SetStream(AsfHeader(kAsfPacketSize));
    Connect("GET /x HTTP/1.0\r\n\r\n");
    EXPECT_EQ(ClosesAfter(), 0);

    Connect("GET /");
    for (const char* dropped : {"hm", "POST / HTTP/1.0", "get / HTTP/1.1\r\n"}) {
        EXPECT_TRUE(Gets(Bytes()));
        Say(dropped);
    }
    EXPECT_TRUE(Gets(Head()));
    EXPECT_FALSE(closed);
}

TEST_F(PlayerPortTest, SendsEveryAsfPacketWhereverTheBlocksAreCut) {
    const Bytes packets = AsfPackets({1, 2, 2, 3, 4, 5, 6, 7});
    for (size_t blockSize = 17; blockSize <= 130; ++blockSize) {
        SetStream(AsfHeader(kAsfPacketSize));
        StoreInBlocks(Join({packets, Slice(AsfPacket(8), 0, 39)}), blockSize);
        Connect();
        ASSERT_TRUE(Gets(Join({Head(), packets}))) << blockSize;
    }
}

TEST_F(PlayerPortTest, SendsEveryRealMediaPacketWhereverTheBlocksAreCut) {
    const Bytes packets = Join({RealMediaPacket(1, 30), RealMediaPacket(1, 12), RealMediaPacket(2, 125),
                                RealMediaPacket(3, 20), RealMediaPacket(4, 21), RealMediaPacket(5, 50)});
    for (size_t blockSize = 12; blockSize <= 130; ++blockSize) {
        SetStream(RealMediaHeader(100), StreamDescription::kRealMedia);
        StoreInBlocks(Join({packets, Slice(RealMediaPacket(6, 40), 0, 39)}), blockSize);
        Connect();
        ASSERT_TRUE(Gets(Join({Head(), packets}))) << blockSize;
    }
}

TEST_F(PlayerPortTest, HoldsBackAPacketUntilAllItsBlocksAreThere) {
    const Bytes packets = AsfPackets({1, 2, 3});
    SetStream(AsfHeader(kAsfPacketSize));
    Store(1, Join({Filler(7), Slice(packets, 0, 50)}));
    Store(3, Slice(packets, 50, 120));
    Connect();
    EXPECT_TRUE(Gets(Join({Head(), AsfPacket(1)})));
    Store(2, {});
    EXPECT_TRUE(Gets(AsfPackets({2, 3})));
}

TEST_F(PlayerPortTest, SearchesAnewWhereTheBytesDontLineUp) {
    SetStream(AsfHeader(kAsfPacketSize));
    Store(1, Join({AsfPacket(1), Filler(10)}));
    Store(2, Join({AsfPacket(2), Slice(AsfPacket(3), 0, 20)}));
    Store(3, Join({Filler(25), AsfPacket(4)}));
    Connect();
    EXPECT_TRUE(Gets(Join({Head(), AsfPackets({2, 4})})));

    SetStream(RealMediaHeader(100), StreamDescription::kRealMedia + 1);
    Store(1, RealMediaPacket(1, 30));
    Store(2, Join({RealMediaPacket(2, 30), Filler(20)}));
    Store(3, Join({Filler(5), RealMediaPacket(3, 30)}));
    Connect();
    EXPECT_TRUE(Gets(Join({Head(), RealMediaPacket(1, 30), RealMediaPacket(3, 30)})));
}

TEST_F(PlayerPortTest, StartsAtTheKeyFrameAndPassesOnlyTheHolesSoonAfterIt) {
    SetStream(AsfHeader(kAsfPacketSize));
    stream.restartPosition = StreamPosition{kStart + 3, kAsfPacketSize};
    stream.settings.continusblock = 3;
    Store(1, AsfPacket(1));
    Store(3, AsfPackets({2, 3}));
    Store(5, AsfPacket(5));
    Store(7, AsfPacket(7));
    Connect();
    EXPECT_TRUE(Gets(Join({Head(), AsfPackets({3, 5})})));
    stream.ring.Advance(7);
    EXPECT_TRUE(Gets(AsfPacket(7)));
}

TEST_F(PlayerPortTest, RestartsThePlayerWhenPacketTimesRunBackwards) {
    for (const size_t blockSize : {30, 40, 100}) {
        for (const bool isAsf : {true, false}) {
            SCOPED_TRACE(testing::Message() << blockSize << (isAsf ? " ASF" : " RealMedia"));
            const auto packet = [&](uint32_t time) { return isAsf ? AsfPacket(time) : RealMediaPacket(time, 40); };
            SetStream(isAsf ? AsfHeader(kAsfPacketSize) : RealMediaHeader(100), isAsf ? 1 : 3);
            StoreInBlocks(Join({packet(7), packet(8), packet(9), packet(9), packet(1), packet(2), packet(3)}),
                          blockSize);
            Connect();
            EXPECT_LE(ClosesAfter().value_or(SIZE_MAX), Head().size() + 4 * kAsfPacketSize);
            EXPECT_EQ(stream.pendingRestart, uint32_t(kStart + 1 + 4 * kAsfPacketSize / blockSize));
        }
    }
}

TEST_F(PlayerPortTest, NeverSendsANewStreamUnderTheOldHeader) {
    SetStream(AsfHeader(kAsfPacketSize));
    stream.next = {{.type = StreamDescription::kAsf, .block = kStart + 3}, Padded(AsfHeader(kAsfPacketSize), 150)};
    Store(1, AsfPacket(1));
    Store(3, AsfPacket(3));
    Connect();
    EXPECT_TRUE(Gets(Join({Head(), AsfPacket(1)})));
    Store(2, AsfPacket(2));
    EXPECT_TRUE(Gets(AsfPacket(2)));
    EXPECT_EQ(ClosesAfter(), 0);

    // This player waits at a hole, so the switch overtakes it.
    stream.ring = BlockRing(kStart, 200);
    Store(3, AsfPacket(3));
    Connect();
    EXPECT_TRUE(Gets(Head()));
    stream.ring.Advance(3);
    stream.current = *std::exchange(stream.next, std::nullopt);
    EXPECT_EQ(ClosesAfter(), 0);
}

TEST_F(PlayerPortTest, ServesAPlayerThatCameBeforeTheHeader) {
    Connect();
    EXPECT_TRUE(Gets(kStatusLine));
    SetStream(AsfHeader(kAsfPacketSize));
    Store(1, AsfPacket(1));
    EXPECT_TRUE(Gets(Join({stream.current.bytes, AsfPacket(1)})));
}

TEST_F(PlayerPortTest, SendsNoPacketsUnderAHeaderWithoutTheirSize) {
    SetStream(AsfHeader(0));
    Store(1, AsfPacket(1));
    Connect();
    EXPECT_TRUE(Gets(Head()));
    EXPECT_FALSE(closed);

    SetStream(Filler(100), StreamDescription::kRealMedia);
    Connect();
    EXPECT_TRUE(Gets(Head()));
    EXPECT_EQ(ClosesAfter(), 0);
}

TEST_F(PlayerPortTest, ResumesForASlowPlayerUntilItFallsOutOfTheRing) {
    constexpr size_t kHuge = 12'000'000;  // more than the sockets hold
    const Bytes packet = Padded(AsfPacket(1), kHuge);
    SetStream(AsfHeader(kHuge));
    Store(1, packet);
    Connect();
    ASSERT_TRUE(Gets(Join({Head(), packet})));

    Store(2, packet);
    Store(3, packet);
    ASSERT_TRUE(WaitUntil([&] { return port->sply_run(stream), player.WaitReadable(0ms); }));
    stream.ring.Advance(3);
    EXPECT_LT(ClosesAfter().value_or(kHuge), kHuge);
}

TEST_F(PlayerPortTest, OpensTheConsoleToOthersOnlyForTheWholePhrase) {
    Output({"ip", "address", "add", "10.0.0.1/32", "dev", "lo"});
    const Ipv4Address outside = *Ipv4Address::Parse("10.0.0.1");
    EXPECT_TRUE(OpensConsole("open", kLoopbackAddress));
    EXPECT_FALSE(OpensConsole("opex", kLoopbackAddress));
    EXPECT_FALSE(OpensConsole(kPhrase.substr(0, kPhrase.size() - 1), outside));
    EXPECT_TRUE(OpensConsole(std::string(kPhrase) + "\r\n", outside));

    Open("");
    consoleTurns = 0;
    Connect("open");
    Serve();
    EXPECT_EQ(consoleTurns, 0);
}

TEST_F(PlayerPortTest, TurnsAwayPlayersBeyondItsMostWhileThoseThatPlayPlayOn) {
    SetStream(AsfHeader(kAsfPacketSize));
    Store(1, AsfPacket(1));
    Connect();
    ASSERT_TRUE(Gets(Join({Head(), AsfPacket(1)})));
    Socket playing = std::exchange(player, {});

    std::vector<Socket> others;
    for (size_t count = 1; count < kMostPlayers; ++count) {
        Connect();
        ASSERT_TRUE(Gets(Join({Head(), AsfPacket(1)}))) << count;
        others.push_back(std::exchange(player, {}));
    }
    for (int surplus = 0; surplus < 3; ++surplus) {
        Connect();
        EXPECT_EQ(ClosesAfter(), 0);
    }
    others.pop_back();
    Connect();
    EXPECT_TRUE(Gets(Join({Head(), AsfPacket(1)})));

    player = std::move(playing);
    Store(2, AsfPacket(2));
    Store(3, AsfPacket(3));
    EXPECT_TRUE(Gets(AsfPackets({2, 3})));
}

TEST_F(PlayerPortTest, DropsTheOldestOfManySilentClients) {
    Connect("");
    std::vector<Socket> crowd;
    while (Serve(), !closed) {
        ASSERT_LT(crowd.size(), 100);
        ASSERT_TRUE(crowd.emplace_back(Socket::Tcp()).ConnectWithin({kLoopbackAddress, kPort}, kPatience));
    }
}

}  // namespace
}  // namespace qel::engine
