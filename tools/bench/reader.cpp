/*
 * Fetches a stream over HTTP/1.0, cuts it into packets and stores a fingerprint and arrival time
 * for each. Read drives everything: without a socket it calls, and with one it waits and takes
 * what came. A failure clears the socket, so the next Read calls again, while the packets and byte
 * count carry on.
 */
#include "tools/bench/reader.h"

namespace qel::bench {
namespace {

constexpr std::string_view kRequest = "GET / HTTP/1.0\r\n\r\n";
constexpr std::string_view kStatusLine = "HTTP/1.0 200 OK\r\n\r\n";
constexpr size_t kReadSize = 65536;

}  // namespace

void Reader::Read(Milliseconds limit, std::stop_token stop) {
    if (!m_socket && !Call(limit, stop)) {
        m_socket = {};
        // A refused call can fail at once; without this wait the caller's loop would spin.
        SystemClock().Sleep(limit, stop);
        return;
    }
    if (!m_socket.WaitReadable(limit, stop)) return;

    std::array<std::byte, kReadSize> buffer;
    const IoResult received = m_socket.Receive(buffer);
    if (received) return Take(std::span(buffer).first(received.count));
    if (received.status != IoStatus::WouldBlock) m_socket = {};
}

bool Reader::Call(Milliseconds limit, std::stop_token stop) {
    m_socket = Socket::Tcp();
    m_statusLineLeft = kStatusLine.size();
    m_splitter = qelnet::PacketSplitter(qelnet::StreamFormat::Asf);
    return m_socket.ConnectWithin({kLoopbackAddress, m_port}, limit, stop) &&
           m_socket.SendAll(AsBytes(kRequest), limit, stop);
}

void Reader::Take(ByteView bytes) {
    // The status line has 19 bytes and may come in pieces: if the first holds 10, the next loses 9
    // more.
    const size_t skipped = std::min(m_statusLineLeft, bytes.size());
    m_statusLineLeft -= skipped;
    m_bytesRead += bytes.size();
    try {
        m_splitter.Append(bytes.subspan(skipped));
    } catch (const std::runtime_error&) {
        m_socket = {};  // what it misses counts against the viewer
    }
    const Milliseconds now = SystemClock().Ticks();
    while (const auto packet = m_splitter.TakePacket()) m_packets.push_back({Fingerprint(packet->bytes), now});
}

}  // namespace qel::bench
