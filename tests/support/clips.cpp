/*
 * Makes test media by running ffmpeg and plays it out as a live stream. Broadcast cuts an encoded
 * ASF clip into its header and timed packets, and LiveServer sends these from one worker thread,
 * waiting for the time of each packet. Hold and Connections reach that thread through atomics, so
 * a test may call them while a client is being served.
 */
#include "tests/support/clips.h"

#include <fmt/core.h>

#include "platform/media/asf.h"
#include "platform/os/text.h"
#include "tests/support/support.h"
#include "tools/qelnet/script_commands.h"

namespace qel::test {
namespace {

namespace asf = media::asf;

// Arguments are split at spaces, so none may contain one. The final - sends the result to standard
// output, where Output collects it.
std::string Ffmpeg(const std::string& arguments) {
    Command command{"ffmpeg", "-nostdin", "-v", "error"};
    for (const std::string_view argument : Split(arguments, ' ')) command.emplace_back(argument);
    command.emplace_back("-");
    return Output(command);
}

std::string Clip(uint32_t color, Milliseconds length, std::string_view format) {
    // The moving picture is 60 lines high and padded to 120, which leaves the lower half in the
    // plain colour. With 25 frames a second, -g 25 sets a key frame about once a second.
    return Ffmpeg(
        fmt::format("-f lavfi -i testsrc2=s=160x60:r=25,pad=160:120:0:0:0x{:06X} -f lavfi -i sine -t {}ms -g 25 {}",
                    color, length.count(), format));
}

}  // namespace

std::string AsfClip(uint32_t color, Milliseconds length, Milliseconds firstTimeStamp) {
    return Clip(color, length,
                fmt::format("-c:v wmv2 -c:a wmav2 -output_ts_offset {}ms -f asf", firstTimeStamp.count()));
}

std::string RealMediaClip(uint32_t color, Milliseconds length) {
    return Clip(color, length, "-c:v rv20 -c:a ac3 -f rm");
}

std::string ImageFile(uint32_t color, const std::string& codec) {
    return Ffmpeg(fmt::format("-f lavfi -i color=0x{:06X}:s=160x120 -frames:v 1 -c:v {} -f image2pipe", color, codec));
}

Broadcast::Broadcast(uint32_t color, Milliseconds length) {
    constexpr size_t kMissedPackets = 5;
    const std::string clip = AsfClip(color, length, 10h);
    ByteReader in(AsBytes(clip));
    // The views point into clip, which therefore has to live until the packets are copied. The
    // head of the data object belongs to what a client receives first, so it is taken together
    // with the header.
    const ByteView plainHeader = in.Take(asf::HeaderObjectSize(AsBytes(clip)).value() + asf::kDataObjectHeadSize);
    header = AsText(qelnet::AddCommandStream(plainHeader).value());
    const size_t packetSize = asf::ParseHeader(plainHeader).value().packetSize;
    // Dropping the first packets, which hold the opening key frame, makes the stream start in the
    // middle.
    in.Skip(kMissedPackets * packetSize);

    std::optional<Milliseconds> start;
    while (in.Remaining() >= packetSize) {
        const ByteView packet = in.Take(packetSize);
        if (packet[0] != std::byte{0x82}) break;  // the index that ends a file
        const Milliseconds sendTime = asf::ParsePacket(packet).value().sendTime;
        // Times count from the first packet kept, not from the ten hours of offset.
        if (!start) start = sendTime;
        packets.push_back({sendTime - *start, std::string(AsText(packet))});
    }
}

void Broadcast::AddCue(Milliseconds time, std::string_view event) {
    // Despite its name this is the first packet at or after the time. With packets at 0, 400 and
    // 800 ms, a cue for 500 goes behind the one at 800 and takes its time, so the order holds. The
    // time may not lie beyond the last packet, as the result is dereferenced.
    const auto previous = std::ranges::lower_bound(packets, time, {}, &Packet::time);
    const auto cue = qelnet::MakeEventPacket(AsBytes(header), AsBytes(previous->bytes), event, packets.size());
    packets.insert(previous + 1, {previous->time, std::string(AsText(cue.value()))});
}

LiveServer::LiveServer(Broadcast broadcast, Milliseconds burst) : m_broadcast(std::move(broadcast)), m_burst(burst) {
    // The worker is the last member, so everything that Serve uses exists before the thread
    // starts.
    m_worker.Start("live server", [this](std::stop_token stop) {
        while (m_listener.WaitReadable(1h, stop)) Serve(m_listener.Accept(), stop);
    });
}

std::string LiveServer::Url() const {
    return fmt::format("http://localhost:{}/", m_listener.LocalEndpoint().value().port);
}

void LiveServer::Serve(Socket client, std::stop_token stop) {
    std::array<std::byte, 1024> request{};
    if (!client.WaitReadable(kPatience, stop) || !client.Receive(request)) return;
    ++m_connections;
    if (!client.SendAll(AsBytes("HTTP/1.0 200 OK\r\n\r\n" + m_broadcast.header), kPatience, stop)) return;
    Clock& clock = SystemClock();
    // Starting in the past makes the burst: with 3 s, packets up to that time are due at once, and
    // one at 5 s goes out after 2 s.
    Milliseconds start = clock.Ticks() - m_burst;
    // While held, the start is moved along so that the waiting packet is due now; later ones
    // follow at their normal distance and nothing is caught up.
    for (const Broadcast::Packet& packet : m_broadcast.packets) {
        while (m_held && clock.Sleep(10ms, stop)) start = clock.Ticks() - packet.time;
        clock.Sleep(std::max(start + packet.time - clock.Ticks(), 0ms), stop);
        if (stop.stop_requested() || !client.SendAll(AsBytes(packet.bytes), kPatience, stop)) return;
    }
}

}  // namespace qel::test
