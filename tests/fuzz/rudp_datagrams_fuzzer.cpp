// Datagrams into a live host. The input is a series of: a pause in units of 100 ms, a 16-bit length, a datagram.
#include "engine/rudp/stream_sio.h"
#include "platform/os/socket.h"

namespace {

using namespace qel;

// Time moves only when the fuzz loop adds to now, so timeouts follow the input and not the
// machine's speed; Sleep returns at once.
struct SteppedClock : Clock {
    Milliseconds Ticks() const override { return now; }
    Milliseconds WallTime() const override { return now; }
    bool Sleep(Milliseconds /*duration*/, std::stop_token /*stop*/) override { return true; }

    Milliseconds now{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    SteppedClock clock;
    engine::sio_udp_host holder;
    engine::sio_create_host(holder, {kLoopbackAddress, 0}, 3, clock, [] { return 0; });
    Socket sender = Socket::Udp();
    sender.Bind({kLoopbackAddress, 0});
    engine::CRudpStreamSio outgoing(holder);
    outgoing.Create();
    // The connection is aimed at the sender's own address, so the datagrams below come from the
    // peer it expects.
    outgoing.Connect(sender.LocalEndpoint().value());

    std::unique_ptr<engine::sio> accepted;
    // Sending each message back exercises the sending side as well as the receiving one.
    const auto echo = [](engine::sio& connection) {
        Bytes message;
        while (connection.IsReadable() == 1 && connection.Receive(message) > 0) connection.Send(message);
    };
    for (ByteReader in({data, size}); in.Remaining() > 0;) {
        // A byte of 10 moves the clock on by one second before the datagram goes out.
        clock.now += in.U8() * 100ms;
        sender.SendTo(in.Take(in.U16()), outgoing.GetSockName().value());
        // A newcomer replaces the connection accepted before it, which is destroyed here.
        if (auto newcomer = outgoing.Accept()) accepted = std::move(newcomer);
        echo(outgoing);
        if (accepted) echo(*accepted);
    }
    return 0;
}
