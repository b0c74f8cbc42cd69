#include "engine/spsc/console.h"

#include "engine/sply/player_port.h"
#include "platform/os/hex.h"
#include "platform/os/log.h"

namespace qel::engine {
namespace {

constexpr int kQuit = int(PeerResult::Closed);
constexpr int kFailed = int(PeerResult::SocketFailed);
constexpr size_t kIdDigits = 2 * sizeof(PeerId);
constexpr uint32_t kSendQueueTime = 5120;  // milliseconds of stream
constexpr uint64_t kKibibyte = 1024;
constexpr Milliseconds kRoundingToTenths = 59ms;
constexpr uint32_t kBlockNumbersShown = 1000;  // the last three digits tell the rows apart
constexpr int kShownAsTcp = 1;
constexpr int kShownAsUdp = 2;

constexpr const char* kHelp =
    "  h:  Help\r\n  p:  Peers\r\n  s:  Status\r\n  q:  Quit\r\n\r\n  b:  Block\r\n  P:  All peers\r\n  \r\n\r\n";
constexpr const char* kAddressColumns = "external ip\tport\tinternal ip\tport\tsuper ip\tsuper port\r\n";

// Fields.

std::string Column(Ipv4Address address) {
    return fmt::format("{:<15}", address.ToString());
}

std::string Columns(Endpoint endpoint, std::string_view separator = ":") {
    return fmt::format("{}{}{:<6}", Column(endpoint.address), separator, endpoint.port);
}

std::string Seconds(Milliseconds time) {
    const Milliseconds rounded = time + kRoundingToTenths;
    return fmt::format("{}.{}", rounded / 1s, rounded % 1s / 100ms);
}

int Transport(const speer_conn& conn) {
    return conn.socket->GetKind() == SioKind::Tcp ? kShownAsTcp : kShownAsUdp;
}

// Listings.

std::string ListConnections(const Swarm& swarm) {
    std::string text;
    for (const speer_conn& conn : swarm.peers) {
        const peer_addr& peer = conn.address;
        text += fmt::format(
            "{}:{:<4x}:{}:{}:{:<6}:{:<6}:{:<3x}:{}:{}:{}:{:<8x}\r\n", BytesToLowerHex(peer.id), int(conn.state),
            Columns(peer.external), Columns(peer.internal), Elapsed(conn.created, swarm.now).count(),
            Elapsed(conn.lastSend, swarm.now).count(), peer.relay.address.value, Transport(conn),
            conn.kind == ConnectionKind::Accepted ? 'i' : 'o', conn.connected ? 'd' : 'c', conn.socket->GetLinkState());
    }
    return text + "\r\n";
}

std::string ListAddresses(const Swarm& swarm) {
    const auto line = [](const peer_addr& peer) {
        return fmt::format("{}\t{}\t{}\r\n", Columns(peer.external, "\t"), Columns(peer.internal, "\t"),
                           Columns(peer.relay, "\t"));
    };
    std::string text = fmt::format("connect\r\n{}", kAddressColumns);
    for (const speer_conn& conn : swarm.peers) text += line(conn.address);
    text += fmt::format("peerlist\r\n{}", kAddressColumns);
    for (const KnownPeer& peer : swarm.known) text += line(peer.address);
    return text;
}

std::string ShowStatus(const Swarm& swarm, const spengine& engine) {
    const BlockRing& ring = swarm.stream.ring;
    const StartSettings& settings = swarm.stream.settings;
    const auto& [upload, download] = swarm.rates;
    const peer_addr& self = swarm.self;
    return fmt::format("{:<11}{:<12x}\r\n", "StreamID:", swarm.streamId) +
           fmt::format("{:<11}{:<12}{:<12}{:<12}{:<11}{:<11}\r\n", "Time:", swarm.now, engine.clock.sptime_offset(),
                       engine.clock.sptime_target(), ring.BlockStart(), swarm.stream.current.description.block) +
           fmt::format("{:<11}{:<6}{:<6}{:<6}{:<6}\r\n", "Blocks:", ring.Size(), settings.timedelay,
                       settings.continusblock, ring.Available()) +
           fmt::format("{:<11}{:<7}{:<7}{:<9}{:<9}{:<6}{:<6}{:<6}\r\n", "Statistic:", download.current, upload.current,
                       download.total / kKibibyte, upload.total / kKibibyte, download.peak / kKibibyte,
                       upload.peak / kKibibyte, swarm.peers.spq_count()) +
           fmt::format("{} {}{}{:<5x}{:<6}{:<6}{:<6}\r\n", BytesToLowerHex(self.id), Columns(self.external, ""),
                       Columns(self.internal, ""), self.linkType, kProtocolVersion, engine.peaks->download / kKibibyte,
                       engine.peaks->upload / kKibibyte);
}

// One digit for each block of our ring, then how many the map holds and where it begins.
std::string BlockRow(const BlockRing& ring, const BlockMap& map) {
    std::string row;
    uint32_t held = 0;
    for (uint32_t offset = 0; offset < ring.Size(); ++offset) {
        row += map.Has(ring.BlockStart() + offset) ? '1' : '0';
        held += map.Has(map.First() + offset) ? 1 : 0;
    }
    return fmt::format("{}: {:<4}:{:<4}", row, held, map.First() % kBlockNumbersShown);
}

std::string ShowBlocks(const Swarm& swarm) {
    const BlockRing& ring = swarm.stream.ring;
    std::string text = fmt::format("{}:{:<8}\r\n", BlockRow(ring, ring.HeldBlocks()), "Self");
    for (const speer_conn& conn : swarm.peers) {
        text += fmt::format("{}:{:<7}:{:<7}:{:<7}:{}:{:<5}:{:<4}:{:x}:{}\r\n", BlockRow(ring, conn.availability.theirs),
                            conn.rates.download.smoothed, conn.reported.uploadRate, conn.reported.downloadRate,
                            Columns(conn.address.external), Seconds(Elapsed(conn.created, swarm.now)),
                            Seconds(Elapsed(conn.lastSend, swarm.now)), conn.address.linkType, Transport(conn));
    }
    return text + "\r\n";
}

std::string ShowSettings(const Swarm& swarm) {
    const StreamDescription& stream = swarm.stream.current.description;
    std::string text = fmt::format("version:{}\r\nblock time:{}ms\r\nblock count:{}\r\nslide:{}\r\n", kProtocolVersion,
                                   stream.blockTime, stream.ringSize, stream.slide);
    if (stream.blockTime != 0) text += fmt::format("send que limit:{}\r\n", kSendQueueTime / stream.blockTime);
    return text + fmt::format("connection limit total:{} in:{} real:{}\r\nlocal play url:{}\r\n\r\n",
                              swarm.tuning.limitB, swarm.tuning.limitA, swarm.peers.spq_count(), kPlayPath);
}

// Commands on one peer.

std::string Kill(Swarm& swarm, const PeerId& id) {
    const auto conn = FindPeer(swarm, id);
    if (conn == swarm.peers.end()) return BytesToLowerHex(id) + " No such peerID!\r\n" + '\0';
    speer_conn_free(swarm, conn);
    return "[" + BytesToLowerHex(id) + "] killed!\r\n" + '\0';
}

std::string AskForPeers(Swarm& swarm, const PeerId& id) {
    const auto conn = FindPeer(swarm, id);
    if (conn == swarm.peers.end()) return "\r\n";
    speer_send(*conn, BuildPeerListRequest(swarm.streamId), swarm.now);
    return fmt::format("send getpeerlist to {}:{}\r\n", Column(conn->address.external.address),
                       Column(conn->address.internal.address));
}

ConsoleAnswer OnPeer(std::string (&command)(Swarm&, const PeerId&), Swarm& swarm, std::string_view argument) {
    if (argument.size() < kIdDigits) return {.result = kFailed};
    const auto id = HexToArray<sizeof(PeerId)>(argument.substr(0, kIdDigits));
    return {command(swarm, id.value_or(PeerId{}))};
}

}  // namespace

ConsoleAnswer console_dispatch(char key, const std::function<std::string()>& readArgument, Swarm& swarm,
                               const spengine& engine) {
    switch (key) {
        case 'h': return {kHelp};
        case 'p': return {ListConnections(swarm)};
        case 'P': return {ListAddresses(swarm)};
        case 's': return {ShowStatus(swarm, engine)};
        case 'b': return {ShowBlocks(swarm)};
        case 'v': return {ShowSettings(swarm)};
        case 'k': return OnPeer(Kill, swarm, readArgument());
        case 'g': return OnPeer(AskForPeers, swarm, readArgument());
        case 'c': return {"\r\n"};
        case 'm': Log("<=======================================>"); return {};
        case 'q': return {.result = kQuit};
        default: return {};
    }
}

int ServeConsole(Socket& client, Swarm& swarm, const spengine& engine) {
    std::byte key{};
    const IoResult received = client.Receive({&key, 1});
    if (!received) return received.status == IoStatus::WouldBlock ? 0 : kFailed;

    const auto readArgument = [&client] {
        std::array<std::byte, kIdDigits + 1> line{};
        return std::string(AsText(ByteView(line).first(client.Receive(line).count)));
    };
    const ConsoleAnswer answer = console_dispatch(char(key), readArgument, swarm, engine);
    if (!answer.text.empty()) client.Send(AsBytes(answer.text));
    return answer.result;
}

}  // namespace qel::engine
