#include "engine/sply/player_client.h"

#include "engine/framing/asf.h"
#include "engine/framing/realmedia.h"
#include "engine/sply/turn_result.h"

namespace qel::engine::sply {
namespace {

constexpr std::string_view kStatusLine = "HTTP/1.0 200 OK\r\n\r\n";
constexpr size_t kLongestRequest = 1023;
constexpr size_t kPathOffset = std::string_view("GET ").size();
constexpr size_t kShortPhraseLength = 4;
constexpr size_t kDroppedPerRead = 1024;
constexpr int kDropsPerTurn = 16;  // a client that never stops talking mustn't hold the loop

}  // namespace

int PlayerClient::Serve(LiveStream& stream, const Console& console, bool roomForPlayer) {
    if (m_stage == Stage::Request) return sply_hook_request(console.phrase, roomForPlayer);
    if (m_stage == Stage::Console) return console.serve(m_socket);
    return sply_hook_stream(stream);
}

int PlayerClient::sply_hook_request(std::string_view consolePhrase, bool roomForPlayer) {
    std::array<std::byte, kLongestRequest> buffer;
    const IoResult received = m_socket.Receive(buffer);
    if (!received) return received.status == IoStatus::WouldBlock ? kGoOn : kErrSocket;
    const std::string_view request = AsText(std::span(buffer).first(received.count));

    if (!request.starts_with('g') && !request.starts_with('G')) {
        if (OpensConsole(request, consolePhrase)) m_stage = Stage::Console;
        return kGoOn;
    }
    const size_t pathEnd = request.find(' ', kPathOffset);
    if (pathEnd == std::string_view::npos) return kGoOn;
    if (request.substr(kPathOffset, pathEnd - kPathOffset) != kPlayPath || !roomForPlayer) return kErrSocket;
    m_stage = Stage::ResponseHead;
    return kGoOn;
}

// The port is open to every interface and the console can drop peers, so only this machine gets the short form.
bool PlayerClient::OpensConsole(std::string_view received, std::string_view phrase) const {
    if (phrase.empty() || received.size() < kShortPhraseLength) return false;
    const auto client = m_socket.PeerEndpoint();
    const bool isLocal = client && client->address.IsLoopback();
    return received.starts_with(isLocal ? phrase.substr(0, kShortPhraseLength) : phrase);
}

int PlayerClient::sply_hook_stream(LiveStream& stream) {
    if (!DropInput()) return kErrSocket;
    if (m_header.empty()) m_header = stream.current.bytes;
    if (AsText(m_header) != AsText(stream.current.bytes)) return kErrStartAgain;

    if (m_stage == Stage::ResponseHead) return SendResponseHead(stream);
    return m_sender ? m_sender->Send(m_socket, stream) : kGoOn;
}

bool PlayerClient::DropInput() {
    std::array<std::byte, kDroppedPerRead> buffer;
    for (int drops = 0; drops < kDropsPerTurn; ++drops) {
        const IoResult received = m_socket.Receive(buffer);
        if (!received) return received.status == IoStatus::WouldBlock;
    }
    return true;
}

// A player that comes before the stream header has its status line at once, and the rest when the header is there.
int PlayerClient::SendResponseHead(const LiveStream& stream) {
    const Bytes head = ByteWriter().Append(AsBytes(kStatusLine)).Append(m_header).Take();
    const IoResult sent = m_socket.Send(ByteView(head).subspan(m_headBytesSent));
    if (!sent) return sent.status == IoStatus::WouldBlock ? kGoOn : kErrSocket;
    m_headBytesSent += sent.count;
    return m_headBytesSent == head.size() && !m_header.empty() ? StartStreaming(stream) : kGoOn;
}

int PlayerClient::StartStreaming(const LiveStream& stream) {
    m_stage = Stage::Streaming;
    if (stream.current.description.IsAsf()) {
        if (const auto packetSize = asf::MaxPacketSize(m_header)) m_sender.emplace(MakeAsfFraming(*packetSize), stream);
    } else if (stream.current.description.IsRealMedia()) {
        const auto maxPacketSize = realmedia::MaxPacketSize(m_header);
        if (!maxPacketSize) return kErrNoProperties;
        m_sender.emplace(MakeRealMediaFraming(*maxPacketSize), stream);
    }
    return kGoOn;
}

}  // namespace qel::engine::sply
