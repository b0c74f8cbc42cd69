// A peer that sends one bad message after another to a viewer that is playing.
#include <future>
#include <list>

#include "engine/sio/tcp_sio.h"
#include "engine/spmsg/peer_messages.h"
#include "tests/system/station.h"

namespace qel::test {
namespace {

using namespace engine;

class HostilePeer {
public:
    // Behaves until it has been told the stream's description.
    HostilePeer(Endpoint victim, uint32_t streamId, uint8_t number) {
        EXPECT_TRUE(m_socket.Create() && m_socket.Connect(victim) == 0);
        const Endpoint self{kLoopbackAddress, uint16_t(20000 + number)};
        const Greeting greeting{streamId, {.id = {std::byte(number)}, .external = self, .internal = self}};
        Send(BuildGreeting(MessageType::MSG_CONNECT, greeting));
        Send(BuildGreeting(MessageType::MSG_HELLO, greeting));
        const auto header = ParseStreamHeader(Await(MessageType::MSG_PUT_RESOURCE_HEADE));
        EXPECT_TRUE(header);
        if (header) stream = header->description;
    }

    void Send(ByteView message) {
        EXPECT_TRUE(WaitUntil([&] { return m_socket.Send(message) > 0 || IsClosed(); }));
    }

    // Until the viewer has dropped this peer, or has read past all that it sent.
    void AwaitEffect() {
        Send(BuildBareRequest(MessageType::MSG_HEALTH_REQUEST));
        Await(MessageType::MSG_HEALTH);
    }

    // In the viewer's ring, and not yet cut by the source.
    uint32_t ComingBlock() const { return stream.block + stream.ringSize - 3; }

    StreamDescription stream;

private:
    bool IsClosed() { return m_socket.IsConnected() < 0; }

    // Empty when the connection was closed first.
    Bytes Await(MessageType type) {
        Bytes message;
        int received = 0;
        EXPECT_TRUE(WaitUntil([&] {
            while ((received = m_socket.Receive(message)) > 0 && PeerMessageType(message) != type) {
            }
            return received > 0 || EndsConnection(received);
        }));
        return received > 0 ? message : Bytes();
    }

    CTcpSio m_socket;
};

using Attack = std::function<void(HostilePeer&)>;

Attack Raw(std::string_view digits) {
    return [message = Hex(digits)](HostilePeer& peer) { peer.Send(message); };
}

Attack NewHeader(uint32_t blockTime, uint16_t ringSize) {
    return [=](HostilePeer& peer) {
        const StreamDescription description{
            .type = 1, .blockTime = blockTime, .ringSize = ringSize, .block = peer.stream.block + 5};
        peer.Send(BuildStreamHeader(MessageType::MSG_NEW_RESOURCE_HEADE, description, AsBytes("header")));
    };
}

// Each chunk has 100 bytes.
Attack Chunks(std::vector<BlockChunk> chunks) {
    return [chunks = std::move(chunks)](HostilePeer& peer) {
        const Bytes junk(100, std::byte{0x66});
        for (BlockChunk chunk : chunks) {
            chunk.block = peer.ComingBlock();
            chunk.data = junk;
            peer.Send(BuildBlockChunk(chunk));
        }
    };
}

std::vector<std::pair<const char*, Attack>> Attacks() {
    return {
        {"a length that no message has", Raw("0002 01 29")},
        {"a short peer list", Raw("0006 01 16 0000")},
        {"a short availability", Raw("0009 01 29 00000000 ff")},
        {"a short health report", Raw("0008 01 2b 00000000")},
        {"a short new header", Raw("0008 01 2d 00000001")},
        {"a short request", Raw("000c 01 3c 00000000 00000000")},
        {"a short first chunk", Raw("0008 01 3d 00000000")},
        {"a short further chunk", Raw("0008 01 3e 00000000")},
        {"an unknown type", Raw("0004 01 ee")},
        {"a block time of 0", NewHeader(0, 112)},
        {"a ring of 1", NewHeader(100, 1)},
        {"a block of 2 GiB", Chunks({{.blockSize = 0x7FFFFFFF}})},
        {"a first chunk longer than its block", Chunks({{.blockSize = 10}})},
        {"a chunk beyond its block", Chunks({{.blockSize = 150}, {.offset = 100}})},
        {"a block that changes its size", Chunks({{.blockSize = 150}, {.blockSize = 5000}, {.offset = 4900}})},
        {"a block with a hole", Chunks({{.blockSize = 1000}, {.offset = 900}})},
        {"a flood",
         [](HostilePeer& peer) {
             const Bytes message = Hex("0004 01 ee");
             for (int count = 0; count < 20'000; ++count) peer.Send(message);
         }},
    };
}

using Hostility = StationTest;

TEST_F(Hostility, CostsThePictureNothing) {
    GoOnAir();
    Viewer viewer("viewer");
    Player player(viewer.WaitUntilPlayable());
    const Endpoint victim = station->PeerService().Viewers(kStreamId).at(0).internal;

    auto attacker = std::async(std::launch::async, [&] {
        std::vector<Socket> silent(200);
        for (Socket& socket : silent) (socket = Socket::Tcp()).ConnectWithin(victim, 10ms);

        std::list<HostilePeer> peers;  // those that weren't dropped stay, with whatever they have begun
        for (const auto& [name, attack] : Attacks()) {
            SCOPED_TRACE(name);
            HostilePeer& peer = peers.emplace_back(victim, kStreamId, uint8_t(peers.size() + 1));
            attack(peer);
            peer.AwaitEffect();
        }
        return std::pair(std::move(silent), std::move(peers));
    });
    while (attacker.wait_for(0s) != std::future_status::ready) {
        ASSERT_TRUE(player.ReadUntil(player.Stream().size() + 1));
    }

    // The player has read up to the newest block, so the blocks that were attacked lie in the next seconds.
    ASSERT_TRUE(player.ReadUntil(Recording().size() + BytesFor(3s)));
    ExpectPicture(player, 12s);
    EXPECT_EQ(viewer.Statuses(7).size(), 1);
    EXPECT_EQ(viewer.Interrupt(), 0);
}

}  // namespace
}  // namespace qel::test
