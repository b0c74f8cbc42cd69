// The peer side of a stream slot: its listeners, its connections and the stream that they trade. It has no clock and
// no thread: its owner sets `now` and calls the steps of a round, all on one thread. A viewer runs every step; a source
// leaves out the scheduler (scheduler.h) and the opening of connections (upkeep.h).
#pragma once

#include "engine/rudp/stream_sio.h"
#include "engine/spbuf/live_stream.h"
#include "engine/speer/connection.h"
#include "engine/speer/peer_lists.h"
#include "platform/os/socket.h"

namespace qel::engine {

struct Swarm {
    uint32_t now = 0;  // the network time of this round
    uint32_t streamId = 0;
    peer_addr self;
    Ipv4Address siteAddress;  // peers with this external address are reached by their internal one
    Tuning tuning;
    RandomSource random = SystemRandom;

    LiveStream stream;
    Rates rates;

    sio_udp_host udpHost;
    std::unique_ptr<sio> tcpListener;
    std::unique_ptr<sio> udpListener;
    spq<speer_conn> peers;  // oldest first
    KnownPeers known;
    DeniedPeers denied;

    std::optional<uint32_t> lastTick;
    std::optional<uint32_t> lastPeerCheck;
    std::optional<uint32_t> lastDiscard;
};

// Whether the period has passed since `last`, or there was no last time; if so, `last` becomes now.
bool TakeTurn(std::optional<uint32_t>& last, Milliseconds period, uint32_t now);

// Listeners and outgoing connections (sockets.cpp).

bool speer_listen_tcp(Swarm& swarm, Endpoint local);
// Opens the reliable-UDP host, which outgoing connections use too.
bool speer_listen_udp(Swarm& swarm, Endpoint local);

// Each gives a connection that is under way, or null.
std::unique_ptr<sio> speer_connect_tcp(Swarm& swarm, const peer_addr& peer);
std::unique_ptr<sio> speer_connect_udp(Swarm& swarm, const peer_addr& peer);
std::unique_ptr<sio> speer_connect_rendezvous(Swarm& swarm, const peer_addr& peer, Endpoint introducer);
Endpoint RouteTo(const Swarm& swarm, const peer_addr& peer);

// Waits until a socket of the swarm or one of `others` is readable, at most the select time-out. False on failure.
bool spsc_select(const Swarm& swarm, std::span<pollfd> others = {});

// The steps of a round (swarm.cpp).

// Gives every connection a bounded turn, and closes those that fail.
void ServePeers(Swarm& swarm);
// Takes one waiting connection from each listener.
void AcceptPeers(Swarm& swarm);
// Lets every connection send what it has queued, of blocks one chunk.
void PumpPeers(Swarm& swarm);

// The list of connections.

speer_conn& speer_conn_new(Swarm& swarm, std::unique_ptr<sio> socket, ConnectionKind kind,
                           const peer_addr& address = {});
// Gives the connection that followed. What was asked of the peer may be asked of others at once.
spq<speer_conn>::iterator speer_conn_free(Swarm& swarm, spq<speer_conn>::iterator conn);
spq<speer_conn>::iterator FindPeer(Swarm& swarm, const PeerId& id);

// What the slot has to tell.

// Stores a block that the ring lacks, and counts it as news for the peers.
void PublishBlock(Swarm& swarm, uint32_t block, Bytes payload);
// Keeps the header of a later stream and passes it on, unless one is waiting already or it isn't later.
void AnnounceNewStream(Swarm& swarm, StreamHeader header, const speer_conn* heardFrom = nullptr);

enum class HealthReader { Peer, Broker };
Health OwnHealth(const Swarm& swarm, HealthReader reader);

}  // namespace qel::engine
