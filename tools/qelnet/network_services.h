// The time service and the address service, answering from construction to destruction on a thread of their own.
#pragma once

#include "platform/os/worker.h"
#include "tools/qelnet/operator_clock.h"
#include "tools/qelnet/switchboard.h"

namespace qel::qelnet {

class NetworkServices {
public:
    // Throws std::runtime_error when a port is taken.
    NetworkServices(Ipv4Address address, const OperatorClock& clock, bool tcpOnly = false);

private:
    std::vector<Bytes> Answer(ByteView request, Endpoint from) const;

    const OperatorClock& m_clock;
    Switchboard m_switchboard;
    Worker m_worker;
};

}  // namespace qel::qelnet
