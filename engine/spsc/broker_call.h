// One connection to the broker: it makes one request and waits for the answer. It belongs to the stream thread.
#pragma once

#include "engine/speer/swarm.h"
#include "engine/spmsg/broker_messages.h"

namespace qel::engine {

// What a slot and its broker know of each other.
struct BrokerLink {
    peer_addr address;
    uint64_t userValue = 0;
    bool registered = false;
    bool externalPortFixed = false;  // by a UPnP mapping: what the broker sees doesn't replace it
    uint32_t denyReason = 0;
};

class BrokerCall {
public:
    enum class Purpose {
        Peers,  // registers the slot the first time
        Health,
        Leave,
    };

    enum class Outcome { Waiting, Finished, Quit, Refused };

    BrokerCall(std::unique_ptr<sio> socket, Purpose purpose) : m_socket(std::move(socket)), m_purpose(purpose) {}
    // None when no connection can be begun.
    static std::optional<BrokerCall> Open(Swarm& swarm, const BrokerLink& link, Purpose purpose, SioKind transport);

    // `time` is what the patience for an answer is measured by. After anything but Waiting the call is over.
    Outcome Serve(Swarm& swarm, BrokerLink& link, uint32_t time);
    // For a wait that should end when the broker answers.
    pollfd PollEntry() const { return {.fd = m_socket->GetSocket(), .events = POLLIN}; }

private:
    Bytes BuildRequest(Swarm& swarm, const BrokerLink& link) const;
    bool IsOutOfPatience(uint32_t time) const;

    std::unique_ptr<sio> m_socket;
    Purpose m_purpose;
    std::optional<uint32_t> m_askedAt;
};

}  // namespace qel::engine
