// The time service and the address service, answering from construction to destruction on a thread of their own.
#pragma once

#include "engine/rudp/host.h"
#include "engine/sio/spq.h"
#include "engine/sio/tcp_sio.h"
#include "platform/os/worker.h"
#include "tools/qelnet/operator_clock.h"

namespace qel::qelnet {

class NetworkServices {
public:
    // Throws std::runtime_error when a port is taken.
    NetworkServices(Ipv4Address address, const OperatorClock& clock);

private:
    struct Caller {
        std::unique_ptr<engine::sio> socket;
        Milliseconds leaveBy;
    };

    void Run(std::stop_token stop);
    void WaitForWork(std::stop_token stop) const;
    // False when the caller is done with.
    bool Serve(engine::sio& caller) const;
    std::optional<Bytes> Answer(ByteView request, Endpoint from) const;

    const OperatorClock& m_clock;
    engine::CTcpSio m_listener;
    engine::spq<Caller> m_callers;
    std::array<engine::CRudpHost, 2> m_udpHosts;
    Worker m_worker;
};

}  // namespace qel::qelnet
