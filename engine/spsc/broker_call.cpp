#include "engine/spsc/broker_call.h"

#include "platform/os/log.h"

namespace qel::engine {
namespace {

using Outcome = BrokerCall::Outcome;

// A health report and a leave need no answer, so one is waited for only briefly.
constexpr Milliseconds kHealthPatience = 10 * Tuning::kSelectTimeout;
constexpr Milliseconds kLeavePatience = 1s;

Outcome TakeDeny(BrokerLink& link, ByteView message) {
    const auto reason = ParseBrokerDeny(message);
    if (!reason) return Outcome::Finished;
    Log("-->deny from ps 0x{:08x}", *reason);
    if (*reason == kRegistrationTaken) return Outcome::Waiting;
    link.denyReason = *reason;
    return Outcome::Refused;
}

Outcome TakeAnswer(Swarm& swarm, BrokerLink& link, BrokerCall::Purpose purpose, ByteView message) {
    const auto header = ParseBrokerHeader(message);
    if (!header) return Outcome::Finished;
    if (header->type == MessageType::SO_QUIT) return Outcome::Quit;
    if (purpose != BrokerCall::Purpose::Peers) return Outcome::Finished;
    if (header->type == MessageType::MSG_DENY) return TakeDeny(link, message);

    if (header->type == MessageType::MSG_PEERSLIST) {
        const auto peers = ParseBrokerPeerList(message);
        if (peers) save_resource_peers(swarm.known, *peers, swarm.self, std::nullopt, swarm.now);
    }
    return Outcome::Finished;
}

}  // namespace

std::optional<BrokerCall> BrokerCall::Open(Swarm& swarm, const BrokerLink& link, Purpose purpose, SioKind transport) {
    auto socket =
        transport == SioKind::Tcp ? speer_connect_tcp(swarm, link.address) : speer_connect_udp(swarm, link.address);
    if (!socket) return std::nullopt;
    return BrokerCall(std::move(socket), purpose);
}

Outcome BrokerCall::Serve(Swarm& swarm, BrokerLink& link, uint32_t time) {
    if (!m_askedAt) {
        const int connected = m_socket->IsConnected();
        if (connected == 0) return Outcome::Waiting;
        if (connected < 0 || m_socket->Send(BuildRequest(swarm, link)) <= 0) return Outcome::Finished;
        if (m_purpose == Purpose::Peers) link.registered = true;
        m_askedAt = time;
        return Outcome::Waiting;
    }

    Bytes message;
    const ReadResult read = speer_read(*m_socket, message);
    if (read == ReadResult::Message) return TakeAnswer(swarm, link, m_purpose, message);
    return read == ReadResult::Closed || IsOutOfPatience(time) ? Outcome::Finished : Outcome::Waiting;
}

Bytes BrokerCall::BuildRequest(Swarm& swarm, const BrokerLink& link) const {
    peer_addr& self = swarm.self;
    if (m_purpose == Purpose::Leave) return BuildLeave(self.id, swarm.streamId);
    if (m_purpose == Purpose::Health) return BuildBrokerHealth(self.id, OwnHealth(swarm, HealthReader::Broker));
    if (link.registered) {
        Log("FM_broker_connect_0:GET PEERSLIST");
        return BuildBrokerPeerListRequest(self.id, swarm.streamId);
    }

    if (const auto seenAs = m_socket->GetMappedName()) {
        self.external.address = seenAs->address;
        if (!link.externalPortFixed) self.external.port = seenAs->port;
    }
    return BuildRegister({.streamId = swarm.streamId, .userValue = link.userValue, .peer = self});
}

bool BrokerCall::IsOutOfPatience(uint32_t time) const {
    if (m_purpose == Purpose::Peers) return false;
    return Elapsed(*m_askedAt, time) > (m_purpose == Purpose::Health ? kHealthPatience : kLeavePatience);
}

}  // namespace qel::engine
