// A player without a decoder: it takes whatever the player port sends, and notes when each packet came. Like a real
// one, it calls again when it is closed. It belongs to one thread, which must be in the viewer's network.
#pragma once

#include "platform/os/socket.h"
#include "tools/bench/continuity.h"
#include "tools/qelnet/packet_splitter.h"

namespace qel::bench {

class Reader {
public:
    explicit Reader(uint16_t port) : m_port(port) {}

    // Waits for the stream, `limit` at most.
    void Read(Milliseconds limit, std::stop_token stop);

    uint64_t BytesRead() const { return m_bytesRead; }
    const std::vector<TimedPacket>& Packets() const { return m_packets; }

private:
    bool Call(Milliseconds limit, std::stop_token stop);
    void Take(ByteView bytes);

    uint16_t m_port;
    Socket m_socket;
    size_t m_statusLineLeft = 0;
    qelnet::PacketSplitter m_splitter{qelnet::StreamFormat::Asf};
    uint64_t m_bytesRead = 0;
    std::vector<TimedPacket> m_packets;
};

}  // namespace qel::bench
