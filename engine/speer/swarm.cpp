#include "engine/speer/swarm.h"

#include "engine/speer/availability.h"
#include "engine/speer/block_transfer.h"
#include "engine/speer/hooks.h"

namespace qel::engine {
namespace {

constexpr int kMessagesPerTurn = 64;
constexpr ptrdiff_t kMaxStrangers = 16;
constexpr uint32_t kMaxReportedBlocks = 100;

PeerResult ServeConnection(Swarm& swarm, speer_conn& conn, Bytes& message) {
    for (int count = 0; count < kMessagesPerTurn; ++count) {
        if (const PeerResult result = DoWhatIsDue(swarm, conn); result != PeerResult::Ok) return result;
        if (!conn.connected) break;

        const ReadResult read = speer_read(*conn.socket, message);
        if (read == ReadResult::Closed) return PeerResult::Closed;
        if (read == ReadResult::Message) {
            if (const PeerResult result = TakeMessage(swarm, conn, message); result != PeerResult::Ok) return result;
        }
        speer_pump(swarm, conn);
        if (read == ReadResult::Nothing) break;
    }
    return PeerResult::Ok;
}

void speer_free_marked(Swarm& swarm) {
    for (auto conn = swarm.peers.begin(); conn != swarm.peers.end();) {
        conn = conn->markedForDeletion ? speer_conn_free(swarm, conn) : std::next(conn);
    }
}

// The oldest stranger gives way, so that idle connections can't lock out a peer that introduces itself at once.
void hook_listener_accept(Swarm& swarm, sio& listener) {
    auto socket = listener.Accept();
    if (!socket) return;
    if (std::ranges::count_if(swarm.peers, &speer_conn::IsStranger) >= kMaxStrangers) {
        speer_conn_free(swarm, std::ranges::find_if(swarm.peers, &speer_conn::IsStranger));
    }
    speer_conn_new(swarm, std::move(socket), ConnectionKind::Accepted);
}

}  // namespace

bool TakeTurn(std::optional<uint32_t>& last, Milliseconds period, uint32_t now) {
    if (last && Elapsed(*last, now) < period) return false;
    last = now;
    return true;
}

void ServePeers(Swarm& swarm) {
    speer_free_marked(swarm);
    Bytes message;
    for (auto conn = swarm.peers.begin(); conn != swarm.peers.end();) {
        if (ServeConnection(swarm, *conn, message) == PeerResult::Ok) {
            ++conn;
            continue;
        }
        if (!conn->IsStranger()) swarm.denied.Add(conn->address.id, swarm.now);
        conn = speer_conn_free(swarm, conn);
    }
}

void AcceptPeers(Swarm& swarm) {
    if (swarm.tcpListener) hook_listener_accept(swarm, *swarm.tcpListener);
    if (swarm.udpListener) hook_listener_accept(swarm, *swarm.udpListener);
}

void PumpPeers(Swarm& swarm) {
    for (speer_conn& conn : swarm.peers) speer_pump(swarm, conn);
}

speer_conn& speer_conn_new(Swarm& swarm, std::unique_ptr<sio> socket, ConnectionKind kind, const peer_addr& address) {
    return swarm.peers.spq_insert({.socket = std::move(socket),
                                   .kind = kind,
                                   .address = address,
                                   .connected = kind == ConnectionKind::Accepted,
                                   .created = swarm.now,
                                   .lastSend = swarm.now});
}

spq<speer_conn>::iterator speer_conn_free(Swarm& swarm, spq<speer_conn>::iterator conn) {
    for (const uint32_t block : conn->requests.outstanding) swarm.stream.ring.SetCountdown(block, 0);
    return swarm.peers.spq_unlink(conn);
}

spq<speer_conn>::iterator FindPeer(Swarm& swarm, const PeerId& id) {
    return std::ranges::find_if(swarm.peers, [&id](const speer_conn& conn) { return conn.address.id == id; });
}

void PublishBlock(Swarm& swarm, uint32_t block, Bytes payload) {
    if (!swarm.stream.ring.Store(block, std::move(payload))) return;
    for (speer_conn& conn : swarm.peers) CountNews(conn.availability, block);
}

void AnnounceNewStream(Swarm& swarm, StreamHeader header, const speer_conn* heardFrom) {
    if (!TakeNextHeader(swarm.stream, std::move(header))) return;
    for (speer_conn& conn : swarm.peers) {
        if (&conn != heardFrom && conn.IsEstablished()) SendNextHeader(swarm, conn);
    }
}

Health OwnHealth(const Swarm& swarm, HealthReader reader) {
    const bool forPeer = reader == HealthReader::Peer;
    const auto& [upload, download] = swarm.rates;
    const BlockRing& ring = swarm.stream.ring;
    return {.streamId = swarm.streamId,
            .portTranslated = swarm.self.external.port != swarm.self.internal.port,
            .connections = uint16_t(swarm.peers.spq_count()),
            .uploadRate = forPeer ? upload.smoothed : upload.current,
            .downloadRate = forPeer ? download.smoothed : download.current,
            .bytesUploaded = upload.total,
            .bytesDownloaded = download.total,
            .peakUploadRate = upload.peak,
            .peakDownloadRate = download.peak,
            .buffer = forPeer ? std::min(ring.Available(), kMaxReportedBlocks) : ring.FillPercent()};
}

}  // namespace qel::engine
