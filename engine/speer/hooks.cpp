/*
 * Drives each connection from two sides: DoWhatIsDue does what the time calls for, and TakeMessage
 * handles what the peer sent. Both first look at how far the connection has come. It begins with a
 * greeting and an acceptance, then waits for the stream header if the swarm has none, and only
 * after that runs the full exchange. The stage decides which handler gets a message, so the same
 * type can be welcome at one stage and end the connection at another.
 */
#include "engine/speer/hooks.h"

#include "engine/speer/availability.h"
#include "engine/speer/block_transfer.h"

namespace qel::engine {
namespace {

using enum MessageType;
using enum PeerResult;

constexpr Milliseconds kHeaderTimeout = 9s;
constexpr Milliseconds kHealthRequestPeriod = 30s;

PeerResult Greet(const Swarm& swarm, speer_conn& conn, MessageType type) {
    return speer_send(conn, BuildGreeting(type, {.streamId = swarm.streamId, .sender = swarm.self}), swarm.now);
}

// Peer lists.

void SendPeerList(const Swarm& swarm, speer_conn& conn) {
    PeerList list{.streamId = swarm.streamId};
    for (const speer_conn& other : swarm.peers) {
        const bool reachable = other.connected && !other.address.external.address.IsAny();
        if (reachable && &other != &conn) list.peers.push_back(other.address);
    }
    speer_send(conn, BuildPeerList(list), swarm.now);
}

bool SendPeerListIfDue(const Swarm& swarm, speer_conn& conn) {
    if (!TakeTurn(conn.lastPeerList, Tuning::kPeerListPeriod, swarm.now)) return false;
    SendPeerList(swarm, conn);
    return true;
}

PeerResult TakePeerList(Swarm& swarm, const speer_conn& conn, ByteView message) {
    const auto list = ParsePeerList(message);
    if (!list) return Malformed;
    // Before the handshake is done the list must be for our stream. An established peer's list
    // isn't tested for that.
    if (!conn.IsEstablished() && list->streamId != swarm.streamId) return WrongStream;
    save_resource_peers(swarm.known, list->peers, swarm.self, RouteTo(swarm, conn.address), swarm.now);
    return Ok;
}

// The handshake.

void Establish(const Swarm& swarm, speer_conn& conn) {
    conn.state = ConnectionState::Established;
    if (swarm.known.spq_count() < Tuning::kKnownPeerLimit / 2) {
        speer_send(conn, BuildPeerListRequest(swarm.streamId), swarm.now);
    }
}

// Other strangers don't count: they may never become peers.
bool HasRoomForOneMore(const Swarm& swarm) {
    const size_t strangers = std::ranges::count_if(swarm.peers, &speer_conn::IsStranger);
    // With 10 connections of which 3 are strangers, this one included, 7 count, so limits of 4 and
    // 4 leave room for it.
    return swarm.peers.spq_count() - strangers < swarm.tuning.limitA + swarm.tuning.limitB;
}

void speer_mark_del_connected(Swarm& swarm, const PeerId& id) {
    for (speer_conn& conn : swarm.peers) {
        if (!conn.IsStranger() && conn.address.id == id) conn.markedForDeletion = true;
    }
}

PeerResult TakeConnect(Swarm& swarm, speer_conn& conn, ByteView message) {
    const auto greeting = ParseGreeting(message);
    if (!greeting) return Malformed;
    if (greeting->streamId != swarm.streamId) {
        speer_send(conn, BuildDeny(kDenyWrongStream), swarm.now);
        return Refused;
    }
    if (!HasRoomForOneMore(swarm)) {
        SendPeerList(swarm, conn);
        return Refused;
    }
    // Must come before the address is set and Establish runs: the newcomer is still a stranger
    // here, so the marking passes it by and hits only other connections to the same peer.
    speer_mark_del_connected(swarm, greeting->sender.id);
    conn.address = greeting->sender;
    conn.version = greeting->version;
    // The acceptance goes ahead of Establish, which may send a peer list request: a peer still in
    // hook_connect_out would find that request Unexpected.
    speer_send(conn, BuildAccept(swarm.streamId, swarm.self.id), swarm.now);
    Establish(swarm, conn);
    return Ok;
}

PeerResult TakeAccept(const Swarm& swarm, speer_conn& conn, ByteView message) {
    const auto acceptance = ParseAccept(message);
    if (!acceptance) return Malformed;
    if (acceptance->streamId != 0 && acceptance->streamId != swarm.streamId) return WrongStream;
    if (acceptance->id) {
        conn.address.id = *acceptance->id;
        conn.version = acceptance->version;
    }
    conn.created = swarm.now;
    Establish(swarm, conn);
    return Ok;
}

PeerResult hook_sc_accept(Swarm& swarm, speer_conn& conn, MessageType type, ByteView message) {
    if (type == MSG_CONNECT) return TakeConnect(swarm, conn, message);
    const bool asksForPeers = type == MSG_REGISTER || type == MSG_GET_PEERSLIST;
    // A stranger that asks for peers again before its next turn gets Unexpected, which closes the
    // connection.
    return asksForPeers && SendPeerListIfDue(swarm, conn) ? Ok : Unexpected;
}

PeerResult hook_connect_out(Swarm& swarm, speer_conn& conn, MessageType type, ByteView message) {
    if (type == MSG_ACCEPT) return TakeAccept(swarm, conn, message);
    if (type == MSG_DENY) return Refused;
    if (type != MSG_PEERSLIST) return Unexpected;
    // The peer is full, and names others in its place.
    const PeerResult result = TakePeerList(swarm, conn, message);
    // Even a good list ends the connection, once its addresses are saved.
    return result == Ok ? Refused : result;
}

PeerResult IntroduceWhenConnected(const Swarm& swarm, speer_conn& conn) {
    const int connected = conn.socket->IsConnected();
    // Zero means that the connection is still being made, so the next call asks again.
    if (connected <= 0) return connected == 0 ? Ok : SocketFailed;
    conn.connected = true;
    conn.state = ConnectionState::ConnectSent;
    return Greet(swarm, conn, MSG_CONNECT);
}

// Stream headers.

PeerResult AwaitHeader(const Swarm& swarm, speer_conn& conn) {
    // The greeting goes out once, since the state then moves to HelloSent, which still counts as
    // established. Sending it also sets lastSend, from which the nine seconds run.
    if (conn.state == ConnectionState::Established) Greet(swarm, conn, MSG_HELLO);
    conn.state = ConnectionState::HelloSent;
    return Elapsed(conn.lastSend, swarm.now) > kHeaderTimeout ? TimedOut : Ok;
}

PeerResult TakeFirstHeader(Swarm& swarm, ByteView message) {
    auto header = ParseStreamHeader(message);
    if (!header) return Malformed;
    SetUpRing(swarm.stream, std::move(*header), swarm.now);
    return Ok;
}

PeerResult TakeNewHeader(Swarm& swarm, const speer_conn& conn, ByteView message) {
    auto header = ParseStreamHeader(message);
    if (!header) return Malformed;
    AnnounceNewStream(swarm, std::move(*header), &conn);
    return Ok;
}

void SendHeaders(const Swarm& swarm, speer_conn& conn) {
    StreamDescription description = swarm.stream.current.description;
    // The newcomer's PresentBlock counts from the block named here, so naming the ring's start
    // keeps that distance short.
    description.block = swarm.stream.ring.BlockStart();
    // The current header goes first, because a peer that has no ring yet drops other types of
    // message.
    speer_send(conn, BuildStreamHeader(MSG_PUT_RESOURCE_HEADE, description, swarm.stream.current.bytes), swarm.now);
    SendNextHeader(swarm, conn);  // a newcomer wasn't there when it went round
}

// The running exchange.

PeerResult TakeHealth(speer_conn& conn, ByteView message) {
    const auto health = ParseHealth(message);
    if (!health) return Malformed;
    conn.reported = *health;
    return Ok;
}

// Types without a case are ignored here, unlike in the handshake. That includes a
// MSG_PUT_RESOURCE_HEADE that arrives when the ring is already set up.
PeerResult hook_sc(Swarm& swarm, speer_conn& conn, MessageType type, ByteView message) {
    switch (type) {
        case MSG_PEERSLIST: return TakePeerList(swarm, conn, message);
        case MSG_EXCHANGE_BLOCK_INFO: return TakeAvailability(swarm, conn, message);
        case MSG_HEALTH: return TakeHealth(conn, message);
        case MSG_NEW_RESOURCE_HEADE: return TakeNewHeader(swarm, conn, message);
        case GET_BLOCK_DATA: return TakeBlockRequest(swarm, conn, message);
        case PUT_BLOCK_DATA:
        case PUT_BLOCK_DATA_FURTHER: return TakeBlockChunk(swarm, conn, message);

        // The result is dropped: an established peer that asks too soon gets no list but stays
        // connected.
        case MSG_GET_PEERSLIST: SendPeerListIfDue(swarm, conn); break;
        case MSG_HELLO: SendHeaders(swarm, conn); break;
        // An answer on request leaves toldAtBlock and news alone, so the regular schedule isn't
        // put off.
        case MSG_EXCHANGE_REQUEST: SendAvailability(swarm, conn); break;
        case MSG_HEALTH_REQUEST: speer_send(conn, BuildHealth(OwnHealth(swarm, HealthReader::Peer)), swarm.now); break;
        default: break;
    }
    return Ok;
}

}  // namespace

PeerResult DoWhatIsDue(Swarm& swarm, speer_conn& conn) {
    if (!conn.connected) return IntroduceWhenConnected(swarm, conn);
    if (!conn.IsEstablished()) return Ok;
    if (!swarm.stream.HasHeader()) return AwaitHeader(swarm, conn);

    SendAvailabilityIfDue(swarm, conn);
    if (TakeTurn(conn.lastHealthRequest, kHealthRequestPeriod, swarm.now)) {
        speer_send(conn, BuildBareRequest(MSG_HEALTH_REQUEST), swarm.now);
    }
    SendPeerListIfDue(swarm, conn);
    return Ok;
}

PeerResult TakeMessage(Swarm& swarm, speer_conn& conn, ByteView message) {
    const auto type = PeerMessageType(message);
    if (!type) return Malformed;
    if (conn.IsStranger()) return hook_sc_accept(swarm, conn, *type, message);
    if (!conn.IsEstablished()) return hook_connect_out(swarm, conn, *type, message);
    if (swarm.stream.HasHeader()) return hook_sc(swarm, conn, *type, message);
    // Until the header is in, other messages are dropped without closing the connection, as there
    // is no ring yet to check them against.
    return type == MSG_PUT_RESOURCE_HEADE ? TakeFirstHeader(swarm, message) : Ok;
}

void SendNextHeader(const Swarm& swarm, speer_conn& conn) {
    const auto& next = swarm.stream.next;
    if (next) speer_send(conn, BuildStreamHeader(MSG_NEW_RESOURCE_HEADE, next->description, next->bytes), swarm.now);
}

}  // namespace qel::engine
