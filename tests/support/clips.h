// Real encoded media, made by ffmpeg, and a server that sends it as a live stream.
#pragma once

#include <atomic>

#include "platform/os/socket.h"
#include "platform/os/worker.h"

namespace qel::test {

// 160 by 120 pixels: a moving test picture above, plain `color` (0xRRGGBB) below, with a tone of kToneLevel.
std::string AsfClip(uint32_t color, Milliseconds length, Milliseconds firstTimeStamp = 0ms);
std::string RealMediaClip(uint32_t color, Milliseconds length);
inline constexpr double kToneLevel = 0.0884;  // root mean square

// A picture of one colour, by ffmpeg's name of the codec.
std::string ImageFile(uint32_t color, const std::string& codec);

struct Broadcast {
    struct Packet {
        Milliseconds time;  // from the first one
        std::string bytes;
    };

    // An ASF stream with a command stream, hours after its start and between two key frames.
    Broadcast(uint32_t color, Milliseconds length);
    void AddCue(Milliseconds time, std::string_view event);

    std::string header;
    std::vector<Packet> packets;
};

// Answers as the engine's player port does: HTTP/1.0 without a length, a burst, then in real time. Every client gets
// the broadcast from its beginning, one client at a time; at its end the server hangs up.
class LiveServer {
public:
    explicit LiveServer(Broadcast broadcast, Milliseconds burst = 3s);

    std::string Url() const;
    int Connections() const { return m_connections; }
    // While held, the broadcast stands still. It doesn't make up for the time afterwards.
    void Hold(bool held) { m_held = held; }

private:
    void Serve(Socket client, std::stop_token stop);

    const Broadcast m_broadcast;
    const Milliseconds m_burst;
    Socket m_listener = ListenOn({kLoopbackAddress, 0}, 8);
    std::atomic<int> m_connections = 0;
    std::atomic<bool> m_held = false;
    Worker m_worker;
};

}  // namespace qel::test
