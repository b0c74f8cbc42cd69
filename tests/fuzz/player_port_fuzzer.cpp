// A client's request, a stream header and the blocks of a ring, all from outside, through a live player port. After the
// stream type each piece is one length byte and its bytes; between the blocks the ring may move.
#include <sys/socket.h>

#include "engine/sply/player_port.h"

using namespace qel;

namespace {

constexpr uint32_t kRingSize = 16;
constexpr int kRoundsPerBlock = 4;

// Ends with a reset, so that millions of runs leave no connections lingering.
Socket Call(Endpoint port) {
    Socket player = Socket::Tcp();
    const linger reset{.l_onoff = 1};
    ::setsockopt(player.Handle(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    player.ConnectWithin(port, 1s);
    return player;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    ByteReader in({data, size});
    const auto nextPiece = [&] { return in.Take(in.U8()); };
    engine::LiveStream stream{.current = {{.type = in.U8()}}, .ring = engine::BlockRing(0, kRingSize)};

    Socket listener = ListenOn({kLoopbackAddress, 0}, 1);
    const Endpoint local = listener.LocalEndpoint().value_or(Endpoint());
    engine::PlayerPort port(std::move(listener), {"open sesame", [](Socket&) { return -1; }});
    Socket player = Call(local);
    player.Send(nextPiece());
    port.sply_hook_accept();
    stream.current.bytes = ToBytes(nextPiece());

    while (in.Remaining() > 0) {
        const uint8_t place = in.U8();
        stream.ring.Store(stream.ring.BlockStart() + place % kRingSize, ToBytes(nextPiece()));
        for (int round = 0; round < kRoundsPerBlock; ++round) port.sply_run(stream);
        stream.ring.Advance(place / kRingSize % 4);
    }
    return 0;
}
